/*
 * Turns a scan of a bond rotation into a rotor model and starts a run with it. The menu action
 * leads from openScan to openScanFile, which reads the scan and shows the dialog, and then to
 * useRotor, which fills the main window's fields. In the dialog a changed choice goes through
 * reanalyse, which collects the options, runs analyseRotor and shows either the result or the
 * refusal. The atom table is both input and output of that step, so m_filling mutes its signals
 * while code writes to it.
 */
#include "gui/torsion_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "engine/isotopes.h"
#include "gui/core/guarded.h"
#include "gui/file_actions.h"
#include "text/number_text.h"
#include "text/point_list.h"
#include "text/problem_entries.h"

namespace quorin {

namespace {

// Degrees in one radian, about 57.3: multiplying turns radians into degrees, dividing does the
// reverse.
constexpr double kRadian = 180 / 3.141592653589793;
const char* const kOpenScanTitle = "Open Scan";
const QString kScanFilters = QStringLiteral(
    "Scans (*.out *.log *.dat *.xyz *.allxyz *.txt *.csv);;Gaussian or ORCA output (*.out *.log);;"
    "ORCA relaxscanact (*.relaxscanact.dat);;XYZ (*.xyz);;All files (*)");

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The first isotope with this atomic number gives the symbol; a number absent from the table shows
// as X.
std::string symbolOf(int z)
{
    for (const Isotope& iso : isotopeTable())
        if (iso.z == z)
            return std::string(iso.symbol);
    return "X";
}

// Brings an angle into one turn starting at 0. fmod keeps the sign, so negative remainders are
// shifted: -30 gives 330, 370 gives 10 and 360 gives 0.
double wrap360(double a)
{
    double t = std::fmod(a, 360.0);
    return t < 0 ? t + 360 : t;
}

} // namespace

// ---- the plot

TorsionPlot::TorsionPlot(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TorsionPlot"));
    setMinimumSize(420, 320);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

// Keeps the pointer without owning what it points to. The dialog has to call this again whenever
// its analysis changes or goes away; nullptr shows "No analysis".
void TorsionPlot::setRotor(const RotorAnalysis* rotor)
{
    m_rotor = rotor;
    update();
}

void TorsionPlot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics fm(font());
    // The left margin is measured from a sample text, so labels of up to six characters fit in the
    // current font.
    const int left = fm.horizontalAdvance(QStringLiteral("-00000")) + 12, right = 10, top = 10;
    const int bottomAxis = fm.height() * 2 + 6;
    // The potential gets 72 percent of the height and the residuals the rest. At a height of 320
    // and a text height of 16, h is 320 - 10 - 38 = 272, the upper frame 195, the gap 12 and the
    // lower frame 65.
    const int h = height() - top - bottomAxis;
    const QRect upper(left, top, width() - left - right, static_cast<int>(h * 0.72));
    const QRect lower(left, upper.bottom() + fm.height() / 2 + 4, upper.width(), h - upper.height() - fm.height() / 2 - 4);
    painter.setPen(QPen(Qt::gray));
    painter.drawRect(upper);
    painter.drawRect(lower);
    if (!m_rotor) {
        painter.drawText(upper, Qt::AlignCenter, QStringLiteral("No analysis"));
        return;
    }
    const RotorAnalysis& r = *m_rotor;
    const double origin = r.fit.origin * kRadian;
    double vmax = 0;
    for (const double e : r.energies)
        vmax = std::max(vmax, e);
    // The barrier is included because the fitted curve can rise above the scanned points. Energies
    // up to 1000 with a barrier of 1020 give a top of 1020 * 1.08 = 1101.6.
    vmax = std::max(vmax, r.barrier);
    // A flat scan has a top of 0 and would make py divide by zero, so the scale falls back to 1.
    vmax = vmax > 0 ? vmax * 1.08 : 1.0;
    // A strip below zero keeps the circles of the lowest points from being cut in half by the
    // clipping.
    const double vmin = -0.04 * vmax;
    // Scan angles may run past a full turn or below zero, so they are wrapped first: -60 is drawn
    // at 300.
    auto px = [&](double deg) { return upper.left() + wrap360(deg) / 360 * upper.width(); };
    // Pixel rows count downwards, so the height is subtracted from the bottom edge.
    auto py = [&](double v) { return upper.bottom() - (v - vmin) / (vmax - vmin) * upper.height(); };

    // Axes: degrees under the residuals, cm-1 beside the potential.
    painter.setPen(Qt::black);
    for (int d = 0; d <= 360; d += 60) {
        // Computed without px, which would wrap the tick at 360 back to the left edge.
        const double x = upper.left() + d / 360.0 * upper.width();
        painter.drawLine(QPointF(x, lower.bottom()), QPointF(x, lower.bottom() + 4));
        painter.drawText(QRectF(x - 30, lower.bottom() + 4, 60, fm.height()), Qt::AlignHCenter, QString::number(d));
    }
    painter.drawText(QRectF(lower.left(), lower.bottom() + 4 + fm.height(), lower.width(), fm.height()), Qt::AlignHCenter,
                     QStringLiteral("dihedral (deg)"));
    // The label is the top of the scale, with its 8 percent of headroom, and not the barrier
    // itself.
    painter.drawText(QRectF(0, upper.top(), left - 6, fm.height()), Qt::AlignRight, QString::number(vmax, 'f', 0));
    painter.drawText(QRectF(0, py(0) - fm.height() / 2.0, left - 6, fm.height()), Qt::AlignRight, QStringLiteral("0"));
    painter.drawText(QRectF(0, upper.center().y(), left - 6, fm.height()), Qt::AlignRight, QStringLiteral("cm-1"));

    // Draws a fit through 721 samples, one per half degree from 0 to 360. The position skips px,
    // as its wrapping would send the last segment back across the plot. periodicValue takes
    // radians counted from the fit's own origin: 90 degrees with an origin of 0.2 is asked for as
    // 1.5708 - 0.2 = 1.3708.
    auto curve = [&](const PeriodicFit& fit, const QPen& pen) {
        QPainterPath path;
        for (int i = 0; i <= 720; ++i) {
            const double deg = i * 0.5;
            const QPointF p(upper.left() + deg / 360 * upper.width(), py(periodicValue(fit, deg / kRadian - fit.origin)));
            i == 0 ? path.moveTo(p) : path.lineTo(p);
        }
        painter.setPen(pen);
        painter.drawPath(path);
    };
    painter.save();
    // A fit can swing outside the scale between points; the clipping keeps it out of the residuals
    // and the labels.
    painter.setClipRect(upper);
    // The rejected fit is drawn first, so that the one in use lies over it.
    if (r.otherFit)
        curve(*r.otherFit, QPen(QColor(150, 150, 150), 1, Qt::DashLine));
    curve(r.fit, QPen(QColor(0, 0, 200), 1.5));
    painter.setPen(QPen(QColor(200, 0, 0), 1.2));
    for (std::size_t i = 0; i < r.angles.size(); ++i)
        painter.drawEllipse(QPointF(px(r.angles[i]), py(r.energies[i])), 3.5, 3.5);
    painter.restore();

    // Residuals of the fit used, on a scale of their own.
    double largest = 0;
    for (const double e : r.fit.residuals)
        largest = std::max(largest, std::abs(e));
    // The scale is symmetric about the middle line. A largest residual of 5 gives 6, so its bar
    // fills five sixths of a half; residuals that are all zero use 1 to avoid dividing by zero.
    const double scale = largest > 0 ? largest * 1.2 : 1.0;
    const double zero = lower.center().y();
    painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    painter.drawLine(QPointF(lower.left(), zero), QPointF(lower.right(), zero));
    painter.setPen(QPen(QColor(200, 0, 0), 2));
    for (std::size_t i = 0; i < r.angles.size() && i < r.fit.residuals.size(); ++i) {
        const double x = px(r.angles[i]);
        // Subtracted, so that a positive residual points upwards.
        painter.drawLine(QPointF(x, zero), QPointF(x, zero - r.fit.residuals[i] / scale * lower.height() / 2));
    }
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, lower.top(), left - 6, fm.height()), Qt::AlignRight,
                     QStringLiteral("±") + QString::number(scale, 'g', 2));
    (void)origin;
}

// ---- the dialog

TorsionDialog::TorsionDialog(Scan scan, const QString& path, QWidget* parent)
    : QDialog(parent), m_scan(std::move(scan)), m_path(path)
{
    setObjectName(QStringLiteral("TorsionDialog"));
    setWindowTitle(QStringLiteral("Torsion from Scan"));
    auto* layout = new QGridLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("ScanSummary"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary, 0, 0, 1, 2);
    m_plot = new TorsionPlot(this);
    layout->addWidget(m_plot, 1, 0, 2, 1);

    m_atoms = new QTableWidget(this);
    m_atoms->setObjectName(QStringLiteral("AtomTable"));
    m_atoms->setColumnCount(7);
    m_atoms->setHorizontalHeaderLabels({QStringLiteral("Atom"), QStringLiteral("Element"), QStringLiteral("x (Å)"),
                                        QStringLiteral("y (Å)"), QStringLiteral("z (Å)"), QStringLiteral("Pivot"),
                                        QStringLiteral("Top")});
    m_atoms->verticalHeader()->hide();
    m_atoms->setSelectionMode(QAbstractItemView::NoSelection);
    m_atoms->setMinimumWidth(430);
    layout->addWidget(m_atoms, 1, 1);

    auto* choices = new QWidget(this);
    auto* form = new QFormLayout(choices);
    m_inertia = new QComboBox(choices);
    m_inertia->setObjectName(QStringLiteral("InertiaChoice"));
    // options reads this box by position, where index 1 is I(2,1); the order here and the test
    // there must change together.
    m_inertia->addItems({QStringLiteral("I(2,3), corrected for the whole molecule"), QStringLiteral("I(2,1), the top alone")});
    form->addRow(QStringLiteral("Moment:"), m_inertia);
    m_fit = new QComboBox(choices);
    m_fit->setObjectName(QStringLiteral("FitChoice"));
    // Read by position as well: 0 is Auto, 1 the Fourier series and 2 the spline.
    m_fit->addItems({QStringLiteral("Auto (smaller leave-one-out error)"), QStringLiteral("Fourier series"),
                     QStringLiteral("Periodic spline")});
    form->addRow(QStringLiteral("Fit:"), m_fit);
    m_symmetry = new QSpinBox(choices);
    m_symmetry->setObjectName(QStringLiteral("SymmetryChoice"));
    // The minimum, 0, stands for automatic and is displayed as the special text; options passes on
    // only values above it.
    m_symmetry->setRange(0, 12);
    m_symmetry->setSpecialValueText(QStringLiteral("auto (the geometry's, else the scan's)"));
    form->addRow(QStringLiteral("Symmetry number σ:"), m_symmetry);
    m_moment = new QLineEdit(choices);
    m_moment->setObjectName(QStringLiteral("MomentField"));
    m_moment->setPlaceholderText(QStringLiteral("from the geometry"));
    form->addRow(QStringLiteral("Moment I (amu Å²):"), m_moment);
    m_values = new QLabel(choices);
    m_values->setObjectName(QStringLiteral("RotorValues"));
    m_values->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(m_values);
    m_error = new QLabel(choices);
    m_error->setObjectName(QStringLiteral("AnalysisError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #b00000"));
    form->addRow(m_error);
    layout->addWidget(choices, 2, 1);

    m_warnings = new QPlainTextEdit(this);
    m_warnings->setObjectName(QStringLiteral("ScanWarnings"));
    m_warnings->setReadOnly(true);
    m_warnings->setMaximumHeight(90);
    layout->addWidget(m_warnings, 3, 0, 1, 2);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(m_buttons, 4, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    // The signals are connected after the boxes are filled, since adding the first item already
    // changes the current index and would start an analysis before the other widgets exist.
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_inertia, &QComboBox::currentIndexChanged, this, [this] { reanalyse(); });
    connect(m_fit, &QComboBox::currentIndexChanged, this, [this] { reanalyse(); });
    connect(m_symmetry, &QSpinBox::valueChanged, this, [this] { reanalyse(); });
    // Runs when the field is left or Enter is pressed, so a half-typed number is not analysed.
    connect(m_moment, &QLineEdit::editingFinished, this, [this] { reanalyse(); });
    // itemChanged is also sent for changes made by code, which m_filling filters out. Only the two
    // tick columns, 5 and 6, carry input.
    connect(m_atoms, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_filling && item->column() >= 5)
            reanalyse();
    });

    // The analysis runs first, on an empty table and therefore with default pivots and top.
    // fillAtoms then needs its result to choose the geometry and set the ticks.
    reanalyse();
    fillAtoms();
}

// Collects the controls into options for analyseRotor. What is left on automatic or blank stays at
// the default of RotorOptions.
RotorOptions TorsionDialog::options() const
{
    RotorOptions o;
    o.inertia = m_inertia->currentIndex() == 1 ? InertiaMethod::I21 : InertiaMethod::I23;
    o.fit = m_fit->currentIndex() == 1 ? FitChoice::Fourier : m_fit->currentIndex() == 2 ? FitChoice::Spline : FitChoice::Auto;
    if (m_symmetry->value() > 0)
        o.symmetry = m_symmetry->value();
    // Text that is not a number leaves the moment unset, just as a blank field does; reanalyse
    // tells the two apart.
    if (const std::optional<double> moment = strictNumber(m_moment->text().toStdString()))
        o.moment = *moment;
    // The table's ticks, once it is filled; until then the defaults.
    if (m_atoms->rowCount() > 0) {
        // Atoms are numbered from 1 and rows from 0, hence row + 1.
        std::vector<int> pivots, top;
        for (int row = 0; row < m_atoms->rowCount(); ++row) {
            if (m_atoms->item(row, 5) && m_atoms->item(row, 5)->checkState() == Qt::Checked)
                pivots.push_back(row + 1);
            if (m_atoms->item(row, 6) && m_atoms->item(row, 6)->checkState() == Qt::Checked)
                top.push_back(row + 1);
        }
        // Any other number of ticks is passed on as the pair 0, 0, which no real atoms can have,
        // and reanalyse tests for it.
        if (pivots.size() == 2)
            o.pivots = std::array<int, 2>{pivots[0], pivots[1]};
        else
            o.pivots = std::array<int, 2>{0, 0}; // refused below with its sentence
        // New pivots take their own default top; the same pivots keep the ticked one.
        const bool samePivots = m_lastPivots && o.pivots &&
                                std::minmax((*o.pivots)[0], (*o.pivots)[1]) ==
                                    std::minmax((*m_lastPivots)[0], (*m_lastPivots)[1]);
        // The order of the two pivots does not count: 3, 5 equals 5, 3. With other pivots the
        // ticked top belongs to the old bond, so it is left out and analyseRotor settles a new
        // one.
        if (samePivots)
            o.top = top;
    }
    return o;
}

// Runs the analysis for the present choices and leaves either m_rotor or m_refusal set, not both.
// Problems with the input are caught first, so analyseRotor is not called for them.
void TorsionDialog::reanalyse()
{
    if (m_filling)
        return;
    RotorOptions o = options();
    std::variant<RotorAnalysis, std::string> result;
    // A field with text but without a usable value is refused: "abc", "0" and "-2" all end here. A
    // blank field passes and leaves the moment to the geometry.
    if (!m_moment->text().trimmed().isEmpty() && !(o.moment && *o.moment > 0))
        result = std::string("The moment of inertia must be a number above 0, in amu Å² (or blank: from the geometry).");
    else if (o.pivots && (*o.pivots)[0] == 0)
        result = std::string("Tick exactly two atoms as the pivots (the rotating bond).");
    else
        result = analyseRotor(m_scan, o);
    if (const std::string* e = std::get_if<std::string>(&result)) {
        m_rotor.reset();
        m_refusal = *e;
    } else {
        m_rotor = std::get<RotorAnalysis>(std::move(result));
        m_refusal.clear();
        // Changed only on success. If the pivots are 2 and 3 and one tick is removed, the refusal
        // leaves this at 2, 3; ticking the atom again then counts as the same bond and keeps the
        // chosen top.
        m_lastPivots = m_rotor->pivots;
        // Writes the pivots and top in use back to the table, so defaults chosen by the analysis
        // become visible ticks. During the first analysis the table has no rows and nothing
        // happens.
        tickAtoms();
    }
    // The sentences name the command line's options; here they are the dialog's controls.
    const std::pair<const char*, const char*> controls[] = {
        {"give it (--moment I, in amu A^2)", "type it in the Moment field (amu Å²)"},
        {"name the rotating bond with --pivots I,J", "tick the two atoms of the rotating bond as pivots"},
        {"name them with --pivots I,J", "tick the two atoms of the rotating bond as pivots"},
        {"name the bond with --pivots I,J", "tick the two atoms of the rotating bond as pivots"},
        {"name the top with --top A,B,...", "tick the atoms of the top"},
        {"--top must hold", "The top must hold"},
        {"--top: atom", "Top: atom"},
    };
    // Each phrase is replaced where it first occurs. openScanFile searches the result for "tick"
    // and "Moment field" to decide whether the dialog can help, so new wording has to keep those
    // words.
    for (const auto& [option, control] : controls)
        if (const std::size_t at = m_refusal.find(option); at != std::string::npos)
            m_refusal.replace(at, std::string(option).size(), control);
    showRotor();
}

// Builds the rows once, after the first analysis. A scan without points leaves the table empty,
// and options then keeps to the defaults.
void TorsionDialog::fillAtoms()
{
    if (m_scan.points.empty())
        return;
    // The geometry at the lowest point, as the moment is taken from it.
    const std::vector<ScanAtom>* atoms = &m_scan.points.front().atoms;
    // If the first analysis was refused there are no energies to compare, and the first point's
    // geometry is shown.
    if (m_rotor && !m_rotor->pointNumbers.empty()) {
        std::size_t lowest = 0;
        for (std::size_t i = 0; i < m_rotor->energies.size(); ++i)
            if (m_rotor->energies[i] < m_rotor->energies[lowest])
                lowest = i;
        // Only some points may have been used, so the index goes through pointNumbers, which
        // counts from 1. If the lowest energy is at index 4 and that entry is 6, the atoms come
        // from points[5].
        atoms = &m_scan.points[static_cast<std::size_t>(m_rotor->pointNumbers[lowest] - 1)].atoms;
    }
    // Setting items and check states sends itemChanged, which would otherwise start an analysis on
    // a half-filled table.
    m_filling = true;
    m_atoms->setRowCount(static_cast<int>(atoms->size()));
    for (int row = 0; row < static_cast<int>(atoms->size()); ++row) {
        const ScanAtom& a = (*atoms)[static_cast<std::size_t>(row)];
        auto cell = [&](int column, const QString& text) {
            auto* item = new QTableWidgetItem(text);
            // Enabled but not editable: the geometry is for reading only.
            item->setFlags(Qt::ItemIsEnabled);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_atoms->setItem(row, column, item);
        };
        cell(0, QString::number(row + 1));
        cell(1, qs(symbolOf(a.z)));
        for (int k = 0; k < 3; ++k)
            cell(2 + k, QString::number(a.r[static_cast<std::size_t>(k)], 'f', 4));
        for (int column : {5, 6}) {
            auto* item = new QTableWidgetItem();
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            m_atoms->setItem(row, column, item);
        }
    }
    m_filling = false;
    tickAtoms();
    m_atoms->resizeColumnsToContents();
}

// Makes the ticks match the current analysis. After a refusal it returns at once, so the user's
// own ticks stay and can be corrected.
void TorsionDialog::tickAtoms()
{
    if (!m_rotor)
        return;
    // The previous value is put back at the end instead of false, so a call made during filling
    // does not switch the signals on early. Without the flag each changed tick would lead through
    // reanalyse back to here.
    const bool filling = m_filling;
    m_filling = true;
    for (int row = 0; row < m_atoms->rowCount(); ++row) {
        const bool pivot = m_rotor->pivots && ((*m_rotor->pivots)[0] == row + 1 || (*m_rotor->pivots)[1] == row + 1);
        const bool top = std::find(m_rotor->top.begin(), m_rotor->top.end(), row + 1) != m_rotor->top.end();
        if (QTableWidgetItem* item = m_atoms->item(row, 5))
            item->setCheckState(pivot ? Qt::Checked : Qt::Unchecked);
        if (QTableWidgetItem* item = m_atoms->item(row, 6))
            item->setCheckState(top ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = filling;
}

void TorsionDialog::showRotor()
{
    const QString name = QFileInfo(m_path).fileName();
    QString summary = name + QStringLiteral(": ") + qs(scanFormatName(m_scan.format)) + QStringLiteral(" (") +
                      qs(m_scan.program) + QStringLiteral("), ") + QString::number(m_scan.points.size()) +
                      QStringLiteral(" points");
    if (m_rotor) {
        summary += QStringLiteral(", ") + QString::number(m_rotor->angles.size()) + QStringLiteral(" used");
        if (m_rotor->dihedral) {
            const auto& d = *m_rotor->dihedral;
            summary += QStringLiteral("; dihedral %1-%2-%3-%4").arg(d[0]).arg(d[1]).arg(d[2]).arg(d[3]);
        }
    }
    m_summary->setText(summary);
    // The pointer leads into m_rotor itself, so it is renewed after each analysis, before the plot
    // is painted again.
    m_plot->setRotor(m_rotor ? &*m_rotor : nullptr);
    m_error->setText(qs(m_refusal));
    // Ok is available only with a valid analysis.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(m_rotor.has_value());
    if (!m_rotor) {
        m_values->clear();
        return;
    }
    const RotorAnalysis& r = *m_rotor;
    auto number = [](double v, const char* pattern) { return qs(format(v, pattern)); };
    QString text;
    if (r.moments)
        text += QStringLiteral("I(2,1) = %1 amu Å²\nI(2,3) = %2 amu Å²\n")
                    .arg(number(r.moments->i21, "0.0000"), number(r.moments->i23, "0.0000"));
    text += QStringLiteral("I used = %1 amu Å² (%2)\n").arg(number(r.inertia, "0.0000"), qs(r.inertiaMethod));
    text += QStringLiteral("σ = %1 (scan %2, geometry %3)\n")
                .arg(r.symmetry)
                .arg(r.symmetryFromScan)
                .arg(r.symmetryFromGeometry ? QString::number(*r.symmetryFromGeometry) : QStringLiteral("none"));
    text += QStringLiteral("Barrier = %1 cm-1").arg(number(r.barrier, "0.0"));
    if (r.frequency)
        text += QStringLiteral(", torsional frequency = %1 cm-1").arg(number(*r.frequency, "0.0"));
    text += QStringLiteral("\nFit: %1, rms %2 cm-1, leave-one-out %3 cm-1")
                .arg(qs(fitDescription(r.fit)), number(r.fit.rms, "0.00"), number(r.fit.looRms, "0.00"));
    if (r.otherFit)
        text += QStringLiteral("\nOther: %1, leave-one-out %2 cm-1")
                    .arg(qs(fitDescription(*r.otherFit)), number(r.otherFit->looRms, "0.00"));
    // The same distinction decides in useRotor which source of the main window is filled.
    text += std::holds_alternative<CosSeries>(r.problem.potential) ? QStringLiteral("\nRuns as: cosine series")
                                                                   : QStringLiteral("\nRuns as: point list of the fit");
    m_values->setText(text);
    QString warnings;
    // Taken by value, because the command line's option in the sentence is replaced by the name of
    // the dialog's control.
    for (std::string w : r.warnings) {
        const std::string option = "--symmetry N to choose";
        if (const std::size_t at = w.find(option); at != std::string::npos)
            w.replace(at, option.size(), "the Symmetry number box to choose");
        warnings += QStringLiteral("• ") + qs(w) + QLatin1Char('\n');
    }
    m_warnings->setPlainText(warnings.isEmpty() ? QStringLiteral("No warnings.") : warnings.trimmed());
}

// ---- the File menu's entry

TorsionActions::TorsionActions(FileHost& window, FileActions& files, Services& services, QMenu* fileMenu, QObject* owner)
    : QObject(owner), m_window(window), m_files(files), m_services(services)
{
    // After the menu's existing entries, so that none of them moves.
    QAction* action = fileMenu->addAction(QStringLiteral("Open Scan..."));
    action->setObjectName(QStringLiteral("MenuOpenScan"));
    connect(action, &QAction::triggered, this, [this] { guarded(m_services, [this] { openScan(); }); });
}

void TorsionActions::openScan()
{
    // A run in progress must not have its fields changed, so the request is dropped without a
    // message.
    if (m_window.windowState().running)
        return;
    QSettings& settings = m_files.dialogs().settings();
    QString folder = settings.value(QStringLiteral("files/lastFolder")).toString();
    // A folder that was never stored, or that has since been removed, is replaced by the home
    // folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString path = m_files.dialogs().openFileName(m_window.dialogParent(), QString::fromLatin1(kOpenScanTitle),
                                                        folder, kScanFilters);
    if (path.isEmpty())
        return;
    // Stored before the file is read, so the next dialog opens there even if this scan turns out
    // to be unusable.
    settings.setValue(QStringLiteral("files/lastFolder"), QFileInfo(path).absolutePath());
    openScanFile(path);
}

void TorsionActions::openScanFile(const QString& path)
{
    // Tested here too, so the method does not depend on openScan having done it.
    if (m_window.windowState().running)
        return;
    std::string error;
    std::optional<Scan> scan = readScanFile(QDir::toNativeSeparators(path).toStdString(), error);
    if (!scan) {
        m_services.message(kOpenScanTitle, error);
        return;
    }
    // The constructor has already run the first analysis, so rotor() and refusal() can be asked
    // before the dialog is shown.
    TorsionDialog dialog(std::move(*scan), path, m_window.dialogParent());
    // A refusal that asks for ticks or for the Moment field can be answered in the dialog, which
    // therefore opens without a rotor.
    if (!dialog.rotor() && dialog.refusal().find("tick") == std::string::npos &&
        dialog.refusal().find("Moment field") == std::string::npos) {
        // Nothing the dialog's choices could mend: the scan itself cannot be used.
        m_services.message(kOpenScanTitle, QDir::toNativeSeparators(path).toStdString() + ": " + dialog.refusal());
        return;
    }
    if (!m_files.dialogs().runDialog(dialog) || !dialog.rotor())
        return;
    useRotor(*dialog.rotor());
}

// Carries the model into the main window: the source with its values first, then points, range,
// mass and symmetry number, and the start of the run last.
void TorsionActions::useRotor(const RotorAnalysis& rotor)
{
    const Problem& p = rotor.problem;
    RunHost& fields = m_window.fields();
    if (const CosSeries* c = std::get_if<CosSeries>(&p.potential)) {
        // The source is chosen before its values are written, since leaving a formula puts older
        // texts back into the same rows.
        m_window.selectSource(Source::Cos);
        for (int k = 0; k < 7; ++k)
            fields.setFieldText(paramField(k + 1), exactFieldText(c->v[static_cast<std::size_t>(k)]));
    } else {
        // Only two kinds of potential are expected; std::get throws for any other.
        const PointCurve& curve = std::get<PointCurve>(p.potential);
        PointList list;
        list.resize(static_cast<int>(curve.x.size()));
        for (std::size_t i = 0; i < curve.x.size(); ++i) {
            // The lists of a PointList are filled from index 1, so curve.x[0] goes to xa[1].
            list.xa[i + 1] = curve.x[i];
            list.ya[i + 1] = curve.V[i];
        }
        m_window.usePointList(list);
    }
    // The points before the range, so that the range has the last word over the points
    // field's range shortcut.
    fields.setFieldText(Field::Text7, exactFieldText(p.grid.points));
    fields.setFieldText(Field::Text1, exactFieldText(p.grid.xmin));
    fields.setFieldText(Field::Text2, exactFieldText(p.grid.xmax));
    fields.setFieldText(Field::Text3, exactFieldText(p.mass));
    m_window.useSymmetryNumber(rotor.symmetry);
    // The button is found by its object name, and without it the fields are filled but nothing
    // starts. A click on a disabled button has no effect.
    if (auto* start = m_window.dialogParent()->findChild<QPushButton*>(QStringLiteral("StartButton")))
        start->click();
}

} // namespace quorin
