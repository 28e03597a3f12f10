/*
 * Checks the listed levels of a run on a worker thread and shows the outcome row by row in a
 * table. check() starts the thread, which posts its progress and its outcome back through the
 * event queue, so widgets are touched on the window's thread alone. onDone() takes the outcome if
 * its generation number is still the current one, and showCheck() fills the table; showFinished()
 * reaches the same display from a check made elsewhere. The thread must be joined before m_stop is
 * cleared, m_worker is assigned again or the window is destroyed, and stopWorker() does this.
 */
#include "gui/level_check_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "engine/analysis_rules.h"
#include "gui/core/services.h"
#include "gui/read_only_widgets.h"
#include "text/level_check_text.h"
#include "text/messages.h"
#include "text/number_text.h"

namespace quorin {

namespace {

// Reports progress to the window (through its event queue) and stops when asked.
class WorkerObserver : public RunObserver {
public:
    WorkerObserver(QPointer<QProgressBar> bar, std::atomic<bool>& stop) : m_bar(std::move(bar)), m_stop(stop) {}
    bool stopRequested() override { return m_stop.load(); }
    void progress(double f) override
    {
        // The bar runs from 0 to 1000, so fractions of 0.1234 and 0.1239 both give 123 and only
        // the first is posted. That keeps the event queue from filling with equal values.
        const int value = static_cast<int>(1000 * f);
        if (value == m_last)
            return;
        m_last = value;
        // The posted call takes its own copy of the pointer, as the observer lives on the worker's
        // stack and may be gone when the call is run.
        QPointer<QProgressBar> bar = m_bar;
        QMetaObject::invokeMethod(
            bar, [bar, value] { if (bar) bar->setValue(value); }, Qt::QueuedConnection);
    }

private:
    QPointer<QProgressBar> m_bar;
    std::atomic<bool>& m_stop;
    int m_last = -1;
};

} // namespace

LevelCheckWindow::LevelCheckWindow(Services& services, QWidget* parent) : QWidget(parent, Qt::Window), m_services(services)
{
    setObjectName(QStringLiteral("LevelCheck"));
    setWindowTitle(QStringLiteral("Quorin level check"));
    auto* layout = new QVBoxLayout(this);
    m_heading = new QLabel(this);
    m_heading->setWordWrap(true);
    layout->addWidget(m_heading);

    auto* bar = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("CheckProgress"));
    m_progress->setRange(0, 1000);
    m_progress->setAccessibleName(QStringLiteral("Check progress"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("CheckCancel"));
    m_copy = new QPushButton(QStringLiteral("Copy"), this);
    m_copy->setObjectName(QStringLiteral("CheckCopy"));
    m_copy->setEnabled(false);
    bar->addWidget(m_progress, 1);
    bar->addWidget(m_cancel);
    bar->addWidget(m_copy);
    layout->addLayout(bar);

    m_table = readOnlyTable(this, "CheckTable", QStringLiteral("Level check"));
    m_table->setTabKeyNavigation(false);
    layout->addWidget(m_table, 1);

    m_note = new QLabel(this);
    m_note->setWordWrap(true);
    layout->addWidget(m_note);

    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
    connect(m_copy, &QPushButton::clicked, this, [this] { onCopy(); });
    resize(820, 480);
}

// The worker uses m_stop and m_finished through this, and a std::thread destroyed while joinable
// ends the program, so it is joined first.
LevelCheckWindow::~LevelCheckWindow()
{
    stopWorker();
}

// A thread that has finished but has not been joined is still joinable, so this also clears up
// after a completed check. The join blocks the caller until checkLevels() has returned.
void LevelCheckWindow::stopWorker()
{
    if (m_worker.joinable()) {
        m_stop = true;
        m_worker.join();
    }
}

void LevelCheckWindow::check(std::shared_ptr<const Result> result)
{
    stopWorker();
    m_result = std::move(result);
    if (!m_result) {
        m_services.message(kCheckTitle, kCheckNoLevelsText);
        return;
    }
    const Problem& p = m_result->problem();
    // Levels count from 0, so 40 listed levels read as v = 0 to 39.
    m_heading->setText(QStringLiteral("Checking levels v = 0 to %1 of the last run (%2 points, %3 to %4 \u00C5)...")
                           .arg(listedLevels(m_result->points()) - 1)
                           .arg(m_result->points())
                           .arg(QString::fromStdString(numberText(p.grid.xmin)))
                           .arg(QString::fromStdString(numberText(p.grid.xmax))));
    m_progress->setValue(0);
    m_cancel->setEnabled(true);
    // Cleared only after the join above; any earlier, and the old worker could miss its request to
    // stop.
    m_stop = false;
    m_finished = false;

    std::shared_ptr<const Result> run = m_result;
    QPointer<LevelCheckWindow> self(this);
    QPointer<QProgressBar> bar(m_progress);
    const int generation = ++m_generation;
    m_worker = std::thread([run, self, bar, generation, this] {
        WorkerObserver observer(bar, m_stop);
        auto outcome = checkLevels(*run, listedLevels(run->points()), &observer);
        // Set before the outcome is posted, so running() can already be false while onDone() is
        // still waiting in the queue.
        m_finished = true;
        // The window is destroyed only after this thread is joined, so self is checked on the
        // window's own thread; a result of an earlier, replaced check is dropped there.
        QMetaObject::invokeMethod(
            self,
            [self, generation, outcome = std::move(outcome)]() mutable {
                if (self && generation == self->m_generation)
                    self->onDone(std::move(outcome));
            },
            Qt::QueuedConnection);
    });
}

void LevelCheckWindow::showFinished(std::shared_ptr<const Result> result, const LevelCheck& check)
{
    stopWorker();
    ++m_generation; // the stopped check's result, if on its way, is dropped
    m_finished = true;
    m_result = std::move(result);
    m_check = check;
    m_cancel->setEnabled(false);
    m_progress->setValue(1000);
    showCheck(*m_check);
}

// Only raises the flag and returns at once. The display changes later, when onDone() receives the
// outcome of the stopped worker.
void LevelCheckWindow::cancel()
{
    m_stop = true;
}

void LevelCheckWindow::onDone(std::variant<LevelCheck, RunError> outcome)
{
    if (m_worker.joinable())
        m_worker.join();
    m_cancel->setEnabled(false);
    // On any error m_check and the table are left alone, so Copy still gives the previous check if
    // there is one.
    if (const RunError* e = std::get_if<RunError>(&outcome)) {
        m_progress->setValue(0);
        if (*e == RunError::Cancelled) {
            m_heading->setText(m_check ? QStringLiteral("The check was cancelled; the table shows the previous check.")
                                       : QStringLiteral("The check was cancelled."));
        } else {
            const MessageText m = runErrorMessage(*e);
            m_heading->setText(QStringLiteral("The check could not be completed: %1").arg(QString::fromUtf8(m.text)));
        }
        emit finished();
        return;
    }
    m_progress->setValue(1000);
    m_check = std::move(std::get<LevelCheck>(outcome));
    showCheck(*m_check);
    emit finished();
}

void LevelCheckWindow::showCheck(const LevelCheck& check)
{
    int converged = 0;
    for (const LevelCheckRow& row : check.rows)
        converged += row.verdict == Verdict::Converged;
    m_heading->setText(QStringLiteral("%1 of %2 listed levels are converged to 0.05 cm-1.")
                           .arg(converged)
                           .arg(static_cast<int>(check.rows.size())));
    const std::vector<std::string> headings = levelCheckHeadings(check);
    m_table->clear();
    m_table->setColumnCount(static_cast<int>(headings.size()));
    m_table->setRowCount(static_cast<int>(check.rows.size()));
    QStringList labels;
    for (const std::string& h : headings)
        labels << QString::fromStdString(h);
    m_table->setHorizontalHeaderLabels(labels);
    // The row index is also the level number passed to levelCheckCells(). The last cell of a row
    // is set to the left and the others to the right: of six cells, 0 to 4 go right and 5 left.
    for (int v = 0; v < static_cast<int>(check.rows.size()); ++v) {
        const std::vector<std::string> cells = levelCheckCells(check, v);
        for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(cells[static_cast<std::size_t>(c)]));
            item->setTextAlignment(c + 1 < static_cast<int>(cells.size()) ? Qt::AlignRight | Qt::AlignVCenter
                                                                         : Qt::AlignLeft | Qt::AlignVCenter);
            m_table->setItem(v, c, item);
        }
    }
    m_table->resizeColumnsToContents();
    m_note->setText(QString::fromStdString(levelCheckNote(check)));
    m_copy->setEnabled(true);
}

void LevelCheckWindow::onCopy()
{
    if (m_check)
        m_services.setClipboardText(levelCheckText(*m_check));
}

// The window closes without waiting for the worker; the join is left to onDone(), the next check
// or the destructor.
void LevelCheckWindow::closeEvent(QCloseEvent* event)
{
    cancel();
    QWidget::closeEvent(event);
}

} // namespace quorin
