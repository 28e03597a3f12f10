#pragma once
// The text tables of quorin-cli: rows of cells in aligned columns.
#include <string>
#include <vector>

namespace quorin::cli {

/// Rows of cells as text lines: each column padded to its widest cell, right-aligned unless
/// its flag in leftAligned is set, two blanks between columns, no trailing blanks.
std::string alignedTable(const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& leftAligned = {});

} // namespace quorin::cli
