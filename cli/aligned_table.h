#pragma once
// The text tables of quorin-cli: rows of cells in aligned columns.
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace quorin::cli {

/// Rows of cells as text lines: each column padded to its widest cell, right-aligned unless
/// its flag in leftAligned is set, two blanks between columns, no trailing blanks. A cell that
/// is a number in the window's text is written as tableNumber() gives it.
std::string alignedTable(const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& leftAligned = {});

/// A number text of the window's display patterns with the zero before the decimal point
/// that they leave out, and without a point that ends it: ".025" -> "0.025", "-.025" ->
/// "-0.025", ".5E-03" -> "0.5E-03", "12." -> "12", "." (a value that rounds to no digit)
/// -> "0". A "*" after the number (a flag) stays. Any other text comes back as it is.
std::string tableNumber(const std::string& cell);

/// The same table (numbers as tableNumber() gives them), rows x columns cells each made by
/// cell(row, column), written to out line by
/// line without holding the table: the cells are made twice, once to measure the columns and
/// once to write them, so a table of any size costs the memory of one line.
void writeAlignedTable(std::ostream& out, std::size_t rows, std::size_t columns,
                       const std::function<std::string(std::size_t, std::size_t)>& cell,
                       const std::vector<bool>& leftAligned = {});

} // namespace quorin::cli
