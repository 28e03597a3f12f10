/*
 * Shows a grid with header cells in a Qt table view, translating between grid coordinates, which
 * count the headers, and model coordinates, which do not. Writes go through the view to the model,
 * which changes the stored cells and emits the signal that repaints them; the view then widens the
 * column if needed. The grid's current row and column are the target of setText(), so callers set
 * them first. Grid cell (0, 0) has no place in the model and is drawn by a label laid over the
 * corner, which must be placed again whenever the headers change size.
 */
#include "gui/results_grid.h"

#include <QColor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QItemSelectionModel>

#include <algorithm>
#include <climits>

#include "gui/twips.h"

namespace quorin {

namespace {
// Codes other than 1 (right) and 2 (centred) align left.
Qt::Alignment toQt(int alignment)
{
    switch (alignment) {
    case 1:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 2:
        return Qt::AlignCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
} // namespace

// Model cell (r, c) is grid cell (r + 1, c + 1); row 0 and column 0 are the headers.
int GridModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent gives 0. A grid with only its header row also
    // gives 0.
    return parent.isValid() ? 0 : m_grid.rows() - 1;
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_grid.cols() - 1;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return QString::fromStdString(m_grid.at(index.row() + 1, index.column() + 1));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(toQt(m_grid.colAlignment(index.column() + 1)));
    return rowHintData(index.row() + 1, role);
}

// A row with a hint (a level that is not confined) is drawn in grey and says why.
QVariant GridModel::rowHintData(int gridRow, int role) const
{
    // The hint list is indexed by grid row and may be shorter than the grid; rows past its end
    // count as normal.
    const auto i = static_cast<std::size_t>(gridRow);
    if (i >= m_rowHints.size() || m_rowHints[i].isEmpty())
        return {};
    if (role == Qt::ForegroundRole)
        return QColor(Qt::gray);
    if (role == Qt::ToolTipRole)
        return m_rowHints[i];
    return {};
}

void GridModel::setRowHints(std::vector<QString> hints)
{
    m_rowHints = std::move(hints);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole, Qt::ToolTipRole});
    // The row headers take their colour and tooltip from the same hints through headerData(), and
    // dataChanged does not cover headers.
    emit headerDataChanged(Qt::Vertical, 0, std::max(0, rowCount() - 1));
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers follow the hint of their row, so that the whole row turns grey. Column headers
    // have none.
    if (orientation == Qt::Vertical && (role == Qt::ForegroundRole || role == Qt::ToolTipRole))
        return rowHintData(section + 1, role);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    if (orientation == Qt::Horizontal)
        return QString::fromStdString(m_grid.at(0, section + 1));
    return QString::fromStdString(m_grid.at(section + 1, 0));
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable) : Qt::NoItemFlags;
}

void GridModel::setRows(int rows)
{
    // The header row always stays, so 0 or a negative count leaves a grid of one row and an empty
    // model.
    rows = std::max(rows, 1);
    if (rows == m_grid.rows())
        return;
    if (rows > m_grid.rows()) {
        // Qt wants the first and last model row that will be new, announced before the grid
        // changes. Growing from 2 to 5 grid rows takes the model from 1 row to 4 and announces
        // rows 1 to 3.
        beginInsertRows(QModelIndex(), m_grid.rows() - 1, rows - 2);
        m_grid.setRows(rows);
        endInsertRows();
    } else {
        // The reverse case: shrinking from 5 to 2 grid rows removes model rows 1 to 3.
        beginRemoveRows(QModelIndex(), rows - 1, m_grid.rows() - 2);
        m_grid.setRows(rows);
        endRemoveRows();
    }
}

void GridModel::setCellText(int r, int c, const std::string& text)
{
    // The grid writes only to its current cell, so that cell is moved to (r, c) and put back
    // afterwards; the caller's position is unchanged.
    const int oldRow = m_grid.row();
    const int oldCol = m_grid.col();
    m_grid.setRow(r);
    m_grid.setCol(c);
    m_grid.setText(text);
    m_grid.setRow(oldRow);
    m_grid.setCol(oldCol);
    // The corner belongs to neither header, so there is no signal for it; ResultsGrid::setText()
    // updates its label.
    if (r == 0 && c == 0)
        return;
    if (r == 0)
        emit headerDataChanged(Qt::Horizontal, c - 1, c - 1);
    else if (c == 0)
        emit headerDataChanged(Qt::Vertical, r - 1, r - 1);
    else
        emit dataChanged(index(r - 1, c - 1), index(r - 1, c - 1));
}

void GridModel::setAlignment(int col, int alignment)
{
    m_grid.setColAlignment(col, alignment);
    // The alignment of column 0 is stored only, as the row headers have no model column to
    // repaint.
    if (col >= 1 && rowCount() > 0)
        emit dataChanged(index(0, col - 1), index(rowCount() - 1, col - 1), {Qt::TextAlignmentRole});
}

ResultsGrid::ResultsGrid(int cols, QWidget* parent)
    : QTableView(parent), m_model(new GridModel(2, cols, this)), m_corner(new QLabel(this))
{
    // The model starts with two grid rows: the header row and one row of cells.
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setCornerButtonEnabled(false);
    // One stop in the Tab order: Tab leaves the table, the arrow keys move inside it.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    horizontalHeader()->setDefaultSectionSize(std::max(40, fontMetrics().horizontalAdvance(QStringLiteral("0000.000"))));
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setHighlightSections(false);
    m_corner->setAlignment(Qt::AlignCenter);
    // The label lies over the view and must not take the mouse from it.
    m_corner->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeCorner();
}

void ResultsGrid::setRows(int rows)
{
    m_model->setRows(rows);
}

void ResultsGrid::setText(const std::string& text)
{
    const int r = row();
    const int c = col();
    m_model->setCellText(r, c, text);
    fitColumn(c, text);
    // The model gives no notice for this cell, so the label is set directly.
    if (r == 0 && c == 0) {
        m_corner->setText(QString::fromStdString(text));
        m_corner->setAccessibleName(QString::fromStdString(text));
    }
}

// Every digit of a result must show: a column grows to the widest text written into it.
void ResultsGrid::fitColumn(int c, const std::string& text)
{
    if (text.empty())
        return;
    // Header cells are measured in the row header's font, the others in the view's own. setText()
    // writes to the current cell, so row() is the row of this text.
    const QFontMetrics metrics = (c == 0 || row() == 0) ? verticalHeader()->fontMetrics() : fontMetrics();
    const int wanted = metrics.horizontalAdvance(QString::fromStdString(text)) + 10;
    if (c == 0) {
        // A width only grows here. The row header gets a fixed width, because the view otherwise
        // sizes it by its own hint at the next layout.
        if (wanted > verticalHeader()->width())
            verticalHeader()->setFixedWidth(wanted);
    } else if (wanted > columnWidth(c - 1)) {
        setColumnWidth(c - 1, wanted);
    }
}

// Sets the width outright, so it can also narrow a column that fitColumn() has widened; a longer
// text written later widens it again.
void ResultsGrid::setColWidth(int col, int twips)
{
    m_model->grid().setColWidth(col, twips);
    const int px = twipsToPixels(this, twips);
    if (col == 0)
        verticalHeader()->setFixedWidth(px);
    else
        setColumnWidth(col - 1, px);
    placeCorner();
}

void ResultsGrid::setColAlignment(int col, int alignment)
{
    m_model->setAlignment(col, alignment);
}

GridSelection ResultsGrid::selection() const
{
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (selected.isEmpty())
        return GridSelection{};
    // The box around the selected cells. Model rows 0 to 2 in column 1 give grid rows 1 to 3 and
    // column 2.
    int r0 = INT_MAX, r1 = -1, c0 = INT_MAX, c1 = -1;
    for (const QModelIndex& i : selected) {
        r0 = std::min(r0, i.row());
        r1 = std::max(r1, i.row());
        c0 = std::min(c0, i.column());
        c1 = std::max(c1, i.column());
    }
    return GridSelection{r0 + 1, r1 + 1, c0 + 1, c1 + 1};
}

// The view's own Copy takes one cell without its headings; the table's owner copies the
// selection in the "Copy to Clipboard" layout instead.
bool ResultsGrid::event(QEvent* event)
{
    // Accepting the override makes Qt send the keys on as an ordinary key press, so that they
    // reach keyPressEvent() below and do not fire a shortcut elsewhere in the window.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        event->accept();
        return true;
    }
    return QTableView::event(event);
}

void ResultsGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        emit copyRequested();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ResultsGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    placeCorner();
}

void ResultsGrid::placeCorner()
{
    // The label is a child of the view itself, not of the viewport, so it starts inside the frame;
    // raise() keeps it above the headers.
    const int f = frameWidth();
    m_corner->setGeometry(f, f, verticalHeader()->width(), horizontalHeader()->height());
    m_corner->raise();
}

} // namespace quorin

namespace quorin {
void ResultsGrid::updateGeometries()
{
    // The base class sizes the headers here, so the label is placed after it and reads the new
    // sizes.
    QTableView::updateGeometries();
    placeCorner();
}
} // namespace quorin
