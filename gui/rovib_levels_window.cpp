/*
 * Solves a run's levels for a series of J values on a worker thread and shows them as a table that
 * can be copied, saved or passed to the line list. compute() copies the problem and the limits,
 * starts the thread and returns; progress and the outcome come back as queued calls, so widgets
 * are touched only on the GUI thread. onDone() joins the thread, then either reports the error or
 * stores the levels and calls showLevels(). The atomic m_stop is the one member the worker reads
 * while it runs, and m_generation lets an outcome from a replaced computation be dropped. A worker
 * has to be joined before another starts or the window is destroyed.
 */
#include "gui/rovib_levels_window.h"

#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gui/core/services.h"
#include "gui/line_list_window.h"
#include "text/line_list_files.h"
#include "text/number_text.h"

namespace quorin {

namespace {

const char* const kTitle = "Rovibrational Levels";

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Progress to the bar through the window's event queue, and the stop asked for.
class ProgressObserver : public RunObserver {
public:
    // Keeps a reference to the window's stop flag, so the window must outlive the observer; the
    // join in the destructor ensures it.
    ProgressObserver(QPointer<QProgressBar> bar, std::atomic<bool>& stop) : m_bar(std::move(bar)), m_stop(stop) {}
    bool stopRequested() override { return m_stop.load(); }
    void progress(double f) override
    {
        // The bar runs from 0 to 1000, so 0.4567 becomes 456. Posting only when this whole number
        // changes keeps a fast solver from flooding the event queue.
        const int value = static_cast<int>(1000 * f);
        if (value == m_last)
            return;
        m_last = value;
        // The queued call may run after this observer is gone, so it captures its own copy of the
        // pointer and not the member.
        QPointer<QProgressBar> bar = m_bar;
        QMetaObject::invokeMethod(
            bar, [bar, value] { if (bar) bar->setValue(value); }, Qt::QueuedConnection);
    }

private:
    QPointer<QProgressBar> m_bar;
    std::atomic<bool>& m_stop;
    // Starts at -1, a value the bar never gets, so that a first progress of 0 is posted too.
    int m_last = -1;
};

} // namespace

RovibLevelsWindow::RovibLevelsWindow(Services& services, QWidget* parent) : QWidget(parent, Qt::Window), m_services(services)
{
    setObjectName(QStringLiteral("RovibLevelsWindow"));
    setWindowTitle(QString::fromLatin1(kTitle));
    auto* layout = new QVBoxLayout(this);
    m_heading = new QLabel(QStringLiteral("Run a diatomic problem in the main window first."), this);
    m_heading->setWordWrap(true);
    layout->addWidget(m_heading);

    auto* form = new QFormLayout;
    m_jmax = new QSpinBox(this);
    m_jmax->setObjectName(QStringLiteral("RovibJmax"));
    m_jmax->setRange(0, kMaxRotationalJ);
    m_jmax->setValue(20);
    m_vmax = new QSpinBox(this);
    m_vmax->setObjectName(QStringLiteral("RovibVmax"));
    m_vmax->setRange(-1, 100000);
    m_vmax->setValue(-1);
    // Qt shows this text in place of the minimum, -1, which compute() turns into no limit on v.
    m_vmax->setSpecialValueText(QStringLiteral("every bound level"));
    form->addRow(QStringLiteral("J max"), m_jmax);
    form->addRow(QStringLiteral("v max"), m_vmax);
    layout->addLayout(form);

    auto* run = new QHBoxLayout;
    m_compute = new QPushButton(QStringLiteral("Compute"), this);
    m_compute->setObjectName(QStringLiteral("RovibCompute"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("RovibCancel"));
    m_cancel->setEnabled(false);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    run->addWidget(m_compute);
    run->addWidget(m_cancel);
    run->addWidget(m_progress, 1);
    layout->addLayout(run);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("RovibStatus"));
    layout->addWidget(m_status);

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("RovibTable"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_table, 1);

    auto* buttons = new QHBoxLayout;
    m_copy = new QPushButton(QStringLiteral("Copy"), this);
    m_save = new QPushButton(QStringLiteral("Save..."), this);
    m_lines = new QPushButton(QStringLiteral("Line List..."), this);
    m_lines->setObjectName(QStringLiteral("RovibLineList"));
    // These need levels to work on and stay disabled until showLevels() has filled the table.
    for (QPushButton* b : {m_copy, m_save, m_lines}) {
        b->setEnabled(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(m_compute, &QPushButton::clicked, this, [this] { compute(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
    connect(m_copy, &QPushButton::clicked, this, [this] { m_services.setClipboardText(tableText('\t')); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_lines, &QPushButton::clicked, this, [this] { openLineList(); });
    resize(820, 560);
}

// The worker reads m_stop through this window, and destroying a std::thread that is still joinable
// ends the program, so the join comes before any member goes.
RovibLevelsWindow::~RovibLevelsWindow() { stopWorker(); }

// Asks the worker to stop and blocks the calling thread until rovibLevels() returns. An outcome it
// has already queued is not removed; the generation number deals with that.
void RovibLevelsWindow::stopWorker()
{
    if (m_worker.joinable()) {
        m_stop = true;
        m_worker.join();
    }
}

// Only sets the run the next compute() will use. Levels already in the table stay, and a
// computation under way continues with its own copy of the problem.
void RovibLevelsWindow::setRun(std::shared_ptr<const Result> result)
{
    m_result = std::move(result);
    if (!m_result) {
        m_heading->setText(QStringLiteral("Run a diatomic problem in the main window first."));
        return;
    }
    const Problem& p = m_result->problem();
    m_heading->setText(QStringLiteral("The main window's last run: %1 points on %2 to %3 A, mass %4 amu. Each J is "
                                      "solved again on this grid.")
                           .arg(p.grid.points)
                           .arg(qs(numberText(p.grid.xmin)), qs(numberText(p.grid.xmax)), qs(numberText(p.mass))));
}

void RovibLevelsWindow::compute()
{
    // Assigning to m_worker while it is joinable would end the program, so an earlier worker is
    // finished first, even one that has ended but whose onDone() has not run.
    stopWorker();
    if (!m_result) {
        m_services.message(kTitle, "Run a diatomic problem in the main window first: its grid, mass and curve are used.");
        return;
    }
    // Copied by value for the thread, so a later setRun() can replace m_result without affecting
    // the solve.
    const Problem p = m_result->problem();
    const int Jmax = m_jmax->value();
    const std::optional<int> vmax = m_vmax->value() < 0 ? std::nullopt : std::optional<int>(m_vmax->value());
    // Cleared only after the earlier worker has been joined; done sooner, that worker could miss
    // its request to stop.
    m_stop = false;
    m_compute->setEnabled(false);
    m_cancel->setEnabled(true);
    m_progress->setValue(0);
    m_status->setText(QStringLiteral("Solving J = 0 to %1...").arg(Jmax));
    QPointer<RovibLevelsWindow> self(this);
    QPointer<QProgressBar> bar(m_progress);
    // If computation 1 has queued its outcome when computation 2 starts, the outcome arrives with
    // generation 1 while m_generation is 2, and it is ignored.
    const int generation = ++m_generation;
    m_worker = std::thread([this, self, bar, generation, p, Jmax, vmax] {
        ProgressObserver observer(bar, m_stop);
        std::variant<RovibLevels, RovibError> outcome = rovibLevels(p, Jmax, vmax, &observer);
        // Delivers the outcome to the GUI thread. The lambda is mutable because it moves the
        // outcome on to onDone().
        QMetaObject::invokeMethod(
            self,
            [self, generation, outcome = std::move(outcome)]() mutable {
                if (self && generation == self->m_generation)
                    self->onDone(std::move(outcome));
            },
            Qt::QueuedConnection);
    });
}

// Only raises the flag and returns. The buttons change back in onDone(), when the worker's outcome
// arrives.
void RovibLevelsWindow::cancel() { m_stop = true; }

// Runs on the GUI thread for the current generation. On failure or cancellation the earlier levels
// and table are left in place; finished() is emitted on either path.
void RovibLevelsWindow::onDone(std::variant<RovibLevels, RovibError> outcome)
{
    // The thread has nothing left to do after queuing its outcome, so the join is short; it also
    // makes busy() false before finished() is emitted. The thread may already be joined if
    // compute() stopped it and then found no run.
    if (m_worker.joinable())
        m_worker.join();
    m_compute->setEnabled(true);
    m_cancel->setEnabled(false);
    if (const auto* e = std::get_if<RovibError>(&outcome)) {
        m_progress->setValue(0);
        // Cancelling is the user's own choice and gets a status line, not a message box.
        if (e->kind == RovibError::Kind::Run && e->run == RunError::Cancelled) {
            m_status->setText(QStringLiteral("Cancelled."));
        } else {
            m_status->clear();
            m_services.message(kTitle, rovibErrorText(*e));
        }
        emit finished();
        return;
    }
    m_progress->setValue(1000);
    // Held as a shared pointer to const, so the line list window can be given the same levels
    // without a copy of them.
    m_levels = std::make_shared<const RovibLevels>(std::move(std::get<RovibLevels>(outcome)));
    m_status->setText(QStringLiteral("E(v, J) in cm-1 on the potential's scale; quasibound levels are not yet "
                                     "marked."));
    showLevels();
    if (m_lineList)
        m_lineList->setLevels(m_levels);
    emit finished();
}

// Rebuilds the whole table from m_levels, which must be set. Columns 0 and 1 hold B_v and D_v, and
// J has column 2 + J.
void RovibLevelsWindow::showLevels()
{
    const RovibLevels& r = *m_levels;
    // The J columns can differ in length, so the longest sets the row count. If J = 0 has 10
    // levels and J = 5 has 8, rows 8 and 9 of column 7 stay without an item.
    int rows = 0;
    for (const RovibJ& j : r.J)
        rows = std::max(rows, j.count());
    rows = std::max(rows, static_cast<int>(r.rotational.size()));
    const int columns = 2 + static_cast<int>(r.J.size());
    m_table->clear();
    m_table->setRowCount(rows);
    m_table->setColumnCount(columns);
    QStringList headers{QStringLiteral("B_v (cm-1)"), QStringLiteral("D_v (cm-1)")};
    for (std::size_t j = 0; j < r.J.size(); ++j)
        headers << QStringLiteral("J = %1").arg(j);
    m_table->setHorizontalHeaderLabels(headers);
    QStringList rowsLabels;
    for (int v = 0; v < rows; ++v)
        rowsLabels << QStringLiteral("v = %1").arg(v);
    m_table->setVerticalHeaderLabels(rowsLabels);
    const auto cell = [this](int row, int column, const std::string& text) {
        auto* item = new QTableWidgetItem(qs(text));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(row, column, item);
    };
    for (std::size_t v = 0; v < r.rotational.size(); ++v) {
        cell(static_cast<int>(v), 0, fixedText(r.rotational[v].B, 8));
        // D is optional, and a level without one gets an empty cell.
        cell(static_cast<int>(v), 1, r.rotational[v].D ? scientificText(*r.rotational[v].D, 6) : "");
    }
    for (std::size_t j = 0; j < r.J.size(); ++j)
        for (int v = 0; v < r.J[j].count(); ++v)
            cell(v, 2 + static_cast<int>(j), fixedText(r.J[j].energy[static_cast<std::size_t>(v)], 4));
    m_table->resizeColumnsToContents();
    for (QPushButton* b : {m_copy, m_save, m_lines})
        b->setEnabled(true);
}

// Gives the levels as text with a header line, one line per v and the chosen separator: a tab for
// the clipboard, a comma for the file. Empty when nothing has been computed.
std::string RovibLevelsWindow::tableText(char separator) const
{
    if (!m_levels)
        return {};
    const RovibLevels& r = *m_levels;
    std::string out = "v";
    out += separator;
    out += "B_v (cm-1)";
    out += separator;
    out += "D_v (cm-1)";
    for (std::size_t j = 0; j < r.J.size(); ++j)
        out += separator + std::string("J=") + std::to_string(j);
    out += '\n';
    int rows = 0;
    for (const RovibJ& j : r.J)
        rows = std::max(rows, j.count());
    for (int v = 0; v < rows; ++v) {
        out += std::to_string(v);
        const std::size_t k = static_cast<std::size_t>(v);
        out += separator;
        out += k < r.rotational.size() ? fixedText(r.rotational[k].B, 8) : "";
        out += separator;
        out += k < r.rotational.size() && r.rotational[k].D ? scientificText(*r.rotational[k].D, 6) : "";
        for (const RovibJ& j : r.J) {
            // Written even when this J has no level v, so the fields after it stay under their own
            // headings. With 8 levels at J = 5, line v = 8 has an empty field there.
            out += separator;
            if (v < j.count())
                out += fixedText(j.energy[k], 4);
        }
        out += '\n';
    }
    return out;
}

void RovibLevelsWindow::save()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Rovibrational Levels"), QString(),
                                                      QStringLiteral("CSV files (*.csv);;All files (*)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    const std::string csv = tableText(',');
    // QSaveFile writes to a temporary file and replaces the target only in commit(). If opening,
    // writing or committing fails, the chain stops there and a file already at the path keeps its
    // contents.
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(csv.data(), static_cast<qint64>(csv.size())) == static_cast<qint64>(csv.size()) &&
                         file.commit();
    if (!written)
        m_services.message(kTitle, QDir::toNativeSeparators(path).toStdString() + " could not be written: " +
                                       file.errorString().toStdString());
}

// Creates the window on first use as a child of this one and reuses it afterwards. The current
// levels are handed over on each opening, and onDone() passes on new ones once the window exists.
void RovibLevelsWindow::openLineList()
{
    if (!m_lineList)
        m_lineList = new LineListWindow(m_services, this);
    m_lineList->setLevels(m_levels);
    m_lineList->show();
    m_lineList->raise();
    m_lineList->activateWindow();
}

} // namespace quorin
