/*
 * Takes the main window's last run as the lower state, solves a second potential on the same grid
 * and mass, and shows the Franck-Condon analysis of the pair as tables and a spectrum. compute()
 * reads the fields on the window's thread, and startWorker() then solves and analyses on a worker
 * that posts one outcome back to onDone(). Changing a spectrum or level setting goes through
 * reanalyse(), which takes the same path but skips the solve and reuses the pair shown. The
 * threads share only the two atomic flags m_stop and m_finished, and a generation number drops
 * outcomes that a newer start has replaced. What is shown lives in m_fc and m_shownKind, which
 * painting, copying, saving and exporting read. The worker must be joined before a new one starts
 * and before the window goes.
 */
#include "gui/franck_condon_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <tuple>

#include "gui/core/guarded.h"
#include "gui/core/services.h"
#include "gui/import_dialog.h"
#include "gui/plot_painter.h"
#include "text/column_reader.h"
#include "text/franck_condon_text.h"
#include "text/messages.h"
#include "text/number_text.h"

namespace quorin {

namespace {

// Reports the upper state's run to the progress bar (through the window's event queue) and
// stops when asked.
class UpperObserver : public RunObserver {
public:
    // Keeps a reference to the window's stop flag, so the window has to outlive the observer; it
    // does, because the destructor joins the thread on whose stack the observer lives.
    UpperObserver(QPointer<QProgressBar> bar, std::atomic<bool>& stop) : m_bar(std::move(bar)), m_stop(stop) {}
    bool stopRequested() override { return m_stop.load(); }
    void progress(double f) override
    {
        // Progress is counted in thousandths to match the bar's range of 0 to 1000: 0.1234 becomes
        // 123. A repeated value returns early, so a solver that reports very often does not flood
        // the event queue. As m_last starts at -1, a first report of 0 still gets through.
        const int value = static_cast<int>(1000 * f);
        if (value == m_last)
            return;
        m_last = value;
        // The queued call may run after this observer is gone, so the lambda captures its own copy
        // of the guarded pointer instead of this. It tests the pointer again when it runs, since
        // the bar may have been deleted in the meantime.
        QPointer<QProgressBar> bar = m_bar;
        QMetaObject::invokeMethod(
            bar, [bar, value] { if (bar) bar->setValue(value); }, Qt::QueuedConnection);
    }

private:
    QPointer<QProgressBar> m_bar;
    std::atomic<bool>& m_stop;
    int m_last = -1;
};

// Captions and start values of the six parameter rows for one source, where index k means the same
// row in both arrays. relabel() picks the entry by the combo box's current index, so the order of
// kSourceRows, of the combo box items and of UpperSource must agree.
struct SourceRows {
    const char* captions[6];
    const char* defaults[6];
};

// Captions and start values of the parameter rows of each upper source (empty: row unused).
// The Morse curve is an excited state: longer bond, weaker, than the main window's default.
const SourceRows kSourceRows[] = {
    {{"Re (A)", "beta (1/A)", "De (cm-1)", "", "", ""}, {"1.35", "1.9", "35000", "", "", ""}},
    {{"C2 (cm-1/A^2)", "C4 (cm-1/A^4)", "C6", "C8", "C10", "C12"}, {"-4000", "2500", "0", "0", "0", "0"}},
    {{"x1 (A)", "x2 (A)", "", "", "", ""}, {"1.0", "1.6", "", "", "", ""}},
    {{"", "", "", "", "", ""}, {"", "", "", "", "", ""}},
};

// Shorthand for UTF-8 text from the engine and text code.
QString qs(const std::string& s) { return QString::fromStdString(s); }

// A NaN or infinite value gives an empty cell, which is how a band without a usable value appears
// blank in the tables.
QString cellText(double value, char format, int precision)
{
    return std::isfinite(value) ? QString::number(value, format, precision) : QString();
}

// Builds a read-only table with right-aligned column captions. Tab key navigation is off so that
// Tab moves on to the next control instead of stepping through the cells.
QTableWidget* makeTable(QWidget* parent, const char* name, const QString& accessible)
{
    auto* t = new QTableWidget(parent);
    t->setObjectName(QLatin1String(name));
    t->setAccessibleName(accessible);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setTabKeyNavigation(false);
    t->horizontalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return t;
}

// A table of an analysis turned for the window: rows v'' (lower), columns v' (upper).
void fillTable(QTableWidget* table, const BandTable& t, char format, int precision)
{
    // The analysis indexes its tables as (v', v''), so its rows become columns here: a table of 3
    // upper by 10 lower levels is shown with 10 rows and 3 columns. clear() deletes the old cells
    // and captions first.
    table->clear();
    table->setRowCount(t.cols);
    table->setColumnCount(t.rows);
    QStringList columns, rows;
    for (int vu = 0; vu < t.rows; ++vu)
        columns << QStringLiteral("v'=%1").arg(vu);
    for (int vl = 0; vl < t.cols; ++vl)
        rows << QStringLiteral("v''=%1").arg(vl);
    // The captions are set after the row and column counts, because Qt labels only rows and
    // columns that exist already.
    table->setHorizontalHeaderLabels(columns);
    table->setVerticalHeaderLabels(rows);
    for (int vl = 0; vl < t.cols; ++vl)
        for (int vu = 0; vu < t.rows; ++vu) {
            // The table takes ownership of the item in setItem(), so nothing here deletes it.
            auto* item = new QTableWidgetItem(cellText(t(vu, vl), format, precision));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(vl, vu, item);
        }
    table->resizeColumnsToContents();
}

// The spectrum's canvas: paints the window's last analysis.
class SpectrumCanvas : public QWidget {
public:
    // The canvas holds references to the window's analysis and kind, not copies. showAnalysis()
    // therefore only has to replace them and call update() to have the new spectrum painted.
    SpectrumCanvas(const std::optional<FranckCondon>& fc, const SpectrumKind& kind, QWidget* parent)
        : QWidget(parent), m_fc(fc), m_kind(kind)
    {
        setObjectName(QStringLiteral("SpectrumPlot"));
        setAccessibleName(QStringLiteral("Spectrum"));
        setMinimumSize(360, 220);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Before the first analysis there is nothing to draw, and the canvas is plain white like
        // the background of the plot.
        if (m_fc)
            drawSpectrumPlot(painter, QRectF(rect()), *m_fc, m_kind);
        else
            painter.fillRect(rect(), Qt::white);
    }

private:
    const std::optional<FranckCondon>& m_fc;
    const SpectrumKind& m_kind;
};

/// Columns per logical pixel the plot is thinned to (a PNG is written at twice the pixels).
constexpr double kColumnsPerPixel = 2;

/// The profile cut to lo..hi (ends interpolated at the edges) and thinned to the first, lowest,
/// highest and last point of each column of the frame, in the order of x.
void thinnedProfile(const plotting::FrameMap& map, const std::vector<double>& x, const std::vector<double>& y,
                    double scale, std::vector<double>& xs, std::vector<std::optional<double>>& ys)
{
    const double lo = map.xLo, hi = map.xHi;
    // Numbers the columns from the frame's left edge. With two columns per pixel, a point 10.6
    // pixels into the frame falls in column 21.
    const auto columnOf = [&](double v) {
        return static_cast<long>(std::floor((map.px(v) - map.frame.left()) * kColumnsPerPixel));
    };
    // The column being gathered, with its four points kept as indices into x and y. An index of -1
    // means that no column is open, and flush() then does nothing.
    struct Column {
        long index = -1;
        std::size_t first = 0, lowest = 0, highest = 0, last = 0;
    } c;
    std::vector<std::pair<double, double>> points;
    const auto at = [&](std::size_t i) { return std::pair<double, double>(x[i], y[i] / scale); };
    // Writes out the open column. Sorting the indices restores the order of x, and duplicates then
    // stand side by side and are skipped: first 10, lowest 14, highest 12 and last 14 give the
    // points 10, 12 and 14.
    const auto flush = [&] {
        if (c.index < 0)
            return;
        std::size_t keep[4] = {c.first, c.lowest, c.highest, c.last};
        std::sort(std::begin(keep), std::end(keep));
        for (int k = 0; k < 4; ++k)
            if (k == 0 || keep[k] != keep[k - 1])
                points.push_back(at(keep[k]));
    };
    // Needs i of at least 1. Both callers have x[i - 1] and x[i] on different sides of v or
    // touching it, so the divisor is not zero. With x from 100 to 110, y from 2 to 4 and v = 105,
    // t is 0.5 and the height is 3 before scaling.
    const auto edge = [&](std::size_t i, double v) {
        // The profile where it crosses x = v, between points i - 1 and i.
        const double t = (v - x[i - 1]) / (x[i] - x[i - 1]);
        points.emplace_back(v, (y[i - 1] + t * (y[i] - y[i - 1])) / scale);
    };
    // Relies on x ascending: points below lo are passed over, and the first one above hi ends the
    // loop.
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i] < lo)
            continue;
        if (x[i] > hi) {
            // The open column is written before the edge point so that the output stays in the
            // order of x. Resetting the index keeps the flush after the loop from writing the same
            // column twice.
            flush();
            c.index = -1;
            if (i > 0 && x[i - 1] <= hi)
                edge(i, hi);
            break;
        }
        // Applies to the first point inside the axis only, before any column is open. A profile
        // that starts inside the axis has no earlier point to interpolate from and gets no edge
        // point.
        if (points.empty() && c.index < 0 && i > 0 && x[i - 1] < lo)
            edge(i, lo);
        const long column = columnOf(x[i]);
        // A point in a new column closes the previous one and starts out as first, lowest, highest
        // and last of its own. Later points of that column can replace the last three.
        if (column != c.index) {
            flush();
            c = {column, i, i, i, i};
            continue;
        }
        c.last = i;
        if (y[i] < y[c.lowest])
            c.lowest = i;
        if (y[i] > y[c.highest])
            c.highest = i;
    }
    // Writes the last column when the profile ends inside the axis; after the break above there is
    // no open column left.
    flush();
    xs.clear();
    ys.clear();
    for (const auto& [px, py] : points) {
        xs.push_back(px);
        // Heights are held to the axis range, so the curve does not leave the frame vertically.
        // The optional type is what drawCurve() is given; here each entry holds a value.
        ys.emplace_back(std::clamp(py, map.yLo, map.yHi));
    }
}

} // namespace

// ---- The plot ------------------------------------------------------------------------------

void drawSpectrumPlot(QPainter& painter, const QRectF& area, const FranckCondon& fc, SpectrumKind kind)
{
    // The caller's painter is changed below (hints, pens, clipping), so its state is saved here
    // and must be restored on both ways out, the early return for a tiny area included.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(area, Qt::white);

    // The sticks of non-zero intensity, and the profile when there is one.
    std::vector<std::pair<double, double>> sticks;
    // The same index k names the same band in the intensity and wavenumber tables. As only
    // positive intensities are kept, strongest is above zero whenever there is a stick.
    double strongest = 0;
    for (std::size_t k = 0; k < fc.stickIntensity.values.size(); ++k)
        if (fc.stickIntensity.values[k] > 0) {
            sticks.emplace_back(fc.wavenumber.values[k], fc.stickIntensity.values[k]);
            strongest = std::max(strongest, fc.stickIntensity.values[k]);
        }
    // A spectrum with as many points as there are sticks is not treated as a broadened profile,
    // and then the sticks are drawn alone.
    const bool profile = !fc.spectrum.wavenumber.empty() && fc.spectrum.wavenumber.size() != sticks.size();
    double peak = 0;
    for (const double v : fc.spectrum.intensity)
        peak = std::max(peak, v);

    // The axis spans the bands that show (a thousandth of the strongest or more), not the far
    // weak ones of high levels, with room for the lines' width (thirty profile steps, three
    // widths) beside the outermost.
    double lo = 0, hi = 1;
    // Until a band has been seen, lo and hi are only placeholders, so the first one sets both and
    // later ones widen the range. Without sticks the axis stays at 0 to 1, which still has a width
    // to divide by.
    bool any = false;
    for (const auto& [nu, intensity] : sticks)
        if (intensity >= 1e-3 * strongest) {
            lo = any ? std::min(lo, nu) : nu;
            hi = any ? std::max(hi, nu) : nu;
            any = true;
        }
    if (any) {
        // The step is read from the first two points, hence the test for more than one. A step of
        // 2 cm-1 adds 60 cm-1 on either side, before padded() adjusts the ends.
        const double width = profile && fc.spectrum.wavenumber.size() > 1
                                 ? 30 * (fc.spectrum.wavenumber[1] - fc.spectrum.wavenumber[0])
                                 : 0;
        std::tie(lo, hi) = plotting::padded(lo - width, hi + width);
    }
    // The frame stays empty for now because its left margin depends on the width of the tick
    // labels. The vertical axis ends at 1.08, leaving a little room above the strongest stick and
    // the profile's peak, both at 1.
    plotting::FrameMap map{QRectF(), lo, hi, 0, 1.08};

    const QFontMetricsF fm(painter.font());
    const double line = fm.height();
    const std::vector<AxisTick> yTicks = axisTicks(0, 1, 5);
    const double labelWidth = plotting::widest(yTicks, fm);
    // Margins follow the font. With a line of 15 and labels 20 wide, the frame starts 49 from the
    // left and 12 from the top, and leaves 16 on the right and 39 at the bottom for the tick
    // labels and the axis title.
    map.frame = QRectF(area.left() + labelWidth + line + 14, area.top() + line * 0.8,
                       area.width() - labelWidth - line - 30, area.height() - line * 3.4);
    const QRectF& frame = map.frame;
    // In an area too small for a usable frame only the white background is left.
    if (frame.width() < 20 || frame.height() < 20) {
        painter.restore();
        return;
    }
    // The callback measures a candidate set of ticks by its widest label plus a gap of 12, so that
    // fittingTicks() can weigh the labels against the frame's width.
    const std::vector<AxisTick> xTicks = plotting::fittingTicks(
        lo, hi, frame.width(), 70, [&fm](const std::vector<AxisTick>& t) { return plotting::widest(t, fm) + 12; });
    plotting::drawGridTicks(painter, map, xTicks, yTicks, QPen(QColor(225, 225, 225), 1), QPen(Qt::black, 1), 4);
    const QString xTitle = QStringLiteral("Wavenumber (cm-1)");
    painter.drawText(QPointF(frame.center().x() - fm.horizontalAdvance(xTitle) / 2, frame.bottom() + 6 + line + fm.ascent()),
                     xTitle);
    const QString yTitle = QStringLiteral("Relative intensity");
    const double titleLength = fm.horizontalAdvance(yTitle);
    plotting::drawTurnedTitle(painter, QPointF(area.left() + line / 2, frame.center().y()),
                              QRectF(-titleLength / 2 - 1, -line / 2, titleLength + 2, line), yTitle);

    // Clipping keeps wide pens and curve ends inside the frame. It is lifted again before the kind
    // is written.
    painter.setClipRect(frame);
    // Sticks in blue, each as high as its share of the strongest: those inside the axis, the
    // strongest of each column.
    std::map<long, std::pair<double, double>> columns;
    for (const auto& [nu, intensity] : sticks) {
        if (nu < lo || nu > hi)
            continue;
        // Uses the same half-pixel columns as thinnedProfile(). try_emplace() leaves an existing
        // entry alone, so a later stick replaces it only when stronger: 0.2 and then 0.7 in one
        // column leave 0.7 at its own wavenumber.
        const long column = static_cast<long>(std::floor((map.px(nu) - frame.left()) * kColumnsPerPixel));
        auto [it, added] = columns.try_emplace(column, nu, intensity);
        if (!added && intensity > it->second.second)
            it->second = {nu, intensity};
    }
    // Dividing by strongest below cannot be a division by zero, since a column exists only if some
    // stick has a positive intensity.
    painter.setPen(QPen(QColor(0, 70, 200), 1.2));
    for (const auto& [column, stick] : columns)
        painter.drawLine(QPointF(map.px(stick.first), map.py(0)),
                         QPointF(map.px(stick.first), map.py(std::min(stick.second / strongest, map.yHi))));
    // The profile in red over them.
    if (profile && peak > 0) {
        // The profile is scaled by its own peak, the sticks by the strongest stick. Both reach 1,
        // so their heights can be compared within each set but not between the two.
        std::vector<double> x;
        std::vector<std::optional<double>> y;
        thinnedProfile(map, fc.spectrum.wavenumber, fc.spectrum.intensity, peak, x, y);
        plotting::drawCurve(painter, map, x, y, QPen(QColor(200, 30, 30), 1.6));
    }
    painter.setClipping(false);
    painter.setPen(QPen(Qt::black, 1));
    const QString kindText = kind == SpectrumKind::Absorption ? QStringLiteral("Absorption") : QStringLiteral("Emission");
    painter.drawText(QPointF(frame.left() + 8, frame.top() + 4 + fm.ascent()), kindText);
    painter.restore();
}

// ---- The window ----------------------------------------------------------------------------

FranckCondonWindow::FranckCondonWindow(Services& services, std::function<std::shared_ptr<const Result>()> lowerRun,
                                       QWidget* parent)
    : QWidget(parent, Qt::Window), m_services(services), m_lowerRun(std::move(lowerRun))
{
    setObjectName(QStringLiteral("FranckCondon"));
    setWindowTitle(QStringLiteral("Quorin Franck-Condon"));
    auto* layout = new QVBoxLayout(this);
    m_lowerLabel = new QLabel(this);
    m_lowerLabel->setObjectName(QStringLiteral("LowerState"));
    m_lowerLabel->setWordWrap(true);
    layout->addWidget(m_lowerLabel);
    // Has to run before the connections below, which use the source box, the point file button and
    // the level fields it creates.
    buildUpperGroup(layout);

    auto* bar = new QHBoxLayout;
    m_compute = new QPushButton(QStringLiteral("Compute"), this);
    m_compute->setObjectName(QStringLiteral("FcCompute"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("FcProgress"));
    // The range matches the thousandths sent by UpperObserver, and onDone() sets 1000 for a full
    // bar.
    m_progress->setRange(0, 1000);
    m_progress->setAccessibleName(QStringLiteral("Upper state progress"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("FcCancel"));
    m_cancel->setEnabled(false);
    bar->addWidget(m_compute);
    bar->addWidget(m_progress, 1);
    bar->addWidget(m_cancel);
    layout->addLayout(bar);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("FcStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    // Likewise creates controls that are connected below: the kind, the line shape, the
    // temperature and the width.
    buildResultTabs(layout);

    auto* buttons = new QHBoxLayout;
    m_copy = new QPushButton(QStringLiteral("Copy"), this);
    m_copy->setObjectName(QStringLiteral("FcCopy"));
    m_save = new QPushButton(QStringLiteral("Save..."), this);
    m_save->setObjectName(QStringLiteral("FcSave"));
    m_export = new QPushButton(QStringLiteral("Export..."), this);
    m_export->setObjectName(QStringLiteral("FcExport"));
    for (QPushButton* b : {m_copy, m_save, m_export}) {
        // There is nothing to copy or write yet; showAnalysis() enables these buttons with the
        // first result and nothing disables them afterwards.
        b->setEnabled(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);

    // Wraps a handler so that it runs through guarded() with the window's services. The body is
    // held by value because the connection outlives this constructor.
    const auto slot = [this](std::function<void()> body) {
        return [this, body] { guarded(m_services, body); };
    };
    connect(m_compute, &QPushButton::clicked, this, slot([this] { compute(); }));
    connect(m_cancel, &QPushButton::clicked, this, slot([this] { cancel(); }));
    connect(m_copy, &QPushButton::clicked, this, slot([this] { copy(); }));
    connect(m_save, &QPushButton::clicked, this, slot([this] { askAndSave(false); }));
    connect(m_export, &QPushButton::clicked, this, slot([this] { askAndSave(true); }));
    connect(m_pointFile, &QPushButton::clicked, this, slot([this] { choosePointFile(); }));
    // Choosing another source only refills the parameter rows. The new upper state is solved when
    // Compute is pressed.
    connect(m_source, &QComboBox::currentIndexChanged, this, slot([this] { relabel(); }));
    for (QComboBox* c : {m_kind, m_shape})
        connect(c, &QComboBox::currentIndexChanged, this, slot([this] { reanalyse(); }));
    // editingFinished comes on Enter or when the field loses focus, not at each keystroke, so a
    // half-typed number is not refused. Te and the transition moment are not connected: an edit
    // there counts from the next Compute, or the next analysis started by one of these settings.
    for (QLineEdit* e : {m_temperature, m_fwhm, m_vmaxLower, m_vmaxUpper})
        connect(e, &QLineEdit::editingFinished, this, slot([this] { reanalyse(); }));
    connect(m_unbound, &QCheckBox::toggled, this, slot([this] { reanalyse(); }));
    // The combo box took its first index before it was connected, so the rows must be filled once
    // by hand.
    relabel();
    resize(980, 760);
}

FranckCondonWindow::~FranckCondonWindow()
{
    // The worker uses the window's atomic flags, and destroying a std::thread that is still
    // joinable ends the program. It is therefore stopped and joined before the members go.
    stopWorker();
}

void FranckCondonWindow::buildUpperGroup(QVBoxLayout* layout)
{
    auto* group = new QGroupBox(QStringLiteral("Upper state (solved on the lower state's grid with its mass)"), this);
    group->setObjectName(QStringLiteral("UpperState"));
    auto* grid = new QGridLayout(group);
    auto* sourceLabel = new QLabel(QStringLiteral("Source"), group);
    m_source = new QComboBox(group);
    m_source->setObjectName(QStringLiteral("UpperSource"));
    // The position of an item is cast to UpperSource and also indexes kSourceRows, so items cannot
    // be reordered or inserted here alone.
    m_source->addItems({QStringLiteral("Morse"), QStringLiteral("Double Well"), QStringLiteral("Square Well"),
                        QStringLiteral("Point File")});
    sourceLabel->setBuddy(m_source);
    grid->addWidget(sourceLabel, 0, 0);
    grid->addWidget(m_source, 0, 1);
    m_pointFile = new QPushButton(QStringLiteral("Point File..."), group);
    m_pointFile->setObjectName(QStringLiteral("UpperPointFile"));
    grid->addWidget(m_pointFile, 0, 2);
    m_pointSummary = new QLabel(QStringLiteral("No point file read."), group);
    m_pointSummary->setObjectName(QStringLiteral("UpperPointSummary"));
    m_pointSummary->setWordWrap(true);
    grid->addWidget(m_pointSummary, 0, 3, 1, 3);
    for (int k = 0; k < 6; ++k) {
        m_paramLabel[k] = new QLabel(group);
        m_param[k] = new QLineEdit(group);
        m_param[k]->setObjectName(QStringLiteral("UpperParam%1").arg(k + 1));
        m_paramLabel[k]->setBuddy(m_param[k]);
        grid->addWidget(m_paramLabel[k], 1 + k / 3, 2 * (k % 3));
        grid->addWidget(m_param[k], 1 + k / 3, 2 * (k % 3) + 1);
    }
    m_Te = new QLineEdit(group);
    m_Te->setObjectName(QStringLiteral("UpperTe"));
    // An empty field leaves Te unset in the options, and the placeholder tells the user what is
    // used then.
    m_Te->setPlaceholderText(QStringLiteral("from the minima"));
    m_Te->setAccessibleName(QStringLiteral("Te"));
    auto* teLabel = new QLabel(QStringLiteral("Te (cm-1)"), group);
    teLabel->setBuddy(m_Te);
    grid->addWidget(teLabel, 3, 0);
    grid->addWidget(m_Te, 3, 1);
    m_mu = new QLineEdit(QStringLiteral("1"), group);
    m_mu->setObjectName(QStringLiteral("TransitionMoment"));
    m_mu->setAccessibleName(QStringLiteral("Transition moment"));
    m_mu->setToolTip(QStringLiteral("A number, or coefficients c0, c1, ... of mu = c0 + c1 (x - x0) + ..."));
    auto* muLabel = new QLabel(QStringLiteral("Transition moment"), group);
    muLabel->setBuddy(m_mu);
    grid->addWidget(muLabel, 3, 2);
    grid->addWidget(m_mu, 3, 3);
    auto* muRow = new QHBoxLayout;
    m_muUnit = new QComboBox(group);
    m_muUnit->setObjectName(QStringLiteral("TransitionMomentUnit"));
    // analysisOptions() takes index 1 as atomic units and anything else as debye, so the order
    // matters.
    m_muUnit->addItems({QStringLiteral("debye"), QStringLiteral("au")});
    m_muX0 = new QLineEdit(QStringLiteral("0"), group);
    m_muX0->setObjectName(QStringLiteral("TransitionMomentX0"));
    m_muX0->setAccessibleName(QStringLiteral("x0"));
    auto* x0Label = new QLabel(QStringLiteral("x0 (A)"), group);
    x0Label->setBuddy(m_muX0);
    muRow->addWidget(m_muUnit);
    muRow->addWidget(x0Label);
    muRow->addWidget(m_muX0);
    grid->addLayout(muRow, 3, 4, 1, 2);
    // The levels shown: the bound ones of each state by default, up to a highest v'' and v'.
    const auto levelField = [&](const char* name, const QString& caption, int column) {
        auto* field = new QLineEdit(group);
        field->setObjectName(QLatin1String(name));
        field->setPlaceholderText(QStringLiteral("last bound"));
        field->setAccessibleName(caption);
        field->setToolTip(QStringLiteral("The highest level shown; empty: every level used"));
        auto* label = new QLabel(caption, group);
        label->setBuddy(field);
        grid->addWidget(label, 4, column);
        grid->addWidget(field, 4, column + 1);
        return field;
    };
    m_vmaxLower = levelField("HighestLowerLevel", QStringLiteral("Highest v''"), 0);
    m_vmaxUpper = levelField("HighestUpperLevel", QStringLiteral("Highest v'"), 2);
    m_unbound = new QCheckBox(QStringLiteral("Unbound levels too"), group);
    m_unbound->setObjectName(QStringLiteral("UnboundLevels"));
    m_unbound->setToolTip(QStringLiteral("Use every level of each run, also those at or above the potential at an "
                                         "end of the grid (the grid's box states)"));
    grid->addWidget(m_unbound, 4, 4, 1, 2);
    layout->addWidget(group);
}

void FranckCondonWindow::buildResultTabs(QVBoxLayout* layout)
{
    // The order in which the tabs are added matters: save() and askAndSave() recognise the
    // spectrum tab by its index, 2.
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("FcTabs"));
    m_fcfTable = makeTable(m_tabs, "FcfTable", QStringLiteral("Franck-Condon factors"));
    m_tabs->addTab(m_fcfTable, QStringLiteral("Franck-Condon factors"));

    auto* bands = new QWidget(m_tabs);
    auto* bandsLayout = new QVBoxLayout(bands);
    m_centroidTable = makeTable(bands, "CentroidTable", QStringLiteral("r-centroids"));
    m_wavenumberTable = makeTable(bands, "WavenumberTable", QStringLiteral("Band wavenumbers"));
    bandsLayout->addWidget(new QLabel(QStringLiteral("r-centroids (A), blank where the overlap is below 1e-3 of the "
                                                     "largest of its v' or the value lies off the grid"),
                                      bands));
    bandsLayout->addWidget(m_centroidTable, 1);
    bandsLayout->addWidget(new QLabel(QStringLiteral("Band wavenumbers (cm-1)"), bands));
    bandsLayout->addWidget(m_wavenumberTable, 1);
    m_tabs->addTab(bands, QStringLiteral("r-centroids and wavenumbers"));

    auto* spectrum = new QWidget(m_tabs);
    auto* spectrumLayout = new QVBoxLayout(spectrum);
    auto* controls = new QHBoxLayout;
    m_kind = new QComboBox(spectrum);
    m_kind->setObjectName(QStringLiteral("SpectrumKind"));
    // spectrumKind() reads index 1 as emission, and analysisOptions() reads index 1 of the shape
    // box as Lorentzian.
    m_kind->addItems({QStringLiteral("Absorption"), QStringLiteral("Emission")});
    m_temperature = new QLineEdit(QStringLiteral("298.15"), spectrum);
    m_temperature->setObjectName(QStringLiteral("SpectrumT"));
    m_temperature->setAccessibleName(QStringLiteral("T"));
    m_fwhm = new QLineEdit(QStringLiteral("20"), spectrum);
    m_fwhm->setObjectName(QStringLiteral("SpectrumFwhm"));
    m_fwhm->setAccessibleName(QStringLiteral("FWHM"));
    m_shape = new QComboBox(spectrum);
    m_shape->setObjectName(QStringLiteral("SpectrumShape"));
    m_shape->addItems({QStringLiteral("Gaussian"), QStringLiteral("Lorentzian")});
    controls->addWidget(m_kind);
    controls->addWidget(new QLabel(QStringLiteral("T (K)"), spectrum));
    controls->addWidget(m_temperature);
    controls->addWidget(new QLabel(QStringLiteral("FWHM (cm-1)"), spectrum));
    controls->addWidget(m_fwhm);
    controls->addWidget(m_shape);
    controls->addStretch(1);
    spectrumLayout->addLayout(controls);
    m_plot = new SpectrumCanvas(m_fc, m_shownKind, spectrum);
    spectrumLayout->addWidget(m_plot, 1);
    m_tabs->addTab(spectrum, QStringLiteral("Spectrum"));
    layout->addWidget(m_tabs, 1);
}

// Shows the rows of the chosen source and fills in its start values. Values typed for the previous
// source are overwritten and do not come back when it is chosen again.
void FranckCondonWindow::relabel()
{
    const auto source = static_cast<std::size_t>(m_source->currentIndex());
    const SourceRows& rows = kSourceRows[source];
    for (int k = 0; k < 6; ++k) {
        // An empty caption marks an unused row. Besides hiding it, the row is disabled, and
        // upperPotential() relies on that flag to know which fields to read.
        const bool used = rows.captions[k][0] != '\0';
        m_paramLabel[k]->setText(QString::fromLatin1(rows.captions[k]));
        m_param[k]->setAccessibleName(QString::fromLatin1(rows.captions[k]));
        m_param[k]->setText(QString::fromLatin1(rows.defaults[k]));
        m_param[k]->setEnabled(used);
        m_param[k]->setVisible(used);
        m_paramLabel[k]->setVisible(used);
    }
    m_pointFile->setEnabled(source == static_cast<std::size_t>(UpperSource::PointFile));
}

SpectrumKind FranckCondonWindow::spectrumKind() const
{
    return m_kind->currentIndex() == 1 ? SpectrumKind::Emission : SpectrumKind::Absorption;
}

// Stores the list and makes it the chosen source; if the source changes, relabel() runs through
// the signal and hides the parameter rows. Nothing is solved until compute().
void FranckCondonWindow::usePointList(const PointList& list, const QString& fileName)
{
    m_points = list;
    m_source->setCurrentIndex(static_cast<int>(UpperSource::PointFile));
    m_pointSummary->setText(QFileInfo(fileName).fileName() + QStringLiteral(": ") +
                            qs(importSummary(list, LengthUnit::Angstrom)));
}

void FranckCondonWindow::choosePointFile()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Upper State Point File"), m_folder,
                                                      QStringLiteral("Potential files (*.txt *.dat *.csv);;All files (*)"));
    if (path.isEmpty())
        return;
    // The folder is remembered even if the import is given up later, and the save and export
    // dialogs start there too.
    m_folder = QFileInfo(path).absolutePath();
    std::string error;
    std::optional<ColumnTable> table = readColumnFile(QDir::toNativeSeparators(path).toStdString(), error);
    if (!table) {
        m_services.message(kFranckCondonTitle, error);
        return;
    }
    // The units are guessed from the table's last header, with angstrom and cm-1 where the header
    // gives no hint. The guess has to be made before the table is moved into the dialog, which
    // lets the user correct it.
    ImportOptions initial;
    const UnitGuess guess = guessUnits(table->lastHeader);
    initial.xUnit = guess.x.value_or(LengthUnit::Angstrom);
    initial.vUnit = guess.v.value_or(EnergyUnit::Wavenumber);
    ImportDialog dialog(std::move(*table), path, initial, this);
    // Leaving the dialog without accepted points keeps the previous point list and source.
    if (dialog.exec() != QDialog::Accepted || !dialog.points())
        return;
    usePointList(*dialog.points(), path);
}

// Puts the sentence in the status line and also sends it as a message. Functions that return an
// empty optional after calling this have already told the user why, so their callers just return.
void FranckCondonWindow::refuse(const std::string& sentence)
{
    m_status->setText(qs(sentence));
    m_services.message(kFranckCondonTitle, sentence);
}

// Builds the upper potential from the chosen source, or returns nothing after refuse() has named
// the problem.
std::optional<Potential> FranckCondonWindow::upperPotential()
{
    const auto source = static_cast<UpperSource>(m_source->currentIndex());
    if (source == UpperSource::PointFile) {
        if (!m_points) {
            refuse("Read a point file for the upper state first (Point File...).");
            return std::nullopt;
        }
        return toCurve(*m_points);
    }
    // Rows the source does not use are disabled and stay 0. The others must hold finite numbers.
    double v[6] = {};
    for (int k = 0; k < 6; ++k) {
        if (!m_param[k]->isEnabled())
            continue;
        const std::optional<double> number = strictNumber(m_param[k]->text().toStdString());
        if (!number || !std::isfinite(*number)) {
            refuse(m_paramLabel[k]->text().toStdString() + ": '" + m_param[k]->text().toStdString() +
                   "' is not a number.");
            return std::nullopt;
        }
        v[k] = *number;
    }
    // The values are taken in the order of the captions in kSourceRows, so for Morse v[0] is Re,
    // v[1] beta and v[2] De. The two lists must change together. The point file case has returned
    // above and is listed only to complete the switch.
    switch (source) {
    case UpperSource::Morse:
        return Morse{v[0], v[1], v[2]};
    case UpperSource::DoubleWell:
        return DoubleWell{{v[0], v[1], v[2], v[3], v[4], v[5]}};
    case UpperSource::SquareWell:
        return SquareWell{v[0], v[1]};
    case UpperSource::PointFile:
        break;
    }
    return std::nullopt;
}

// Reads the settings of the analysis, but not the potential, so compute() and reanalyse() can
// share it. Returns nothing once a field has been refused.
std::optional<FranckCondonOptions> FranckCondonWindow::analysisOptions()
{
    FranckCondonOptions o;
    const auto number = [this](QLineEdit* field, const char* name) -> std::optional<double> {
        const std::optional<double> v = strictNumber(field->text().toStdString());
        if (!v)
            refuse(std::string(name) + ": '" + field->text().toStdString() + "' is not a number.");
        return v;
    };
    // Only an empty field means that Te is to be worked out; any other text must be a number.
    if (!m_Te->text().trimmed().isEmpty()) {
        o.Te = number(m_Te, "Te");
        if (!o.Te)
            return std::nullopt;
    }
    const std::string mu = m_mu->text().toStdString();
    // Text that is one number as a whole gives a constant moment. Anything else is split at the
    // commas, so 0.5,0.1 gives c0 = 0.5 and c1 = 0.1. x0 is read only in the second case, so a bad
    // x0 does not matter for a constant.
    if (const std::optional<double> c = strictNumber(mu)) {
        o.dipole.function = DipoleConstant{*c};
    } else {
        DipolePolynomial p;
        std::istringstream in(mu);
        for (std::string item; std::getline(in, item, ',');) {
            const std::optional<double> c = strictNumber(item);
            if (!c) {
                refuse("Transition moment: '" + mu + "' must be a number or coefficients c0, c1, ... separated by "
                       "commas.");
                return std::nullopt;
            }
            p.c.push_back(*c);
        }
        const std::optional<double> x0 = number(m_muX0, "x0");
        if (!x0)
            return std::nullopt;
        p.x0 = *x0;
        o.dipole.function = std::move(p);
    }
    o.dipole.unit = m_muUnit->currentIndex() == 1 ? DipoleUnit::AtomicUnits : DipoleUnit::Debye;
    const std::optional<double> t = number(m_temperature, "T");
    const std::optional<double> w = number(m_fwhm, "FWHM");
    if (!t || !w)
        return std::nullopt;
    o.temperature = *t;
    o.fwhm = *w;
    o.spectrum = spectrumKind();
    o.shape = m_shape->currentIndex() == 1 ? LineShape::Lorentzian : LineShape::Gaussian;
    // The levels: bound ones unless asked for all, shown up to the highest v given.
    for (auto [field, into, name] : {std::tuple{m_vmaxLower, &o.vmaxLower, "Highest v''"},
                                     std::tuple{m_vmaxUpper, &o.vmaxUpper, "Highest v'"}}) {
        const std::string text = field->text().trimmed().toStdString();
        if (text.empty())
            continue;
        const std::optional<double> v = strictNumber(text);
        // Refuses fractions such as 12.5, negative numbers and NaN, which is unequal to its own
        // floor. The upper bound of 1e9 keeps the conversion to int in range.
        if (!v || *v < 0 || *v != std::floor(*v) || *v > 1e9) {
            refuse(std::string(name) + ": '" + text + "' must be a whole number of 0 or more, or empty for every "
                   "level used.");
            return std::nullopt;
        }
        *into = static_cast<int>(*v);
    }
    // Applies to both states at once. Unchecked, the level requests keep the defaults of
    // FranckCondonOptions.
    if (m_unbound->isChecked())
        o.levelsLower = o.levelsUpper = LevelRequest{LevelRequest::Kind::All, 0};
    return o;
}

void FranckCondonWindow::describeLowerState()
{
    // The run is fetched at each call, so the label follows the main window's latest run. That may
    // be newer than the lower state of the tables still shown.
    const std::shared_ptr<const Result> lower = m_lowerRun ? m_lowerRun() : nullptr;
    if (!lower) {
        m_lowerLabel->setText(QStringLiteral("Lower state: none yet. Run a problem in the main window; its last run "
                                             "is the lower state."));
        return;
    }
    const Problem& p = lower->problem();
    // Levels count from 0, so 8 bound levels are shown as 0 to 7. arg() fills the lowest place
    // marker left, which is why the calls follow the order %1, then %2 to %4, then %5.
    m_lowerLabel->setText(QStringLiteral("Lower state: the main window's last run, %1 points from %2 to %3 \u00C5, "
                                         "mass %4 amu; its bound levels are v'' = 0 to %5.")
                              .arg(lower->points())
                              .arg(qs(numberText(p.grid.xmin)), qs(numberText(p.grid.xmax)), qs(numberText(p.mass)))
                              .arg(lower->boundCount() - 1));
}

// Asks the worker to stop and waits for it, blocking the window's thread until the observer's flag
// is noticed. The worker only posts queued calls and never waits for the window, so the join
// cannot deadlock. A finished worker must be joined as well, because assigning a new std::thread
// over a joinable one ends the program.
void FranckCondonWindow::stopWorker()
{
    if (m_worker.joinable()) {
        m_stop = true;
        m_worker.join();
    }
}

void FranckCondonWindow::compute()
{
    stopWorker();
    // The shared pointer keeps this run alive for the whole computation, even if the main window
    // replaces its last run meanwhile.
    std::shared_ptr<const Result> lower = m_lowerRun ? m_lowerRun() : nullptr;
    if (!lower) {
        refuse("Run a problem in the main window first: its last run is the lower state.");
        return;
    }
    describeLowerState();
    const Problem& lp = lower->problem();
    const std::optional<Potential> potential = upperPotential();
    if (!potential)
        return;
    const std::optional<FranckCondonOptions> options = analysisOptions();
    if (!options)
        return;
    // Copying the lower problem and changing only the potential gives both states the same grid
    // and mass, so their wavefunctions refer to the same points.
    Problem upper = lp;
    upper.potential = *potential;
    // Marks this as a solve, so reanalyse() leaves it alone while it runs.
    m_reanalysing = false;
    startWorker(lower, upper, nullptr, *options, QStringLiteral("Solving the upper state..."));
}

void FranckCondonWindow::startWorker(std::shared_ptr<const Result> lower, std::optional<Problem> upperProblem,
                                     std::shared_ptr<const Result> upperRun, FranckCondonOptions options,
                                     const QString& status)
{
    // The pair shown stays the pair the spectrum settings analyse again until this one is done.
    m_pendingLower = lower;
    // Reached only with no worker running, as both callers have called stopWorker(). Exactly one
    // of upperProblem and upperRun is given: the first is solved, the second is analysed as it is.
    m_status->setText(status);
    m_progress->setValue(0);
    m_cancel->setEnabled(true);
    m_compute->setEnabled(false);
    // stopWorker() may have left the flag set; without this reset the new computation would be
    // told to stop at once. It must come before the thread starts.
    m_stop = false;
    m_finished = false;
    m_busy = true;
    QPointer<FranckCondonWindow> self(this);
    QPointer<QProgressBar> bar(m_progress);
    // A worker that was joined may still have its outcome waiting in the event queue. The new
    // number makes that outcome stale, so it cannot overwrite the display or end the busy state of
    // this computation.
    const int generation = ++m_generation;
    // The runs, the problem and the options are captured by value, so the worker reads no field or
    // widget. It goes through this only for the two atomic flags.
    m_worker = std::thread([this, self, bar, generation, lower, upperProblem, upperRun, o = std::move(options)] {
        UpperObserver observer(bar, m_stop);
        std::variant<std::shared_ptr<const Result>, RunError, FranckCondonError> outcome = RunError::Cancelled;
        std::shared_ptr<const Result> result = upperRun;
        // Skipped for a new analysis of the pair shown, where result already holds the upper run.
        // If the solve fails, result stays null, the analysis is passed over and the error is the
        // outcome.
        if (upperProblem) {
            SolveOutcome run = solve(*upperProblem, &observer);
            if (const RunError* e = std::get_if<RunError>(&run))
                outcome = *e;
            else
                result = std::make_shared<const Result>(std::move(std::get<Result>(run)));
        }
        FranckCondon fc;
        if (result) {
            // The same observer serves the analysis, so Cancel and the progress bar keep working
            // after the solve.
            FranckCondonOutcome analysed = franckCondon(*lower, *result, o, &observer);
            if (auto* refusal = std::get_if<FranckCondonError>(&analysed))
                outcome = *refusal;
            else {
                fc = std::move(std::get<FranckCondon>(analysed));
                outcome = std::move(result);
            }
        }
        m_finished = true;
        // The window joins this thread before it is destroyed; a replaced computation's
        // outcome is dropped on the window's thread.
        QMetaObject::invokeMethod(
            self,
            [self, generation, outcome = std::move(outcome), fc = std::move(fc)]() mutable {
                // Runs on the window's thread, where m_generation is read and written, so the
                // number needs no lock. The lambda is mutable because the captured outcome and
                // tables are moved out instead of copied.
                if (self && generation == self->m_generation)
                    self->onDone(std::move(outcome), std::move(fc));
            },
            Qt::QueuedConnection);
    });
}

// Only sets the flag and returns at once. The buttons change when the worker's outcome reaches
// onDone().
void FranckCondonWindow::cancel()
{
    m_stop = true;
}

void FranckCondonWindow::onDone(std::variant<std::shared_ptr<const Result>, RunError, FranckCondonError> outcome,
                                FranckCondon fc)
{
    // The worker posts its outcome as its last step, so this join is short. It may have been
    // joined already, when compute() stopped it and then refused a field without starting another.
    if (m_worker.joinable())
        m_worker.join();
    m_busy = false;
    m_reanalysing = false;
    m_cancel->setEnabled(false);
    m_compute->setEnabled(true);
    if (const RunError* e = std::get_if<RunError>(&outcome)) {
        m_progress->setValue(0);
        // A cancelled run is reported in the status line only, while a real failure also goes out
        // as a message.
        if (*e == RunError::Cancelled) {
            m_status->setText(QStringLiteral("Cancelled."));
        } else {
            const MessageText m = runErrorMessage(*e);
            refuse(std::string("The upper state could not be solved: ") + m.text);
        }
    } else if (const auto* refusal = std::get_if<FranckCondonError>(&outcome)) {
        m_progress->setValue(0);
        if (refusal->kind == FranckCondonError::Kind::Cancelled)
            m_status->setText(QStringLiteral("Cancelled."));
        else
            refuse(franckCondonErrorText(*refusal));
    } else {
        m_progress->setValue(1000);
        // The pair is replaced only on success. After a failure or a cancel, the tables, the
        // spectrum and the pair used by reanalyse() remain those of the last good analysis.
        m_lower = m_pendingLower;
        m_upper = std::get<std::shared_ptr<const Result>>(outcome);
        showAnalysis(fc);
    }
    // Emitted after success, failure and cancel alike, so a listener has to check the outcome
    // itself.
    emit finished();
}

void FranckCondonWindow::reanalyse()
{
    // A computation of a new upper state keeps the settings it started with; an analysis of
    // the pair shown gives way to the newer settings.
    if (!m_lower || !m_upper || (m_busy && !m_reanalysing))
        return;
    // The settings are read before the running worker is stopped, so a refused field leaves an
    // analysis in progress untouched.
    const std::optional<FranckCondonOptions> options = analysisOptions();
    if (!options)
        return;
    stopWorker();
    m_reanalysing = true;
    // Passing no problem but the run already solved makes the worker skip the solve, so only the
    // analysis is repeated.
    startWorker(m_lower, std::nullopt, m_upper, *options, QStringLiteral("Analysing the pair again..."));
}

void FranckCondonWindow::showAnalysis(const FranckCondon& fc)
{
    // The canvas refers to this member, so the copy made here is what the update() at the end
    // paints, and also what copying, saving and exporting use.
    m_fc = fc;
    m_shownKind = spectrumKind();
    fillTable(m_fcfTable, fc.fcf, 'g', 4);
    // The strongest band from each lower level v'' in bold.
    for (int vl = 0; vl < fc.fcf.cols; ++vl) {
        // The comparison is strict, so on a tie the lowest v' wins: 0.2, 0.5 and 0.5 mark v' = 1.
        int best = 0;
        for (int vu = 1; vu < fc.fcf.rows; ++vu)
            if (fc.fcf(vu, vl) > fc.fcf(best, vl))
                best = vu;
        // item() returns null when the table has no columns, as with no upper level shown.
        if (QTableWidgetItem* item = m_fcfTable->item(vl, best)) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
    }
    fillTable(m_centroidTable, fc.rCentroid, 'f', 4);
    fillTable(m_wavenumberTable, fc.wavenumber, 'f', 2);
    QString status = QStringLiteral("%1 upper levels v' and %2 lower levels v''; Te = %3 cm-1.")
                         .arg(fc.fcf.rows)
                         .arg(fc.fcf.cols)
                         .arg(QString::number(fc.Te, 'f', 2));
    // The note on unbound levels left out is added only when there is one to give.
    if (const std::string note = unboundLeftOutText(fc); !note.empty())
        status += QStringLiteral(" ") + qs(note);
    m_status->setText(status);
    for (QPushButton* b : {m_copy, m_save, m_export})
        b->setEnabled(true);
    m_plot->update();
}

void FranckCondonWindow::copy()
{
    if (!m_fc)
        return;
    std::string text = franckCondonCsv(*m_fc);
    // Tabs let a spreadsheet split the pasted text into cells. Each comma is replaced, so this
    // holds only while no field of the CSV text contains a comma itself.
    std::replace(text.begin(), text.end(), ',', '\t');
    m_services.setClipboardText(text);
}

bool FranckCondonWindow::save(const QString& path)
{
    if (!m_fc)
        return false;
    // Writes what the current tab shows: the spectrum on tab 2, the band table on either of the
    // others.
    const bool spectrumTab = m_tabs->currentIndex() == 2;
    const std::string csv = spectrumTab ? spectrumCsv(m_fc->spectrum) : franckCondonCsv(*m_fc);
    // QSaveFile writes to a temporary file and puts it in place at commit(). The chain stops at
    // the first failing step, so a short write is not committed and an existing file of that name
    // stays as it was.
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(csv.data(), static_cast<qint64>(csv.size())) == static_cast<qint64>(csv.size()) &&
                         file.commit();
    if (!written)
        m_services.message(kFranckCondonTitle, QDir::toNativeSeparators(path).toStdString() +
                                                   " could not be written: " + file.errorString().toStdString());
    return written;
}

bool FranckCondonWindow::exportPlot(const QString& path)
{
    if (!m_fc)
        return false;
    // A plot without a size, for instance in a window not laid out yet, is exported at 800 by 500.
    const QSize size = m_plot->size().isEmpty() ? QSize(800, 500) : m_plot->size();
    const QString suffix = QFileInfo(path).suffix().toLower();
    QSaveFile file(path);
    QString why;
    // The format follows from the suffix alone and is checked before the file is opened, so an
    // unknown ending writes nothing.
    if (suffix != QLatin1String("png") && suffix != QLatin1String("svg") && suffix != QLatin1String("pdf")) {
        why = QStringLiteral("The name must end in .png, .svg or .pdf.");
    } else if (!file.open(QIODevice::WriteOnly)) {
        why = file.errorString();
    } else {
        bool painted = true;
        if (suffix == QLatin1String("png")) {
            // The image has twice the pixels and a pixel ratio of 2, so the drawing keeps its
            // logical size and only gets finer: a plot of 480 by 300 becomes 960 by 600 pixels.
            QImage image(size * 2, QImage::Format_ARGB32);
            image.setDevicePixelRatio(2);
            image.fill(Qt::white);
            QPainter painter(&image);
            // The margins and ticks are computed from the painter's font, so the plot's own font
            // is needed for the same layout as on screen.
            painter.setFont(m_plot->font());
            drawSpectrumPlot(painter, QRectF(QPointF(0, 0), QSizeF(size)), *m_fc, m_shownKind);
            painter.end();
            painted = image.save(&file, "PNG");
        } else if (suffix == QLatin1String("svg")) {
            QSvgGenerator svg;
            svg.setOutputDevice(&file);
            svg.setSize(size);
            svg.setViewBox(QRect(QPoint(0, 0), size));
            svg.setTitle(QStringLiteral("Quorin spectrum"));
            QPainter painter;
            painted = painter.begin(&svg);
            if (painted) {
                painter.setFont(m_plot->font());
                drawSpectrumPlot(painter, QRectF(QPointF(0, 0), QSizeF(size)), *m_fc, m_shownKind);
                // Ending the painter finishes the drawing, and its result counts as part of the
                // success. It has to happen before the file is committed below.
                painted = painter.end();
            }
        } else {
            QPdfWriter pdf(&file);
            pdf.setCreator(QStringLiteral("Quorin"));
            pdf.setTitle(QStringLiteral("Quorin spectrum"));
            pdf.setResolution(96);
            // At 96 dots per inch one pixel is 0.75 point. A plot 800 wide gets a page of 600
            // points, which is 800 units again at this resolution, so the layout matches the
            // screen. The zero margins below let it fill the page.
            pdf.setPageSize(QPageSize(QSizeF(size.width() * 0.75, size.height() * 0.75), QPageSize::Point, QString(),
                                      QPageSize::ExactMatch));
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter painter;
            painted = painter.begin(&pdf);
            if (painted) {
                painter.setFont(m_plot->font());
                drawSpectrumPlot(painter, QRectF(0, 0, pdf.width(), pdf.height()), *m_fc, m_shownKind);
                painted = painter.end();
            }
        }
        if (!painted) {
            // Discards the partial drawing, so an existing file of that name is kept.
            file.cancelWriting();
            why = QStringLiteral("The drawing could not be written in that format.");
        } else if (!file.commit()) {
            why = file.errorString();
        }
    }
    // An empty reason means success; each failing branch above has set one.
    if (why.isEmpty())
        return true;
    m_services.message(kFranckCondonTitle, QDir::toNativeSeparators(path).toStdString() + " could not be written: " +
                                               why.toStdString());
    return false;
}

void FranckCondonWindow::askAndSave(bool exporting)
{
    QString path;
    // When this function is set, it supplies the name in place of the file dialogs. An empty name
    // counts as cancelled either way.
    if (m_askFileName) {
        path = m_askFileName(exporting);
    } else if (exporting) {
        path = QFileDialog::getSaveFileName(this, QStringLiteral("Export Spectrum"),
                                            QDir(m_folder).filePath(QStringLiteral("spectrum.png")),
                                            QStringLiteral("PNG image (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)"));
    } else {
        const QString name = m_tabs->currentIndex() == 2 ? QStringLiteral("spectrum.csv") : QStringLiteral("bands.csv");
        path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Franck-Condon Table"),
                                            QDir(m_folder).filePath(name),
                                            QStringLiteral("CSV files (*.csv);;All files (*)"));
    }
    if (path.isEmpty())
        return;
    // A name without a suffix gets the default one, so plot becomes plot.png on export.
    // exportPlot() needs this, as it refuses a name without a known ending.
    if (QFileInfo(path).suffix().isEmpty())
        path += exporting ? QStringLiteral(".png") : QStringLiteral(".csv");
    m_folder = QFileInfo(path).absolutePath();
    if (exporting)
        exportPlot(path);
    else
        save(path);
}

void FranckCondonWindow::closeEvent(QCloseEvent* event)
{
    // Closing only asks the worker to stop and does not wait for it, so the window disappears at
    // once. The outcome is still delivered to onDone() later.
    cancel();
    QWidget::closeEvent(event);
}

// ---- The menu entry ------------------------------------------------------------------------

FranckCondonTool::FranckCondonTool(QMenu* tools, Services& services,
                                   std::function<std::shared_ptr<const Result>()> lowerRun, QWidget* parent)
    : QObject(parent), m_services(services), m_lowerRun(std::move(lowerRun)), m_parent(parent)
{
    setObjectName(QStringLiteral("FranckCondonTool"));
    QAction* action = tools->addAction(QStringLiteral("Franck-Condon..."));
    action->setObjectName(QStringLiteral("MenuFranckCondon"));
    // The tool is the context of the connection, so the menu entry no longer calls it once the
    // tool is destroyed.
    connect(action, &QAction::triggered, this, [this] { guarded(m_services, [this] { open(); }); });
}

void FranckCondonTool::open()
{
    // The window is created at the first use and then kept, so its fields and last analysis are
    // still there when it is opened again.
    if (!m_window)
        m_window = new FranckCondonWindow(m_services, m_lowerRun, m_parent);
    // Refreshed at each opening, because the main window may have made another run since.
    m_window->describeLowerState();
    m_window->show();
    // A window that is already open may lie behind others, and show() alone would not bring it
    // forward.
    m_window->raise();
    m_window->activateWindow();
}

} // namespace quorin
