#pragma once
// A cell-addressed table of texts: the interface the level tables are written through.
// Row 0 and column 0 are header cells; all text goes through the current cell.
#include <string>
#include <vector>

namespace quorin {

/// The user's selection, a rectangle of cells (start <= end).
struct GridSelection {
    int startRow = 1;
    int endRow = 1;
    int startCol = 1;
    int endCol = 1;
};

class GridControl {
public:
    virtual ~GridControl() = default;

    virtual int rows() const = 0;
    /// Sets the row count, row 0 included; added rows are empty, cut rows are gone.
    virtual void setRows(int rows) = 0;
    virtual int cols() const = 0;

    virtual int row() const = 0;
    virtual int col() const = 0;
    /// Makes a cell current; the user's selection is left as it is.
    virtual void setRow(int row) = 0;
    virtual void setCol(int col) = 0;

    /// Text of the current cell.
    virtual std::string text() const = 0;
    virtual void setText(const std::string& text) = 0;

    /// Width of column col in twips, and its alignment (0 left, 1 right, 2 centre).
    virtual void setColWidth(int col, int twips) = 0;
    virtual void setColAlignment(int col, int alignment) = 0;

    virtual GridSelection selection() const = 0;

    // Conveniences over the current cell.
    std::string cellText(int r, int c)
    {
        setRow(r);
        setCol(c);
        return text();
    }
    void setCellText(int r, int c, const std::string& t)
    {
        setRow(r);
        setCol(c);
        setText(t);
    }
};

/// The grid's contents held in memory: the storage of the Qt grid, and a grid of its own
/// for tests and for code that runs without a display.
class MemoryGrid : public GridControl {
public:
    MemoryGrid(int rows, int cols);

    int rows() const override { return static_cast<int>(m_cells.size()); }
    void setRows(int rows) override;
    int cols() const override { return m_cols; }
    int row() const override { return m_row; }
    int col() const override { return m_col; }
    void setRow(int row) override;
    void setCol(int col) override;
    std::string text() const override;
    void setText(const std::string& text) override;
    void setColWidth(int col, int twips) override;
    void setColAlignment(int col, int alignment) override;
    GridSelection selection() const override { return m_selection; }

    void setSelection(const GridSelection& s) { m_selection = s; }
    int colWidth(int col) const;
    int colAlignment(int col) const;
    /// Direct cell access without moving the current cell; empty text outside the grid.
    const std::string& at(int r, int c) const;

private:
    int m_cols;
    int m_row = 0;
    int m_col = 0;
    std::vector<std::vector<std::string>> m_cells;
    std::vector<int> m_widths;
    std::vector<int> m_alignments;
    GridSelection m_selection;
};

} // namespace quorin
