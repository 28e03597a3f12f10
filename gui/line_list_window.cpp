/*
 * Computes a list of spectral lines from a set of levels, shows it as a table and a plot, and
 * saves it. setLevels() must have supplied levels before compute(), which checks the form and
 * starts a worker thread; the worker makes the list and, if that succeeds, the spectrum, and posts
 * both to onDone() on the window's thread. onDone() stores the list in m_list, which the table
 * model shares and the save methods read. A generation number drops the outcome of a replaced run,
 * and stopWorker() joins the thread before a new run or destruction.
 */
#include "gui/line_list_window.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>
#include <sstream>

#include "gui/core/services.h"
#include "text/line_list_files.h"
#include "text/number_text.h"

namespace quorin {

namespace {

const char* const kTitle = "Line List";

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The stop asked for; the line list itself reports no progress, so the bar only shows that
// it runs.
class StopObserver : public RunObserver {
public:
    explicit StopObserver(std::atomic<bool>& stop) : m_stop(stop) {}
    bool stopRequested() override { return m_stop.load(); }

private:
    // Refers to the window's own flag, so the window has to outlive the observer; stopWorker() in
    // the destructor sees to that.
    std::atomic<bool>& m_stop;
};

// The position of a name here is the column number that data() switches on, so a column added or
// moved must be changed in both places. One prime marks the upper level, two the lower.
const char* const kColumns[] = {"wavenumber (cm-1)", "S (cm/molecule)", "A (s-1)", "E'' (cm-1)", "g'", "g''",
                                "v'", "J'", "v''", "J''", "branch"};

} // namespace

/// Every line of a list, without copying it into items.
class LineTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    // The reset calls must enclose the change of pointer: the view drops its old indexes and asks
    // again for the row count. The list is shared, so nothing is copied however long it is.
    void setList(std::shared_ptr<const LineList> list)
    {
        beginResetModel();
        m_list = std::move(list);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || !m_list ? 0 : static_cast<int>(m_list->lines.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(std::size(kColumns));
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (o == Qt::Horizontal)
            return QString::fromLatin1(kColumns[section]);
        return section + 1;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole || !m_list)
            return {};
        const Line& l = m_list->lines[static_cast<std::size_t>(index.row())];
        // A line stores its two levels as indexes into the list's own levels vector, so they mean
        // something only together with this same list. The cell texts are made here on request,
        // for the cells the view asks about.
        const LineLevel& u = m_list->levels[static_cast<std::size_t>(l.upper)];
        const LineLevel& d = m_list->levels[static_cast<std::size_t>(l.lower)];
        switch (index.column()) {
        case 0: return qs(fixedText(l.wavenumber, 6));
        case 1: return qs(scientificText(l.intensity, 4));
        case 2: return qs(scientificText(l.A, 4));
        case 3: return qs(fixedText(d.energy, 6));
        case 4: return qs(numberText(u.g));
        case 5: return qs(numberText(d.g));
        case 6: return u.v;
        case 7: return u.J;
        case 8: return d.v;
        case 9: return d.J;
        case 10: return QString::fromLatin1(branchName(l.branch).data(), 1);
        }
        return {};
    }

private:
    std::shared_ptr<const LineList> m_list;
};

/// The sticks (S against wavenumber) or the cross section, on linear axes.
class SpectrumView : public QWidget {
public:
    using QWidget::QWidget;
    void setSpectrum(LineSpectrum s, bool sticks)
    {
        m_s = std::move(s);
        m_sticks = sticks;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().base());
        const QRectF area = QRectF(rect()).adjusted(60, 10, -10, -30);
        p.setPen(palette().text().color());
        p.drawRect(area);
        if (m_s.wavenumber.empty())
            return;
        // The first and last entries serve as the ends of the axis, so the wavenumbers must come
        // in ascending order.
        const double x0 = m_s.wavenumber.front(), x1 = m_s.wavenumber.back();
        double top = 0;
        for (double v : m_s.value)
            top = std::max(top, v);
        // With no positive value there is no scale, and Y would divide by zero; the empty frame is
        // left.
        if (!(top > 0))
            return;
        // A single line has x0 equal to x1; the span of 1 avoids dividing by zero and puts its
        // stick at the left edge. Otherwise the axis is linear: from 1000 to 1010, a line at 1005
        // lands in the middle. Y is measured up from the bottom, and the largest value reaches the
        // top.
        const double span = x1 > x0 ? x1 - x0 : 1;
        const auto X = [&](double x) { return area.left() + (x - x0) / span * area.width(); };
        const auto Y = [&](double y) { return area.bottom() - y / top * area.height(); };
        p.setPen(QPen(QColor(20, 60, 160), 1));
        if (m_sticks) {
            for (std::size_t i = 0; i < m_s.wavenumber.size(); ++i)
                p.drawLine(QPointF(X(m_s.wavenumber[i]), area.bottom()), QPointF(X(m_s.wavenumber[i]), Y(m_s.value[i])));
        } else {
            QPainterPath path;
            path.moveTo(X(m_s.wavenumber[0]), Y(m_s.value[0]));
            for (std::size_t i = 1; i < m_s.wavenumber.size(); ++i)
                path.lineTo(X(m_s.wavenumber[i]), Y(m_s.value[i]));
            p.drawPath(path);
        }
        p.setPen(palette().text().color());
        p.drawText(QRectF(area.left(), area.bottom() + 4, area.width() / 2, 20), Qt::AlignLeft,
                   qs(fixedText(x0, 1)));
        p.drawText(QRectF(area.center().x(), area.bottom() + 4, area.width() / 2, 20), Qt::AlignRight,
                   qs(fixedText(x1, 1) + " cm-1"));
        p.drawText(QRectF(0, area.top(), 58, 20), Qt::AlignRight, qs(scientificText(top, 1)));
    }

private:
    LineSpectrum m_s;
    bool m_sticks = true;
};

LineListWindow::LineListWindow(Services& services, QWidget* parent) : QWidget(parent, Qt::Window), m_services(services)
{
    setObjectName(QStringLiteral("LineListWindow"));
    setWindowTitle(QString::fromLatin1(kTitle));
    auto* layout = new QVBoxLayout(this);
    m_heading = new QLabel(this);
    m_heading->setWordWrap(true);
    layout->addWidget(m_heading);

    auto* form = new QFormLayout;
    m_dipole = new QLineEdit(QStringLiteral("1"), this);
    m_dipole->setObjectName(QStringLiteral("LineDipole"));
    m_dipole->setToolTip(QStringLiteral("mu(x): a number, or coefficients c0, c1, ... of c0 + c1 (x - x0) + ..."));
    m_x0 = new QLineEdit(QStringLiteral("0"), this);
    m_unit = new QComboBox(this);
    m_unit->addItems({QStringLiteral("debye"), QStringLiteral("au")});
    m_T = new QLineEdit(QStringLiteral("296"), this);
    m_T->setObjectName(QStringLiteral("LineT"));
    m_even = new QLineEdit(QStringLiteral("1"), this);
    m_odd = new QLineEdit(QStringLiteral("1"), this);
    auto* weights = new QHBoxLayout;
    weights->addWidget(new QLabel(QStringLiteral("even J"), this));
    weights->addWidget(m_even);
    weights->addWidget(new QLabel(QStringLiteral("odd J"), this));
    weights->addWidget(m_odd);
    m_profile = new QComboBox(this);
    // spectrumOptions() casts the index of this box to LineProfile, so the items must stand in the
    // order of its enumerators. onDone() also takes index 0 to mean sticks.
    m_profile->addItems({QStringLiteral("sticks"), QStringLiteral("gaussian"), QStringLiteral("lorentzian"),
                         QStringLiteral("voigt")});
    m_gauss = new QLineEdit(QStringLiteral("0.1"), this);
    m_lorentz = new QLineEdit(QStringLiteral("0.1"), this);
    auto* widths = new QHBoxLayout;
    widths->addWidget(m_profile);
    widths->addWidget(new QLabel(QStringLiteral("Gaussian FWHM (cm-1)"), this));
    widths->addWidget(m_gauss);
    widths->addWidget(new QLabel(QStringLiteral("Lorentzian FWHM (cm-1)"), this));
    widths->addWidget(m_lorentz);
    form->addRow(QStringLiteral("Dipole mu(x)"), m_dipole);
    form->addRow(QStringLiteral("x0 (A)"), m_x0);
    form->addRow(QStringLiteral("Dipole unit"), m_unit);
    form->addRow(QStringLiteral("T (K)"), m_T);
    form->addRow(QStringLiteral("Nuclear-spin weights"), weights);
    form->addRow(QStringLiteral("Spectrum"), widths);
    layout->addLayout(form);

    auto* run = new QHBoxLayout;
    m_compute = new QPushButton(QStringLiteral("Compute"), this);
    m_compute->setObjectName(QStringLiteral("LineCompute"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setEnabled(false);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    run->addWidget(m_compute);
    run->addWidget(m_cancel);
    run->addWidget(m_progress, 1);
    layout->addLayout(run);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("LineStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    auto* split = new QSplitter(Qt::Vertical, this);
    m_table = new QTableView(split);
    // The table is the model's parent and deletes it; setModel() alone would not take ownership.
    m_model = new LineTableModel(m_table);
    m_table->setModel(m_model);
    m_table->verticalHeader()->setDefaultSectionSize(20);
    m_plot = new SpectrumView(split);
    m_plot->setMinimumHeight(160);
    split->addWidget(m_table);
    split->addWidget(m_plot);
    layout->addWidget(split, 1);

    auto* buttons = new QHBoxLayout;
    m_saveExomol = new QPushButton(QStringLiteral("Save ExoMol..."), this);
    m_saveCsv = new QPushButton(QStringLiteral("Save CSV..."), this);
    for (QPushButton* b : {m_saveExomol, m_saveCsv}) {
        b->setEnabled(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(m_compute, &QPushButton::clicked, this, [this] { compute(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
    connect(m_saveExomol, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save ExoMol Files (prefix)"), QString(),
                                                          QStringLiteral("ExoMol states (*.states)"));
        // The dialog returns a file name, whereas saveExomol() wants the prefix for its four
        // files, so the 7 characters of .states are cut off: hcl.states becomes hcl.
        if (!path.isEmpty())
            saveExomol(path.endsWith(QStringLiteral(".states")) ? path.chopped(7) : path);
    });
    connect(m_saveCsv, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Line List"), QString(),
                                                          QStringLiteral("CSV files (*.csv);;All files (*)"));
        if (!path.isEmpty())
            saveCsv(path);
    });
    resize(900, 700);
}

// The worker reads m_stop through this, so it has to be joined before the members go.
LineListWindow::~LineListWindow() { stopWorker(); }

// Blocks until the worker has seen the flag or finished. An outcome it has already posted stays in
// the queue, where the generation number decides about it.
void LineListWindow::stopWorker()
{
    if (m_worker.joinable()) {
        m_stop = true;
        m_worker.join();
    }
}

void LineListWindow::setLevels(std::shared_ptr<const RovibLevels> levels)
{
    // A run under way is not disturbed: its thread holds a shared pointer to the levels it started
    // with. The table and plot also stay until a new run completes.
    m_levels = std::move(levels);
    if (!m_levels) {
        m_heading->setText(QStringLiteral("Compute the levels in the Rovibrational Levels window first."));
        return;
    }
    std::size_t count = 0;
    for (const RovibJ& j : m_levels->J)
        count += static_cast<std::size_t>(j.count());
    m_heading->setText(QStringLiteral("%1 levels, J = 0 to %2, of the Rovibrational Levels window; lines of "
                                      "1Sigma-1Sigma P and R branches within the curve.")
                           .arg(count)
                           .arg(m_levels->Jmax));
}

std::optional<LineListOptions> LineListWindow::options()
{
    // Reads one field, or tells the user what is wrong, puts the focus there and returns nothing.
    // The finite test turns away infinities and NaN, should the parser let them through.
    const auto number = [this](QLineEdit* e, const char* field) -> std::optional<double> {
        const std::optional<double> v = strictNumber(e->text().toStdString());
        if (!v || !std::isfinite(*v)) {
            m_services.message(kTitle, std::string(field) + ": '" + e->text().toStdString() + "' is not a number.");
            e->setFocus();
            return std::nullopt;
        }
        return v;
    };
    LineListOptions o;
    std::vector<double> c;
    std::istringstream in(m_dipole->text().toStdString());
    // Splits the text at the commas, so 1,0.5 gives c0 = 1 and c1 = 0.5. A comma at the very end
    // adds no item, and an empty field gives none at all, which the test after the loop catches.
    for (std::string item; std::getline(in, item, ',');) {
        const std::optional<double> v = strictNumber(item);
        if (!v || !std::isfinite(*v)) {
            m_services.message(kTitle, "Dipole mu(x): '" + item +
                                           "' is not a number; give a number or coefficients c0, c1, ... separated by commas.");
            m_dipole->setFocus();
            return std::nullopt;
        }
        c.push_back(*v);
    }
    if (c.empty()) {
        m_services.message(kTitle, "Dipole mu(x): give a number or coefficients c0, c1, ... separated by commas.");
        return std::nullopt;
    }
    // All four fields are read before the test, so each bad one gets its message, and the focus
    // ends at the last of them.
    const auto x0 = number(m_x0, "x0");
    const auto T = number(m_T, "T");
    const auto even = number(m_even, "Nuclear-spin weight of even J");
    const auto odd = number(m_odd, "Nuclear-spin weight of odd J");
    if (!x0 || !T || !even || !odd)
        return std::nullopt;
    if (!(*T > 0)) {
        m_services.message(kTitle, "T: the temperature must be above 0 K.");
        return std::nullopt;
    }
    if (*even < 0 || *odd < 0) {
        m_services.message(kTitle, "Nuclear-spin weights: they must be 0 or more.");
        return std::nullopt;
    }
    o.dipole.function = DipolePolynomial{c, *x0};
    o.dipole.unit = m_unit->currentIndex() == 0 ? DipoleUnit::Debye : DipoleUnit::AtomicUnits;
    o.temperature = *T;
    o.lowerWeights = {*even, *odd};
    return o;
}

std::optional<LineSpectrumOptions> LineListWindow::spectrumOptions()
{
    LineSpectrumOptions s;
    s.profile = static_cast<LineProfile>(m_profile->currentIndex());
    const std::optional<double> g = strictNumber(m_gauss->text().toStdString());
    const std::optional<double> l = strictNumber(m_lorentz->text().toStdString());
    const bool needG = s.profile == LineProfile::Gaussian || s.profile == LineProfile::Voigt;
    const bool needL = s.profile == LineProfile::Lorentzian || s.profile == LineProfile::Voigt;
    // Only the widths the chosen profile uses are checked: both for voigt, one for gaussian or
    // lorentzian, none for sticks. A box that is not needed may hold anything and counts as 0 if
    // it is no number. The message spells out the limit, so it has to change along with kMaxFwhm.
    if ((needG && !(g && *g > 0 && *g <= kMaxFwhm)) || (needL && !(l && *l > 0 && *l <= kMaxFwhm))) {
        m_services.message(kTitle, "Spectrum: the FWHM of the profile must be a number above 0 cm-1 and at most 1e5.");
        return std::nullopt;
    }
    s.gaussianFwhm = g.value_or(0);
    s.lorentzianFwhm = l.value_or(0);
    return s;
}

void LineListWindow::compute()
{
    stopWorker();
    if (!m_levels) {
        m_services.message(kTitle, "Compute the levels in the Rovibrational Levels window first.");
        return;
    }
    const std::optional<LineListOptions> o = options();
    if (!o)
        return;
    const std::optional<LineSpectrumOptions> so = spectrumOptions();
    if (!so)
        return;
    m_stop = false;
    m_compute->setEnabled(false);
    m_cancel->setEnabled(true);
    m_progress->setRange(0, 0); // busy
    m_status->setText(QStringLiteral("Computing the lines..."));
    QPointer<LineListWindow> self(this);
    const int generation = ++m_generation;
    // The thread gets copies of the options and a share in the levels, so edits to the form or a
    // call of setLevels() during the run do not reach it. The captured this is used for m_stop
    // alone.
    m_worker = std::thread([this, self, generation, levels = m_levels, o = *o, so = *so] {
        StopObserver observer(m_stop);
        Done done{lineList(*levels, nullptr, o, &observer), std::nullopt, std::nullopt};
        // The spectrum is made from the list, so a failed list leaves both spectrum fields empty;
        // otherwise just one of them is filled.
        if (const auto* list = std::get_if<LineList>(&done.list)) {
            auto s = lineSpectrum(*list, so, &observer);
            if (auto* e = std::get_if<LineSpectrumError>(&s))
                done.spectrumError = *e;
            else
                done.spectrum = std::move(std::get<LineSpectrum>(s));
        }
        QMetaObject::invokeMethod(
            self,
            [self, generation, done = std::move(done)]() mutable {
                if (self && generation == self->m_generation)
                    self->onDone(std::move(done));
            },
            Qt::QueuedConnection);
    });
}

void LineListWindow::cancel() { m_stop = true; }

void LineListWindow::onDone(Done done)
{
    // The worker's last act is to post this call, so the join is short; it leaves m_worker ready
    // to be assigned again.
    if (m_worker.joinable())
        m_worker.join();
    m_compute->setEnabled(true);
    m_cancel->setEnabled(false);
    m_progress->setRange(0, 1);
    if (const auto* e = std::get_if<LineListError>(&done.list)) {
        m_progress->setValue(0);
        if (e->kind == LineListError::Kind::Cancelled)
            m_status->setText(QStringLiteral("Cancelled."));
        else {
            m_status->clear();
            m_services.message(kTitle, lineListErrorText(*e));
        }
        emit finished();
        return;
    }
    // A cancel that arrives during the spectrum discards the finished list as well, so m_list, the
    // table and the plot all stay with the previous run.
    if (done.spectrumError == LineSpectrumError::Cancelled) {
        m_progress->setValue(0);
        m_status->setText(QStringLiteral("Cancelled."));
        emit finished();
        return;
    }
    m_progress->setValue(1);
    m_list = std::make_shared<const LineList>(std::move(std::get<LineList>(done.list)));
    m_model->setList(m_list);
    m_table->resizeColumnsToContents();
    QString status = QStringLiteral("%1 lines. T = %2 K, Q(T) = %3.")
                         .arg(m_list->lines.size())
                         .arg(qs(numberText(m_list->temperature)), qs(numberText(m_list->Q)));
    if (m_list->edgeShare > kPartitionEdgeShare)
        status += QStringLiteral(" The highest levels computed hold %1 of Q(T): raise J max or v max.")
                      .arg(qs(scientificText(m_list->edgeShare, 2)));
    // Cancelled has returned above, so what is left is reported as the limit on points; the list
    // itself is still shown and can be saved.
    if (done.spectrumError)
        status += QStringLiteral(" The spectrum would need more than 2000001 points: widen the lines.");
    m_status->setText(status);
    if (done.spectrum)
        m_plot->setSpectrum(std::move(*done.spectrum), m_profile->currentIndex() == 0);
    m_saveExomol->setEnabled(true);
    m_saveCsv->setEnabled(true);
    emit finished();
}

namespace {

bool writeText(Services& services, const QString& path, const std::string& text)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failure on the
    // way leaves an existing file unchanged. The chain stops at the first step that fails, and a
    // short write counts as a failure.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
                         file.commit();
    if (!written)
        services.message(kTitle, QDir::toNativeSeparators(path).toStdString() + " could not be written: " +
                                     file.errorString().toStdString());
    return written;
}

} // namespace

bool LineListWindow::saveExomol(const QString& prefix)
{
    if (!m_list || !m_levels)
        return false;
    std::ostringstream states, trans, pf, def;
    writeExomolStates(states, *m_list);
    writeExomolTrans(trans, *m_list);
    std::vector<double> T, Q;
    const std::vector<char> edge = edgeLevels(*m_list, m_levels->Jmax, m_levels->Jmax);
    // Q is tabulated at each whole kelvin from 1 to 5000, so entry 0 belongs to 1 K. The 5000
    // passed to writeExomolDef() below is the same upper end and has to be changed with it.
    for (int t = 1; t <= 5000; ++t) {
        T.push_back(t);
        Q.push_back(partitionFunction(m_list->levels, edge, t).Q);
    }
    writeExomolPf(pf, T, Q);
    writeExomolDef(def, *m_list, QFileInfo(prefix).fileName().toStdString(), 5000, QUORIN_VERSION);
    // Writing stops at the first failure, and files already written remain: if the .pf file fails,
    // .states and .trans are there and .def.json is not tried.
    return writeText(m_services, prefix + QStringLiteral(".states"), states.str()) &&
           writeText(m_services, prefix + QStringLiteral(".trans"), trans.str()) &&
           writeText(m_services, prefix + QStringLiteral(".pf"), pf.str()) &&
           writeText(m_services, prefix + QStringLiteral(".def.json"), def.str());
}

bool LineListWindow::saveCsv(const QString& path)
{
    // Before the first finished run there is nothing to save; false comes back without a message.
    if (!m_list)
        return false;
    std::ostringstream out;
    writeLineCsv(out, *m_list);
    return writeText(m_services, path, out.str());
}

} // namespace quorin
