/*
 * Fits the parameters of a potential formula to observed levels or lines and shows the parameters,
 * the residuals and a plot of them. refreshModel turns the chosen model into an expression and a
 * table of starting values; fit reads that table and the data file, then starts a worker thread on
 * its own copies. The worker reaches the widgets only through calls queued to the window's thread:
 * progress while it runs and onDone at its end. In the other direction the window sets the flag
 * m_stop, which the observer hands to the solver. The thread must be joined before another starts
 * or the window goes.
 */
#include "gui/fit_potential_window.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gui/core/guarded.h"
#include "gui/core/services.h"
#include "text/number_text.h"
#include "text/observations_reader.h"

namespace quorin {

namespace {

constexpr const char* kTitle = "Fit Potential";

// Reports each step to the progress bar through the window's event queue and stops when asked.
class FitProgress : public PotentialFitObserver {
public:
    FitProgress(QPointer<QProgressBar> bar, std::atomic<bool>& stop) : m_bar(std::move(bar)), m_stop(stop) {}
    // Asked from the worker thread while the window's thread may be setting the flag, hence the
    // atomic.
    bool stopRequested() override { return m_stop.load(); }
    void iteration(int step, int cap, double) override
    {
        QPointer<QProgressBar> bar = m_bar;
        // Scales to the bar's range of 0 to 1000: step 5 of a cap of 20 gives 250.
        const int value = static_cast<int>(1000.0 * step / cap);
        // The bar may only be changed in its own thread, so the update is queued. The pointer is
        // tested again when the call runs, since the bar may have gone in between.
        QMetaObject::invokeMethod(
            bar, [bar, value] { if (bar) bar->setValue(value); }, Qt::QueuedConnection);
    }

private:
    QPointer<QProgressBar> m_bar;
    std::atomic<bool>& m_stop;
};

QString text(double v) { return QString::fromStdString(numberText(v)); }

} // namespace

ResidualPlot::ResidualPlot(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FitResidualPlot"));
    // The margins in paintEvent take 54 pixels of the width and 36 of the height, so the smallest
    // widget still leaves a frame of 246 by 124.
    setMinimumSize(300, 160);
}

void ResidualPlot::setResiduals(std::vector<double> normalized)
{
    m_values = std::move(normalized);
    // Only schedules a repaint; the new values are drawn when control returns to the event loop.
    update();
}

void ResidualPlot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The left margin holds the axis numbers, which are drawn in the first 40 pixels, and the
    // bottom margin holds the caption.
    const QRectF frame = QRectF(rect()).adjusted(44, 10, -10, -26);
    p.setPen(Qt::black);
    p.drawRect(frame);
    // Half the height of the scale. It never falls below 4, so the bands at 3 stay inside the
    // frame; a largest value of 10 gives 11, one tenth of headroom. Values that are not finite are
    // skipped and the rest capped at 1e6, so one wild datum cannot make the scale infinite.
    double limit = 4;
    for (double v : m_values)
        if (std::isfinite(v))
            limit = std::max(limit, std::min(std::abs(v) * 1.1, 1e6));
    // Zero lies in the middle and positive values go up, hence the minus sign. With a limit of 4
    // and a frame 124 high, a value of 3 lies 46.5 pixels above the centre.
    auto y = [&](double v) { return frame.center().y() - v / limit * frame.height() / 2; };
    p.setPen(QPen(QColor(200, 120, 0), 1, Qt::DashLine));
    for (double band : {-3.0, 3.0})
        p.drawLine(QPointF(frame.left(), y(band)), QPointF(frame.right(), y(band)));
    p.setPen(QPen(Qt::gray, 1));
    p.drawLine(QPointF(frame.left(), y(0)), QPointF(frame.right(), y(0)));
    p.setPen(Qt::black);
    p.drawText(QRectF(0, y(limit) - 8, 40, 16), Qt::AlignRight, text(std::round(limit * 10) / 10));
    p.drawText(QRectF(0, y(-limit) - 8, 40, 16), Qt::AlignRight, text(-std::round(limit * 10) / 10));
    p.drawText(QRectF(frame.left(), frame.bottom() + 4, frame.width(), 20), Qt::AlignHCenter,
               QStringLiteral("datum; (obs - calc) / uncertainty, dashed at +-3"));
    const std::size_t n = m_values.size();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < n; ++i) {
        const double v = m_values[i];
        p.setBrush(std::abs(v) > kOutlierLimit ? Qt::red : Qt::blue);
        // Each datum sits in the middle of its own slot: with 4 data in a frame 246 wide the first
        // is 30.75 pixels from the left edge. With no data the loop does not run, so n is never a
        // zero divisor.
        const double px = frame.left() + (static_cast<double>(i) + 0.5) / static_cast<double>(n) * frame.width();
        // Values beyond the scale are drawn on the frame's edge instead of outside it.
        p.drawEllipse(QPointF(px, y(std::clamp(v, -limit, limit))), 2.5, 2.5);
    }
}

// The window keeps a function that returns the last run, not a result, so each refresh and each
// fit uses the run that is newest at that moment.
FitPotentialWindow::FitPotentialWindow(Services& services, std::function<std::shared_ptr<const Result>()> lastRun,
                                       QWidget* parent)
    : QWidget(parent, Qt::Window), m_services(services), m_lastRun(std::move(lastRun))
{
    setObjectName(QStringLiteral("FitPotentialWindow"));
    setWindowTitle(QString::fromLatin1(kTitle));

    m_data = new QLineEdit(this);
    m_data->setObjectName(QStringLiteral("FitData"));
    m_data->setPlaceholderText(QStringLiteral("v J E uncertainty, or v' J' v'' J'' wavenumber uncertainty"));
    auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
    browse->setObjectName(QStringLiteral("FitBrowse"));
    auto* dataRow = new QHBoxLayout;
    dataRow->addWidget(m_data);
    dataRow->addWidget(browse);
    m_model = new QComboBox(this);
    m_model->setObjectName(QStringLiteral("FitModel"));
    // The order matters: refreshModel switches on the index of these entries.
    m_model->addItems({QStringLiteral("The main window's potential"), QStringLiteral("Morse"),
                       QStringLiteral("Extended Morse (EMO, p = 3, b0..b2)"),
                       QStringLiteral("Morse/long-range (MLR, p = 5, q = 3, b0..b2)")});
    // Columns are addressed by number elsewhere: 0 name, 1 value, 2 check box, 3 uncertainty.
    m_params = new QTableWidget(0, 4, this);
    m_params->setObjectName(QStringLiteral("FitParameters"));
    m_params->setHorizontalHeaderLabels(
        {QStringLiteral("Parameter"), QStringLiteral("Value"), QStringLiteral("Free"), QStringLiteral("1-sigma")});
    m_params->verticalHeader()->hide();
    m_params->horizontalHeader()->setStretchLastSection(true);

    m_round = new QCheckBox(QStringLiteral("Round the parameters sequentially"), this);
    m_round->setObjectName(QStringLiteral("FitRound"));
    m_fitButton = new QPushButton(QStringLiteral("Fit"), this);
    m_fitButton->setObjectName(QStringLiteral("FitStart"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("FitCancel"));
    // Enabled only between the start of a fit and onDone, the opposite of the Fit button.
    m_cancel->setEnabled(false);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("FitProgress"));
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    auto* bar = new QHBoxLayout;
    bar->addWidget(m_fitButton);
    bar->addWidget(m_cancel);
    bar->addWidget(m_progress, 1);
    m_status = new QLabel(QStringLiteral("The grid and the mass are those of the main window's last run."), this);
    m_status->setObjectName(QStringLiteral("FitStatus"));
    m_status->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Data file"), dataRow);
    form->addRow(QStringLiteral("Model"), m_model);
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(m_params, 1);
    left->addWidget(m_round);
    left->addLayout(bar);
    left->addWidget(m_status);

    m_plot = new ResidualPlot(this);
    m_residuals = new QTableWidget(0, 6, this);
    m_residuals->setObjectName(QStringLiteral("FitResiduals"));
    m_residuals->setHorizontalHeaderLabels({QStringLiteral("Line"), QStringLiteral("Datum"),
                                            QStringLiteral("Observed"), QStringLiteral("Calculated"),
                                            QStringLiteral("Obs - calc"), QStringLiteral("(O-C)/unc")});
    m_residuals->verticalHeader()->hide();
    m_residuals->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_residuals->setWordWrap(false);
    auto* right = new QVBoxLayout;
    right->addWidget(m_plot, 2);
    right->addWidget(m_residuals, 3);

    auto* all = new QHBoxLayout(this);
    all->addLayout(left, 2);
    all->addLayout(right, 3);
    resize(1000, 600);

    connect(browse, &QPushButton::clicked, this, [this] {
        guarded(m_services, [this] {
            const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Observed Levels or Lines"),
                                                              QString(), QStringLiteral("Text (*.txt *.csv *.dat);;All files (*)"));
            if (!path.isEmpty())
                setDataFile(path);
        });
    });
    // Connected after the entries were added, because adding the first one changes the current
    // index. The parameter table thus starts empty, and fit() fills it if no model was picked
    // before.
    connect(m_model, &QComboBox::currentIndexChanged, this, [this] { guarded(m_services, [this] { refreshModel(); }); });
    connect(m_fitButton, &QPushButton::clicked, this, [this] { guarded(m_services, [this] { fit(); }); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
}

// The worker uses this window's members, so it has to end before they are destroyed. Destroying a
// thread that is still joinable would also end the program.
FitPotentialWindow::~FitPotentialWindow() { stopWorker(); }

void FitPotentialWindow::stopWorker()
{
    if (m_worker.joinable()) {
        // Set before the join, or the wait would last for the rest of the fit. Even so, the call
        // blocks until the solver next asks the observer and returns.
        m_stop = true;
        m_worker.join();
    }
}

// Stores only the name. The file is read at each fit, so edits made to it in between are picked
// up.
void FitPotentialWindow::setDataFile(const QString& path) { m_data->setText(path); }

void FitPotentialWindow::refreshModel()
{
    // The function may be empty and may return null; both count as having no run.
    const std::shared_ptr<const Result> run = m_lastRun ? m_lastRun() : nullptr;
    // Starting values from the last run's Morse curve when it has one.
    Morse m{1.2746, 1.8677, 42357};
    std::optional<Formula> own;
    if (run) {
        // A Morse run replaces the built-in starting curve and a formula run supplies its own
        // expression. With another kind of potential the built-in curve stays.
        if (const Morse* mm = std::get_if<Morse>(&run->problem().potential))
            m = *mm;
        else if (const Formula* f = std::get_if<Formula>(&run->problem().potential))
            own = *f;
    }
    Formula f;
    switch (m_model->currentIndex()) {
    case 0:
        // Without a formula run this entry gives the same Morse formula as the next one.
        f = own ? *own : morseFormula(m);
        break;
    case 1:
        f = morseFormula(m);
        break;
    case 2:
        // Only the first b gets a starting value here, the Morse curve's beta.
        f = emoFormula(3, 2, m.de, m.re, {m.beta});
        break;
    default:
        // C6 from the Morse curve's own tail would be 0: a start of the right size for a diatomic.
        f = mlrFormula(5, 3, 2, m.de, m.re, 1e5, {2 * (m.beta * m.re - 6) / 5});
        break;
    }
    // The expression and the rows below belong together, as fit() combines them into one formula;
    // replace both or neither.
    m_expr = f.expr;
    // Drops the old rows with any values typed and boxes cleared by hand, so choosing another
    // model always begins from fresh starting values.
    m_params->setRowCount(0);
    for (const auto& [name, value] : f.params) {
        const int row = m_params->rowCount();
        m_params->insertRow(row);
        auto* nameItem = new QTableWidgetItem(QString::fromStdString(name));
        // Without the editable flag the name cannot be changed. It has to stay as it is because
        // fit() reads it back from the cell to name the parameter in the expression.
        nameItem->setFlags(Qt::ItemIsEnabled);
        m_params->setItem(row, 0, nameItem);
        m_params->setItem(row, 1, new QTableWidgetItem(text(value)));
        auto* free = new QTableWidgetItem();
        free->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        free->setCheckState(Qt::Checked);
        m_params->setItem(row, 2, free);
        auto* sigma = new QTableWidgetItem();
        sigma->setFlags(Qt::ItemIsEnabled);
        m_params->setItem(row, 3, sigma);
    }
}

void FitPotentialWindow::fit()
{
    if (running())
        return;
    // A worker that has finished but was not joined yet is still joinable, and assigning a new
    // thread over it would end the program.
    stopWorker();
    const std::shared_ptr<const Result> run = m_lastRun ? m_lastRun() : nullptr;
    if (!run) {
        m_services.message(kTitle, "Run a problem in the main window first: the fit solves on its grid with its mass.");
        return;
    }
    if (m_params->rowCount() == 0)
        refreshModel();
    Formula f;
    f.expr = m_expr;
    std::vector<std::string> free;
    // The rows are read in order, and onDone writes the results back by the same positions. A
    // value that is not a number ends the fit here, before any state of the window has changed.
    for (int row = 0; row < m_params->rowCount(); ++row) {
        const std::string name = m_params->item(row, 0)->text().toStdString();
        const std::string value = m_params->item(row, 1)->text().toStdString();
        const std::optional<double> v = strictNumber(value);
        if (!v) {
            m_services.message(kTitle, "Parameter " + name + ": '" + value + "' is not a number.");
            return;
        }
        f.params.emplace_back(name, *v);
        if (m_params->item(row, 2)->checkState() == Qt::Checked)
            free.push_back(name);
    }
    if (m_data->text().trimmed().isEmpty()) {
        m_services.message(kTitle, "Choose the file of observed levels or lines (Browse...).");
        return;
    }
    std::string error;
    std::optional<std::vector<Observation>> data = readObservationsFile(m_data->text().trimmed().toStdString(), error);
    if (!data) {
        m_services.message(kTitle, error);
        return;
    }
    // Kept for onDone, which labels each residual with the observation of the same index. The
    // worker gets its own copy, so the two threads share no list.
    m_observations = *data;
    // The grid and the mass come from the last run, while its potential is replaced by the formula
    // and its J is set to 0, as the data bring their own J values.
    Problem p = run->problem();
    p.J = 0;
    p.potential = f;
    // Reset before the thread starts; a flag left over from an earlier cancel would stop the new
    // fit at its first check.
    m_stop = false;
    m_finished = false;
    m_progress->setValue(0);
    m_fitButton->setEnabled(false);
    m_cancel->setEnabled(true);
    m_status->setText(QStringLiteral("Fitting: each step solves the potential once per J of the data..."));
    QPointer<FitPotentialWindow> self(this);
    QPointer<QProgressBar> bar(m_progress);
    // Read here because widgets may not be touched from the worker.
    const bool round = m_round->isChecked();
    // The problem, the observations and the free names are captured by value, so later edits in
    // the window do not reach a running fit.
    m_worker = std::thread([this, self, bar, p, observations = *data, free, round] {
        FitProgress observer(bar, m_stop);
        PotentialFitSettings settings;
        settings.threads = 0;
        PotentialFitOutcome outcome = fitPotential(p, observations, free, &observer, settings);
        // Rounding follows only a successful fit, and whatever it returns replaces that fit. It
        // gets the same observer, so it reports progress and can be stopped the same way.
        if (round && std::holds_alternative<PotentialFit>(outcome))
            outcome = roundSequentially(p, observations, std::get<PotentialFit>(outcome), &observer, settings);
        m_finished = true;
        // The window joins this thread before it is destroyed.
        QMetaObject::invokeMethod(
            self, [self, outcome = std::move(outcome)]() mutable { if (self) self->onDone(std::move(outcome)); },
            Qt::QueuedConnection);
    });
}

// Only asks for a stop and returns at once. The buttons change when the worker's outcome arrives
// in onDone.
void FitPotentialWindow::cancel() { m_stop = true; }

void FitPotentialWindow::onDone(std::variant<PotentialFit, PotentialFitError> outcome)
{
    // Queuing this call was the worker's last step, so the join is short. The test is needed
    // because stopWorker may have joined the thread already.
    if (m_worker.joinable())
        m_worker.join();
    m_fitButton->setEnabled(true);
    m_cancel->setEnabled(false);
    if (const PotentialFitError* e = std::get_if<PotentialFitError>(&outcome)) {
        m_progress->setValue(0);
        // The user asked for this outcome, so the status line is enough and no message is shown.
        // The parameter table is written only further down and so still holds the starting values.
        if (e->kind == PotentialFitError::Kind::Cancelled) {
            m_status->setText(QStringLiteral("Fit cancelled; the parameters are as they were."));
            return;
        }
        m_status->setText(QString::fromStdString(potentialFitErrorText(*e)));
        m_services.message(kTitle, potentialFitErrorText(*e));
        return;
    }
    m_progress->setValue(1000);
    m_fit = std::move(std::get<PotentialFit>(outcome));
    // Parameters are matched to rows by position, and the double bound keeps the loop inside both
    // the table and the fit.
    for (int row = 0; row < m_params->rowCount() && row < static_cast<int>(m_fit->parameters.size()); ++row) {
        const FittedParameter& q = m_fit->parameters[static_cast<std::size_t>(row)];
        // The fitted values take the place of the starting values, so pressing Fit again continues
        // from them, to the 12 digits written here.
        m_params->item(row, 1)->setText(QString::number(q.value, 'g', 12));
        m_params->item(row, 3)->setText(q.free ? QString::number(q.uncertainty, 'g', 3) : QStringLiteral("fixed"));
    }
    m_params->resizeColumnsToContents();
    int outliers = 0;
    std::vector<double> normalized;
    m_residuals->setRowCount(static_cast<int>(m_fit->residuals.size()));
    for (std::size_t i = 0; i < m_fit->residuals.size(); ++i) {
        const FitResidual& r = m_fit->residuals[i];
        // The residuals must come in the order of the observations, since only the index ties the
        // two together.
        const Observation& o = m_observations[i];
        normalized.push_back(r.normalized);
        outliers += r.outlier ? 1 : 0;
        const QString cells[6] = {QString::number(o.line), QString::fromStdString(observationLabel(o)),
                                  QString::number(r.observed, 'f', 4), QString::number(r.calculated, 'f', 4),
                                  QString::number(r.residual, 'f', 4),
                                  QString::fromStdString(format(r.normalized, "0.00")) + (r.outlier ? " *" : "")};
        // The table takes ownership of each item and deletes the one it replaces, so nothing is
        // left over from an earlier fit.
        for (int c = 0; c < 6; ++c)
            m_residuals->setItem(static_cast<int>(i), c, new QTableWidgetItem(cells[c]));
    }
    m_residuals->resizeColumnsToContents();
    // Every residual goes to the plot, outliers included; normalized is empty afterwards and must
    // not be read again.
    m_plot->setResiduals(std::move(normalized));
    QString status = m_fit->standardError
                         ? QStringLiteral("Dimensionless standard error %1").arg(*m_fit->standardError, 0, 'f', 4)
                         : QStringLiteral("As many data as free parameters: no standard error");
    status += QStringLiteral("; %1 iterations, %2 solves").arg(m_fit->iterations).arg(m_fit->solves);
    if (!m_fit->converged)
        status += QStringLiteral("; stopped at the iteration cap before converging");
    if (outliers > 0)
        status += QStringLiteral("; %1 outliers (beyond 3 uncertainties, marked *)").arg(outliers);
    m_status->setText(status);
}

} // namespace quorin
