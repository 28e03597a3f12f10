#pragma once
// The tab-separated eigenvector text the main window puts on the clipboard. Every cell is
// followed by a TAB, the last of a line too, and every line ends in CR LF.
#include <span>
#include <string>

#include "engine/workspace.h"

namespace quorin {

/// Eigenvector text of a completed run of n points: line 1 "n", "EigenValue" and
/// Format(x(j), "###.#####") for j = 1..n (x in angstrom); then for each level i = 1..n,
/// Format(i - 1, "0"), Format(d(i), "#####.#") (cm-1) and Format(z(j, i), "##.######")
/// for j = 1..n. n + 1 lines of n + 2 cells. x and d are 1-based (element 0 not read); n is
/// cut to what the arrays and the matrix hold, and n <= 0 gives empty text. Byte for byte the
/// texts of format().
std::string eigenvectorText(std::span<const double> x, std::span<const double> d, const Matrix& z, int n);

} // namespace quorin
