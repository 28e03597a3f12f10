/*
 * Turns a table of numbers read from a file into a converted point list according to the user's
 * choices, and shows the outcome as the choices change. The constructor fills the controls from
 * the initial options, connects them to refresh() and then calls it once. From there refresh() is
 * the one path: options() reads the controls, importPoints() works out m_points or an error text,
 * and that result sets the plot, the OK button, the summary and the table of first rows. Each pass
 * starts again from m_table, so no choice builds on the result of an earlier one.
 */
#include "gui/import_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

#include "gui/plot_painter.h"
#include "text/number_text.h"

namespace quorin {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }
QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The test is on the order of the enumerators: Radian and whatever is declared after it count as
// angles, and those before it as lengths converted to angstrom. A new unit has to be placed on the
// right side of Radian to get the right label.
QString convertedXUnit(LengthUnit unit)
{
    return unit >= LengthUnit::Radian ? QStringLiteral("rad") : QStringLiteral("\u00C5");
}

QString layoutText(const ColumnTable& t)
{
    QString s;
    if (t.layout == PointFileLayout::PointList)
        s = QStringLiteral("Point list: a count, then %1 pairs x, V.").arg(t.rows.size());
    else
        s = QStringLiteral("Columns: %1 numbers on each of %2 lines.")
                .arg(t.columns == 3 ? QStringLiteral("three") : QStringLiteral("two"))
                .arg(t.rows.size());
    // The header text is put in by the last arg(), so a percent sign and digit inside it are not
    // taken for a place marker. It is cut to 60 characters.
    if (t.headerLines > 0)
        s += QStringLiteral(" %1 header line%2 skipped (\u201C%3\u201D).")
                 .arg(t.headerLines)
                 .arg(t.headerLines == 1 ? QString() : QStringLiteral("s"))
                 .arg(text(t.lastHeader).left(60));
    return s;
}

} // namespace

// ---- PointPreview ----

PointPreview::PointPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Preview"));
    setAccessibleName(QStringLiteral("Preview of the points"));
    setMinimumSize(300, 200);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void PointPreview::setPoints(const std::optional<PointList>& points, const QString& xUnit)
{
    m_points = points;
    m_xUnit = xUnit;
    update();
}

void PointPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics fm(font());
    // The margins follow the font: the left one fits a number as wide as the sample text, the
    // bottom one two rows, for the axis ends and the title below them. The floor of 10 pixels
    // keeps the frame drawable when the widget is very small.
    const int left = fm.horizontalAdvance(QStringLiteral("-0.000000E+00")) + 6;
    const int bottom = 2 * fm.height() + 6;
    const QRect frame(left, fm.height() / 2 + 4, std::max(10, width() - left - 12),
                      std::max(10, height() - bottom - fm.height() / 2 - 4));
    painter.setPen(Qt::gray);
    painter.drawRect(frame);
    if (!m_points || m_points->ndata < 2) {
        painter.drawText(frame, Qt::AlignCenter, QStringLiteral("no points"));
        return;
    }
    const PointList& p = *m_points;
    // Points run from index 1 to ndata, and element 0 is not read. The list is sorted by x, so its
    // first and last x are the ends of the axis; V has no such order, and its range has to be
    // searched for.
    const double x0 = p.xa[1];
    const double x1 = p.xa[p.ndata];
    double v0 = p.ya[1];
    double v1 = p.ya[1];
    for (int i = 2; i <= p.ndata; ++i) {
        v0 = std::min(v0, p.ya[i]);
        v1 = std::max(v1, p.ya[i]);
    }
    // A flat curve still gets a band to be drawn in.
    const double vSpan = v1 > v0 ? v1 - v0 : 1.0;
    const plotting::FrameMap map{QRectF(frame), x0, x1, v0, v0 + vSpan};
    const auto count = static_cast<std::size_t>(p.ndata);
    // The offset of 1 skips element 0, so xs[0] and vs[0] are the first point. Every entry of vs
    // holds a value, which is why the loop below can dereference it without a test.
    const std::span<const double> xs(p.xa.data() + 1, count);
    std::vector<std::optional<double>> vs(p.ya.begin() + 1, p.ya.begin() + 1 + p.ndata);

    const QColor ink(0, 0, 160);
    plotting::drawCurve(painter, map, xs, vs, QPen(ink, 1));
    painter.setBrush(ink);
    const double r = p.ndata > 150 ? 1.2 : 2.2;
    for (std::size_t i = 0; i < count; ++i)
        painter.drawEllipse(QPointF(map.px(xs[i]), map.py(*vs[i])), r, r);

    painter.setPen(palette().color(QPalette::WindowText));
    const auto label = [](double v) {
        // Seven significant digits are plenty for an axis end.
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.7g", v);
        return QString::fromLatin1(buffer);
    };
    painter.drawText(QRect(0, frame.top() - fm.height() / 2, left - 4, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                     label(v1));
    painter.drawText(QRect(0, frame.bottom() - fm.height() / 2, left - 4, fm.height()),
                     Qt::AlignRight | Qt::AlignVCenter, label(v0));
    const int y = frame.bottom() + 3;
    painter.drawText(QRect(frame.left(), y, frame.width() / 2, fm.height()), Qt::AlignLeft, label(x0));
    painter.drawText(QRect(frame.left() + frame.width() / 2, y, frame.width() / 2, fm.height()), Qt::AlignRight,
                     label(x1));
    painter.drawText(QRect(frame.left(), y + fm.height(), frame.width(), fm.height()), Qt::AlignHCenter,
                     QStringLiteral("x (%1)").arg(m_xUnit));
    plotting::drawTurnedTitle(painter, QPointF(fm.height() / 2 + 2, frame.center().y()),
                              QRectF(-frame.height() / 2, -fm.height() / 2, frame.height(), fm.height()),
                              QStringLiteral("V (cm-1)"));
}

// ---- ImportDialog ----

ImportDialog::ImportDialog(ColumnTable table, const QString& fileName, const ImportOptions& initial, QWidget* parent)
    : QDialog(parent), m_table(std::move(table))
{
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(QStringLiteral("Import Potential"));

    auto* layout = new QVBoxLayout(this);
    // The label shows rich text because of the bold tag, so the name is escaped; an ampersand or
    // angle bracket in it would otherwise be read as markup.
    auto* file = new QLabel(QStringLiteral("<b>%1</b>").arg(QFileInfo(fileName).fileName().toHtmlEscaped()), this);
    file->setObjectName(QStringLiteral("FileName"));
    file->setToolTip(fileName);
    layout->addWidget(file);
    // m_table is used here, as the parameter has already been moved from.
    auto* layoutLabel = new QLabel(layoutText(m_table), this);
    layoutLabel->setObjectName(QStringLiteral("Layout"));
    layoutLabel->setWordWrap(true);
    layout->addWidget(layoutLabel);

    auto* choices = new QGroupBox(QStringLiteral("Columns and units"), this);
    auto* grid = new QGridLayout(choices);
    // Puts the caption at col and the box at col + 1, and returns the box empty for the caller to
    // fill. The visibility loop below relies on this placing to find the captions again.
    const auto addCombo = [&](const char* name, const QString& caption, int row, int col) {
        auto* combo = new QComboBox(choices);
        combo->setObjectName(QLatin1String(name));
        combo->setAccessibleName(caption);
        auto* label = new QLabel(caption, choices);
        label->setBuddy(combo);
        grid->addWidget(label, row, col);
        grid->addWidget(combo, row, col + 1);
        return combo;
    };
    m_xColumn = addCombo("XColumn", QStringLiteral("x is column"), 0, 0);
    m_vColumn = addCombo("VColumn", QStringLiteral("V is column"), 0, 2);
    for (int c = 1; c <= 3; ++c) {
        m_xColumn->addItem(QString::number(c), c);
        m_vColumn->addItem(QString::number(c), c);
    }
    // Column numbers count from 1 and indexes from 0. A start value out of range is pulled in: 5
    // becomes 3 and so index 2.
    m_xColumn->setCurrentIndex(std::clamp(initial.xColumn, 1, 3) - 1);
    m_vColumn->setCurrentIndex(std::clamp(initial.vColumn, 1, 3) - 1);
    // Two numbers per point leave nothing to choose.
    const bool threeColumns = m_table.columns == 3;
    // The captions are not kept as members, so they are looked up by their grid cells: column 0
    // for x and column 2 for V. The boxes are hidden, not removed, so options() can still read
    // them.
    for (QWidget* w : {static_cast<QWidget*>(m_xColumn), static_cast<QWidget*>(m_vColumn)}) {
        w->setVisible(threeColumns);
        grid->itemAtPosition(0, w == m_xColumn ? 0 : 2)->widget()->setVisible(threeColumns);
    }

    m_xUnit = addCombo("XUnit", QStringLiteral("x in"), 1, 0);
    // Each item carries its enumerator as data, so the order of the list is free. findData() gives
    // -1 for a unit that is not listed, which leaves the box without a selection, so the initial
    // unit should be one of lengthUnits().
    for (const LengthUnit u : lengthUnits())
        m_xUnit->addItem(text(unitLabel(u)), static_cast<int>(u));
    m_xUnit->setCurrentIndex(m_xUnit->findData(static_cast<int>(initial.xUnit)));
    m_vUnit = addCombo("VUnit", QStringLiteral("V in"), 1, 2);
    for (const EnergyUnit u : energyUnits())
        m_vUnit->addItem(text(unitLabel(u)), static_cast<int>(u));
    m_vUnit->setCurrentIndex(m_vUnit->findData(static_cast<int>(initial.vUnit)));
    m_shift = new QCheckBox(QStringLiteral("Measure V from its lowest point"), choices);
    m_shift->setObjectName(QStringLiteral("ShiftToMinimum"));
    m_shift->setChecked(initial.shiftToMinimum);
    grid->addWidget(m_shift, 2, 0, 1, 4);
    // The natural cubic spline is the window's own; the rational scheme is of higher order,
    // for sparse points, and the level check compares the two.
    m_interpolation = addCombo("Interpolation", QStringLiteral("between points"), 3, 0);
    m_interpolation->addItem(QStringLiteral("natural cubic spline"), static_cast<int>(Interpolation::CubicSpline));
    m_interpolation->addItem(QStringLiteral("rational (Floater-Hormann, order 5)"), static_cast<int>(Interpolation::Rational));
    m_interpolation->setCurrentIndex(m_interpolation->findData(static_cast<int>(initial.interpolation)));
    grid->setColumnStretch(4, 1);
    layout->addWidget(choices);

    auto* previewBox = new QGroupBox(QStringLiteral("Preview, as converted to \u00C5 (or rad) and cm-1"), this);
    auto* previewLayout = new QHBoxLayout(previewBox);
    m_preview = new PointPreview(previewBox);
    previewLayout->addWidget(m_preview, 4);
    m_rows = new QTableWidget(previewBox);
    m_rows->setObjectName(QStringLiteral("FirstRows"));
    m_rows->setAccessibleName(QStringLiteral("First rows of the file"));
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rows->verticalHeader()->setVisible(false);
    m_rows->setSelectionMode(QAbstractItemView::NoSelection);
    m_rows->verticalHeader()->setDefaultSectionSize(m_rows->fontMetrics().height() + 6);
    m_rows->horizontalHeader()->setStretchLastSection(true);
    previewLayout->addWidget(m_rows, 5);
    layout->addWidget(previewBox, 1);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("Summary"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_summary);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_buttons);

    // Connected only now, after the boxes have been filled and set, since those steps would
    // otherwise call refresh() while the preview, summary or buttons are still null. The explicit
    // refresh() at the end makes up for the changes not signalled.
    for (QComboBox* c : {m_xColumn, m_vColumn, m_xUnit, m_vUnit, m_interpolation})
        connect(c, &QComboBox::currentIndexChanged, this, &ImportDialog::refresh);
    connect(m_shift, &QCheckBox::toggled, this, &ImportDialog::refresh);
    resize(900, 540);
    refresh();
}

ImportOptions ImportDialog::options() const
{
    ImportOptions o;
    o.xColumn = m_xColumn->currentData().toInt();
    o.vColumn = m_vColumn->currentData().toInt();
    o.xUnit = static_cast<LengthUnit>(m_xUnit->currentData().toInt());
    o.vUnit = static_cast<EnergyUnit>(m_vUnit->currentData().toInt());
    o.shiftToMinimum = m_shift->isChecked();
    o.interpolation = static_cast<Interpolation>(m_interpolation->currentData().toInt());
    return o;
}

void ImportDialog::refresh()
{
    const ImportOptions o = options();
    std::string error;
    // Replaced on each change, also by nothing when the choices fail, so points() never returns a
    // list from earlier choices.
    m_points = importPoints(m_table, o, error);
    const QString xUnit = convertedXUnit(o.xUnit);
    m_preview->setPoints(m_points, xUnit);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(m_points.has_value());
    if (m_points) {
        m_summary->setStyleSheet(QString());
        m_summary->setText(text(importSummary(*m_points, o.xUnit)));
    } else {
        m_summary->setStyleSheet(QStringLiteral("color: #b00000"));
        m_summary->setText(text(error));
    }

    // The first rows in file order: as written, and as they will be stored.
    const int xc = m_table.columns == 3 ? o.xColumn : 1;
    const int vc = m_table.columns == 3 ? o.vColumn : 2;
    double vmin = 0;
    // The lowest V is sought over the whole file and not just the rows listed, and after
    // conversion. V values of 5, 2 and 9 cm-1 give vmin 2 and are shown as 3, 0 and 7.
    if (m_points && o.shiftToMinimum) {
        vmin = toWavenumber(m_table.rows[0][static_cast<std::size_t>(vc - 1)], o.vUnit);
        for (const auto& row : m_table.rows)
            vmin = std::min(vmin, toWavenumber(row[static_cast<std::size_t>(vc - 1)], o.vUnit));
    }
    const int n = std::min<int>(kListedRows, static_cast<int>(m_table.rows.size()));
    m_rows->clear();
    m_rows->setColumnCount(5);
    m_rows->setRowCount(n);
    m_rows->setHorizontalHeaderLabels({QStringLiteral("Line"), QStringLiteral("x in file"), QStringLiteral("V in file"),
                                       QStringLiteral("x (%1)").arg(xUnit), QStringLiteral("V (cm-1)")});
    for (int r = 0; r < n; ++r) {
        const auto& row = m_table.rows[static_cast<std::size_t>(r)];
        const double x = row[static_cast<std::size_t>(xc - 1)];
        const double v = row[static_cast<std::size_t>(vc - 1)];
        QStringList cells{QString::number(m_table.lines[static_cast<std::size_t>(r)]), text(numberText(x)),
                          text(numberText(v))};
        // Without a usable list the row has only three cells, and the two converted columns stay
        // blank.
        if (m_points) {
            cells << text(numberText(toAngstrom(x, o.xUnit)));
            cells << text(numberText(o.shiftToMinimum ? toWavenumber(v, o.vUnit) - vmin : toWavenumber(v, o.vUnit)));
        }
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_rows->setItem(r, c, item);
        }
    }
    m_rows->resizeColumnsToContents();
}

} // namespace quorin
