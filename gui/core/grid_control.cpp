/*
 * Keeps the grid as rows of equal length, with one current cell through which text is read and
 * written. The constructor and setRows hold the size to at least one row and one column, and
 * setRow and setCol ignore an index outside it. The current cell therefore always exists, and
 * text() and setText() index without a check.
 */
#include "gui/core/grid_control.h"

#include <algorithm>

namespace quorin {

namespace {
// at() returns a reference, so its empty answer must be an object that outlives the call.
const std::string kEmpty;
}

MemoryGrid::MemoryGrid(int rows, int cols)
    : m_cols(std::max(cols, 1)),
      m_cells(static_cast<size_t>(std::max(rows, 1)), std::vector<std::string>(static_cast<size_t>(m_cols))),
      m_widths(static_cast<size_t>(m_cols), 0),
      m_alignments(static_cast<size_t>(m_cols), 0)
{
}

void MemoryGrid::setRows(int rows)
{
    rows = std::max(rows, 1);
    m_cells.resize(static_cast<size_t>(rows), std::vector<std::string>(static_cast<size_t>(m_cols)));
    // Going from 5 rows to 3 with row 4 current makes row 2 current; the column stays.
    m_row = std::min(m_row, rows - 1);
}

void MemoryGrid::setRow(int row)
{
    if (row >= 0 && row < rows())
        m_row = row;
}

void MemoryGrid::setCol(int col)
{
    if (col >= 0 && col < m_cols)
        m_col = col;
}

std::string MemoryGrid::text() const
{
    return m_cells[static_cast<size_t>(m_row)][static_cast<size_t>(m_col)];
}

void MemoryGrid::setText(const std::string& text)
{
    m_cells[static_cast<size_t>(m_row)][static_cast<size_t>(m_col)] = text;
}

void MemoryGrid::setColWidth(int col, int twips)
{
    if (col >= 0 && col < m_cols)
        m_widths[static_cast<size_t>(col)] = twips;
}

void MemoryGrid::setColAlignment(int col, int alignment)
{
    if (col >= 0 && col < m_cols)
        m_alignments[static_cast<size_t>(col)] = alignment;
}

int MemoryGrid::colWidth(int col) const
{
    return (col >= 0 && col < m_cols) ? m_widths[static_cast<size_t>(col)] : 0;
}

int MemoryGrid::colAlignment(int col) const
{
    return (col >= 0 && col < m_cols) ? m_alignments[static_cast<size_t>(col)] : 0;
}

const std::string& MemoryGrid::at(int r, int c) const
{
    if (r < 0 || r >= rows() || c < 0 || c >= m_cols)
        return kEmpty;
    return m_cells[static_cast<size_t>(r)][static_cast<size_t>(c)];
}

} // namespace quorin
