#pragma once
// The results grid: a QTableView over a table model whose cells live in a MemoryGrid.
// Row 0 of the grid shows as the column headers and column 0 as the row headers, so both
// stay in view while the other cells scroll; the corner cell shows in the corner.
#include <QAbstractTableModel>
#include <QLabel>
#include <QTableView>

#include <vector>

#include "gui/core/grid_control.h"

namespace quorin {

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    GridModel(int rows, int cols, QObject* parent = nullptr) : QAbstractTableModel(parent), m_grid(rows, cols) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    MemoryGrid& grid() { return m_grid; }
    const MemoryGrid& grid() const { return m_grid; }
    void setRows(int rows);
    void setCellText(int r, int c, const std::string& text);
    void setAlignment(int col, int alignment);
    /// Hints of grid rows 0.., each a tooltip; a row with a non-empty hint is drawn in grey.
    /// The cell texts do not change.
    void setRowHints(std::vector<QString> hints);
    QVariant rowHintData(int gridRow, int role) const;

private:
    MemoryGrid m_grid;
    std::vector<QString> m_rowHints;
};

class ResultsGrid : public QTableView, public GridControl {
    Q_OBJECT
public:
    ResultsGrid(int cols, QWidget* parent = nullptr);

    int rows() const override { return m_model->grid().rows(); }
    void setRows(int rows) override;
    int cols() const override { return m_model->grid().cols(); }
    int row() const override { return m_model->grid().row(); }
    int col() const override { return m_model->grid().col(); }
    void setRow(int row) override { m_model->grid().setRow(row); }
    void setCol(int col) override { m_model->grid().setCol(col); }
    std::string text() const override { return m_model->grid().text(); }
    void setText(const std::string& text) override;
    void setColWidth(int col, int twips) override;
    void setColAlignment(int col, int alignment) override;
    /// The user's selection in grid coordinates; the cell (1, 1) when nothing is selected.
    GridSelection selection() const override;

    /// Grey rows with a tooltip (grid rows 0.., empty for a normal row); texts are unchanged.
    void setRowHints(std::vector<QString> hints) { m_model->setRowHints(std::move(hints)); }
    /// Tooltip of grid row r (empty when none).
    QString rowHint(int r) const { return m_model->rowHintData(r, Qt::ToolTipRole).toString(); }

    /// Cell text without moving the current cell.
    const std::string& at(int r, int c) const { return m_model->grid().at(r, c); }

signals:
    /// Ctrl+C (the platform's copy keys) in the table: the owner copies the selection.
    void copyRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeCorner();
    void fitColumn(int c, const std::string& text);
    void updateGeometries() override;

    GridModel* m_model;
    QLabel* m_corner;
};

} // namespace quorin
