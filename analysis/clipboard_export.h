#pragma once
// The two tab-separated texts the main window puts on the clipboard: the
// selected part of the level table and the grid, levels and eigenvectors of a run. Every
// cell is followed by a TAB, the last of a line too, and every line ends in CR LF.
#include <string>

#include "solver/solver_state.h"
#include "ui/services/grid_control.h"

namespace quorin {

/// Table text of the level table: row 0, then rows SelStartRow..SelEndRow; in each, column 0
/// and then columns SelStartCol..SelEndCol, each cell's text as the table shows it. Walks
/// the rows and columns through the grid's current cell (which it leaves moved, as the
/// original does); the selection is left as it is. Selection bounds past the grid's last
/// row or column are cut to it.
std::string tableText(GridControl& grid);

/// Eigenvector text of a completed run of n points: line 1 "n", "EigenValue" and
/// Format(x(j), "###.#####") for j = 1..n (x in angstrom); then for each level i = 1..n,
/// Format(i - 1, "0"), Format(d(i), "#####.#") (cm-1) and Format(hmat(j, i), "##.######")
/// for j = 1..n. n + 1 lines of n + 2 cells. Arrays are read from index 1; n is cut to
/// 0..kMaxPoints, and n <= 0 gives empty text. Byte for byte the texts of format().
std::string eigenvectorText(const SolverState& s, int n);

} // namespace quorin
