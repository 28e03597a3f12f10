/*
 * Shows thermodynamic functions over a range of temperatures as a table with a plot of Cp and S
 * below it, and hands the same rows to the clipboard or to a CSV file. showTable stores the
 * outputs in m_table and m_rotor before anything else; the plot, copy and save read these two
 * members later, so they agree with the grid on rows and on the free rotor. A repaint goes through
 * drawThermoPlot, which builds the curves, takes the data range from them, fits the frame between
 * labels and legend, and then maps values to pixels.
 */
#include "gui/thermo_table_window.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

#include "gui/core/guarded.h"
#include "gui/core/axis_ticks.h"
#include "gui/plot_painter.h"
#include "gui/read_only_widgets.h"
#include "gui/whole_file.h"
#include "text/messages.h"
#include "text/thermo_table_text.h"

namespace quorin {

namespace {

/// Column of "Last in sum" in the table.
constexpr int kLastColumn = 6;

// One line of the plot. Entry i of y belongs to row i of the table; a missing value keeps its
// place as nullopt, so values and temperatures stay aligned and the line breaks there.
struct Curve {
    const char* name;
    QColor colour;
    Qt::PenStyle style;
    std::vector<std::optional<double>> y;
};

// The plot below the table; paints through drawThermoPlot.
class ThermoPlotArea : public QWidget {
public:
    // The table and the rotor flag are held by reference, not copied: after the window assigns new
    // outputs, an update() is enough to draw them. Both must live as long as this widget can be
    // painted.
    ThermoPlotArea(const ThermoTableOutputs& table, const bool& rotor, QWidget* parent)
        : QWidget(parent), m_table(table), m_rotor(rotor)
    {
        setObjectName(QStringLiteral("ThermoPlot"));
        setAccessibleName(QStringLiteral("Cp and S against T"));
        setMinimumHeight(260);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        drawThermoPlot(painter, QRectF(rect()), m_table.rows, m_rotor);
    }

private:
    const ThermoTableOutputs& m_table;
    const bool& m_rotor;
};

} // namespace

namespace {

// Cp and S of the level sum, of the harmonic oscillator and (for a rotor) of the free rotor,
// one value per row, missing where a model has none.
std::vector<Curve> thermoCurves(std::span<const ThermoRow> rows, bool rotor)
{
    // The colour tells the function and the line style tells the model, so the two curves of one
    // model differ only in colour.
    const QColor cpColour(0, 70, 200);
    const QColor sColour(200, 30, 30);
    // The order is fixed: the loop below fills the curves by index, with Cp at the even and S at
    // the odd positions.
    std::vector<Curve> curves{{"Cp level sum", cpColour, Qt::SolidLine, {}},
                              {"S level sum", sColour, Qt::SolidLine, {}},
                              {"Cp HO", cpColour, Qt::DashLine, {}},
                              {"S HO", sColour, Qt::DashLine, {}}};
    if (rotor) {
        curves.push_back({"Cp free rotor", cpColour, Qt::DotLine, {}});
        curves.push_back({"S free rotor", sColour, Qt::DotLine, {}});
    }
    // A model without values for a row yields nullopt rather than 0, which would draw a false
    // point and stretch the value axis.
    auto pick = [](const std::optional<ThermoValues>& v, bool cp) -> std::optional<double> {
        if (!v)
            return std::nullopt;
        return cp ? v->C : v->S;
    };
    for (const ThermoRow& row : rows) {
        curves[0].y.push_back(row.sum.C);
        curves[1].y.push_back(row.sum.S);
        curves[2].y.push_back(pick(row.harmonic, true));
        curves[3].y.push_back(pick(row.harmonic, false));
        if (rotor) {
            curves[4].y.push_back(pick(row.rotor, true));
            curves[5].y.push_back(pick(row.rotor, false));
        }
    }
    return curves;
}

// The data range: the rows' temperatures (padded when there is one) and every value shown.
plotting::FrameMap thermoRange(std::span<const ThermoRow> rows, const std::vector<Curve>& curves)
{
    // The first and last rows are taken as the ends of the axis without a search, so the rows must
    // come in ascending temperature. Without rows the axis starts from 0 to 1.
    double tLo = rows.empty() ? 0 : rows.front().temperature;
    double tHi = rows.empty() ? 1 : rows.back().temperature;
    double yLo = 0, yHi = 0;
    // The first value found sets both bounds. Starting from 0 instead would pull zero into the
    // range: values of 30 and 45 give 30 to 45, not 0 to 45.
    bool any = false;
    for (const Curve& c : curves)
        for (const std::optional<double>& y : c.y)
            if (y) {
                yLo = any ? std::min(yLo, *y) : *y;
                yHi = any ? std::max(yHi, *y) : *y;
                any = true;
            }
    // Two or more rows use their exact temperatures, so the curves span the full frame. A single
    // row at 298.15 has equal ends, which would leave no width to map onto, and goes through
    // padded.
    std::tie(tLo, tHi) = rows.size() > 1 ? std::pair(tLo, tHi) : plotting::padded(tLo, tHi);
    std::tie(yLo, yHi) = plotting::padded(yLo, yHi);
    // The frame stays empty here, because its left edge depends on the width of the tick labels,
    // and those depend on this range. The caller sets it afterwards.
    return plotting::FrameMap{QRectF(), tLo, tHi, yLo, yHi};
}

QPen curvePen(const Curve& c)
{
    return QPen(c.colour, c.style == Qt::SolidLine ? 2 : 1.6, c.style);
}

// Legend beside the frame's upper right corner.
void drawThermoLegend(QPainter& painter, const QRectF& frame, const std::vector<Curve>& curves, double width)
{
    // The 8 pixels added to the height are shared as 4 above the first entry and 4 below the last.
    const QFontMetricsF fm(painter.font());
    const double line = fm.height();
    const QRectF legend(frame.right() + 12, frame.top(), width, line * static_cast<double>(curves.size()) + 8);
    painter.setPen(QPen(QColor(160, 160, 160), 1));
    painter.drawRect(legend);
    for (std::size_t i = 0; i < curves.size(); ++i) {
        const Curve& c = curves[i];
        // The middle of entry i. With a line height of 16 the first sample lies 4 + 8 = 12 pixels
        // below the legend's top and the second 28.
        const double y = legend.top() + 4 + line * (static_cast<double>(i) + 0.5);
        painter.setPen(curvePen(c));
        painter.drawLine(QPointF(legend.left() + 6, y), QPointF(legend.left() + 36, y));
        painter.setPen(QPen(Qt::black, 1));
        // drawText takes the baseline, so the text is lowered by about half its ascent to stand
        // level with the sample line.
        painter.drawText(QPointF(legend.left() + 42, y + fm.ascent() / 2 - 1), QString::fromLatin1(c.name));
    }
}

} // namespace

void drawThermoPlot(QPainter& painter, const QRectF& area, std::span<const ThermoRow> rows, bool rotor)
{
    // The caller's pen, hint and clipping come back with restore, which the early return below has
    // to call as well.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(area, Qt::white);

    const std::vector<Curve> curves = thermoCurves(rows, rotor);
    plotting::FrameMap map = thermoRange(rows, curves);

    const QFontMetricsF fm(painter.font());
    // Round ticks with their labels as the plot window's figure writes them.
    const std::vector<AxisTick> yTicks = axisTicks(map.yLo, map.yHi, 6);
    // The value ticks are worked out before the frame exists, since their widest label decides
    // where the frame begins.
    const double labelWidth = plotting::widest(yTicks, fm);
    const double line = fm.height();
    double legendWidth = 0;
    for (const Curve& c : curves)
        legendWidth = std::max(legendWidth, fm.horizontalAdvance(QString::fromLatin1(c.name)));
    // The 46 pixels are the 42 before a legend text and 4 after it. For an area 1000 wide at left
    // 0, with labels of 40, a line of 16 and a legend of 130, the frame below starts at 70 and is
    // 1000 - 40 - 16 - 14 - 130 - 24 = 776 wide. It ends at 846, the legend runs from 858 to 988,
    // and 12 pixels stay free on the right.
    legendWidth += 46;
    // Tick labels and the turned axis title on the left, the legend on the right.
    map.frame = QRectF(area.left() + labelWidth + line + 14, area.top() + line * 0.6,
                       area.width() - labelWidth - line - 14 - legendWidth - 24, area.height() - line * 3.2);
    const QRectF& frame = map.frame;
    // An area too small for a readable plot stays white, and negative sizes from the subtraction
    // above end here too.
    if (frame.width() < 20 || frame.height() < 20) {
        painter.restore();
        return;
    }

    // Grid lines and ticks, then the frame over them; the axis titles.
    const std::vector<AxisTick> tTicks = axisTicks(map.xLo, map.xHi, std::max(2, static_cast<int>(frame.width() / 90)));
    const QPen axisPen(Qt::black, 1);
    plotting::drawGridTicks(painter, map, tTicks, yTicks, QPen(QColor(225, 225, 225), 1), axisPen, 4);
    const QString xTitle = QStringLiteral("T (K)");
    // The baseline lies one text line and 6 pixels below the frame, plus the ascent, which leaves
    // the line above it to the tick labels.
    painter.drawText(QPointF(frame.center().x() - fm.horizontalAdvance(xTitle) / 2, frame.bottom() + 6 + line + fm.ascent()),
                     xTitle);
    const QString yTitle = QStringLiteral("Cp, S (J/mol K)");
    const double titleLength = fm.horizontalAdvance(yTitle);
    plotting::drawTurnedTitle(painter, QPointF(area.left() + line / 2, frame.center().y()),
                              QRectF(-titleLength / 2 - 1, -line / 2, titleLength + 2, line), yTitle);

    // The curves, each broken where its model has no value; a lone point gets a dot.
    std::vector<double> temperatures;
    for (const ThermoRow& row : rows)
        temperatures.push_back(row.temperature);
    painter.setClipRect(frame);
    for (const Curve& c : curves)
        plotting::drawCurve(painter, map, temperatures, c.y, curvePen(c), 3);
    // The legend lies to the right of the frame and would be cut away if the clipping were still
    // on.
    painter.setClipping(false);

    drawThermoLegend(painter, frame, curves, legendWidth);
    painter.restore();
}

ThermoTableWindow::ThermoTableWindow(Services& services, QWidget* parent)
    : QWidget(parent, Qt::Window), m_services(services)
{
    setObjectName(QStringLiteral("ThermoTableWindow"));
    setWindowTitle(QStringLiteral("Quorin thermo table"));

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("ThermoSummary"));
    m_summary->setWordWrap(true);

    m_grid = readOnlyTable(this, "ThermoTable", QStringLiteral("Thermo table"));
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The plot takes references to the two members, so showTable only assigns them and asks for a
    // repaint.
    m_plot = new ThermoPlotArea(m_table, m_rotor, this);

    auto* copyButton = new QPushButton(QStringLiteral("Copy"), this);
    copyButton->setObjectName(QStringLiteral("CopyButton"));
    auto* saveButton = new QPushButton(QStringLiteral("Save..."), this);
    saveButton->setObjectName(QStringLiteral("SaveButton"));
    // Makes a slot from a member function, so both buttons run through guarded in the same way.
    // The inner lambda copies action, because the parameter is gone by the time of a click.
    auto guardedSlot = [this](void (ThermoTableWindow::*action)()) {
        return [this, action] { guarded(m_services, [this, action] { (this->*action)(); }); };
    };
    connect(copyButton, &QPushButton::clicked, this, guardedSlot(&ThermoTableWindow::copy));
    connect(saveButton, &QPushButton::clicked, this, guardedSlot(&ThermoTableWindow::save));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copyButton);
    buttons->addWidget(saveButton);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    // Grid and plot share the spare height 3 to 2, while the summary and the buttons get no
    // stretch of their own.
    layout->addWidget(m_grid, 3);
    layout->addWidget(m_plot, 2);
    layout->addLayout(buttons);
    resize(1120, 760);
}

void ThermoTableWindow::showTable(const ThermoTableOutputs& table)
{
    // Stored first, as a copy: repaints, Copy and Save... come later, when the caller's outputs
    // may be gone.
    m_table = table;
    // One flag decides the extra columns and the extra curves, so headings, row texts and plot
    // must all be given the same value.
    m_rotor = table.models.rotorConstant.has_value();
    m_summary->setText(
        QString::fromStdString(thermoTableSummary(table.summed, table.available, table.sigma, table.models)));

    const std::vector<std::string> headings = thermoTableHeadings(m_rotor);
    // clear removes items and headings but keeps the dimensions, so both counts are set anew
    // afterwards.
    m_grid->clear();
    m_grid->setColumnCount(static_cast<int>(headings.size()));
    m_grid->setRowCount(static_cast<int>(table.rows.size()));
    // The unit goes on a second line of its heading, so the columns stay as narrow as their numbers.
    QStringList labels;
    for (const std::string& h : headings) {
        QString label = QString::fromStdString(h);
        // The last " (" is taken, so an earlier bracket stays in the name. Only the space is
        // replaced: "Cp (J/mol K)" becomes "Cp" above "(J/mol K)", and a heading without a unit
        // stays on one line.
        const qsizetype unit = label.lastIndexOf(QLatin1String(" ("));
        if (unit > 0)
            label.replace(unit, 1, QLatin1Char('\n'));
        labels << label;
    }
    m_grid->setHorizontalHeaderLabels(labels);
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const ThermoRow& row = table.rows[r];
        const std::vector<std::string> texts = thermoRowTexts(row, m_rotor);
        for (std::size_t c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(texts[c]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The grid takes ownership of the item and deletes the one it replaces.
            m_grid->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
        // A last term above the limit marks the row: its cell turns bold and explains itself in a
        // tooltip. This relies on thermoRowTexts putting that value at kLastColumn, counted from
        // 0.
        if (row.sum.last > kLastInSumFlag) {
            QTableWidgetItem* item = m_grid->item(static_cast<int>(r), kLastColumn);
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
            item->setToolTip(QString::fromStdString(lastInSumWarning(row.sum.last)));
        }
    }
    // Done after the bold cells are set, as bold text needs more width.
    m_grid->resizeColumnsToContents();
    m_plot->update();
    show();
    // show alone would leave a window that is already open behind the others, so it is also raised
    // and activated.
    raise();
    activateWindow();
}

void ThermoTableWindow::copy()
{
    // The text is made from the rows, not from the grid, so the line breaks put into the headings
    // do not reach the clipboard.
    m_services.setClipboardText(thermoTableTsv(m_table.rows, m_rotor));
}

void ThermoTableWindow::save()
{
    QString name;
    // A function set with setSaveFileName replaces the dialog entirely; the checks on the name
    // below apply to both ways.
    if (m_askFileName) {
        name = m_askFileName();
    } else {
        // Until a save has succeeded there is no folder to offer, and the bare file name is passed
        // to the dialog.
        const QString start = m_saveFolder.isEmpty() ? QStringLiteral("thermo.csv")
                                                     : QDir(m_saveFolder).filePath(QStringLiteral("thermo.csv"));
        name = QFileDialog::getSaveFileName(this, QString::fromUtf8(kThermoSaveTitle), start,
                                            QStringLiteral("CSV files (*.csv);;All files (*)"));
    }
    if (name.isEmpty())
        return;
    // A name without a suffix gets one: "run1" becomes "run1.csv", while "run1.txt" stays as
    // typed.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".csv");

    // Kept in a variable of its own because the view passed to writeWholeFile does not own the
    // bytes.
    const std::string csv = thermoTableCsv(m_table.rows, m_rotor);
    const QString reason = writeWholeFile(name, QByteArrayView(csv.data(), static_cast<qsizetype>(csv.size())));
    // An empty reason means success, and only then is the folder remembered; a failed write leaves
    // the next dialog where it was.
    if (reason.isEmpty())
        m_saveFolder = QFileInfo(name).absolutePath();
    else
        m_services.message(kThermoSaveTitle, thermoSaveErrorText(name.toStdString(), reason.toStdString()));
}

} // namespace quorin
