#pragma once
// The tab-separated eigenvector text the main window puts on the clipboard. Every cell is
// followed by a TAB, the last of a line too, and every line ends in CR LF.
#include <string>

#include "engine/solve.h"

namespace quorin {

/// Eigenvector text of the first n points and levels of a run: line 1 "n", "EigenValue" and
/// Format(x(j), "###.#####") for j = 1..n (x in angstrom); then for each level i = 1..n,
/// Format(i - 1, "0"), Format(E(i - 1), "#####.#") (cm-1) and Format(z(j, i), "##.######")
/// for j = 1..n, z(j, i) the component at grid point j of level i - 1. n + 1 lines of n + 2
/// cells. n is cut to the run's N, and n <= 0 gives empty text. Byte for byte the texts of
/// format().
std::string eigenvectorText(const Result& run, int n);

} // namespace quorin
