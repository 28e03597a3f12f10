#include "gui/auto_level_check.h"

#include <QMetaObject>
#include <QPointer>

#include <utility>

namespace quorin {

namespace {

// Nothing to show on the way: the check only has to stop when asked.
class StopObserver : public RunObserver {
public:
    explicit StopObserver(const std::atomic<bool>& stop) : m_stop(stop) {}
    bool stopRequested() override { return m_stop.load(std::memory_order_relaxed); }

private:
    const std::atomic<bool>& m_stop;
};

} // namespace

AutoLevelCheck::AutoLevelCheck(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("AutoLevelCheck"));
}

AutoLevelCheck::~AutoLevelCheck()
{
    m_stop = true;
    join();
}

void AutoLevelCheck::join()
{
    // The engine polls the stop every few milliseconds, so a cancelled check ends at once.
    if (m_worker.joinable())
        m_worker.join();
}

void AutoLevelCheck::start(std::shared_ptr<const Result> run)
{
    cancel();
    join();
    m_check.reset();
    m_run = std::move(run);
    if (!m_run)
        return;
    m_stop = false;
    const int generation = m_generation;
    QPointer<AutoLevelCheck> self(this);
    // The thread holds the run and reads nothing else of the window; the object outlives it
    // (its destructor joins), and the result reaches it through its own event queue.
    m_worker = std::thread([self, generation, run = m_run, this] {
        StopObserver observer(m_stop);
        auto outcome = checkListedLevels(*run, &observer);
        QMetaObject::invokeMethod(
            self,
            [self, generation, outcome = std::move(outcome)]() mutable {
                if (self)
                    self->onDone(generation, std::move(outcome));
            },
            Qt::QueuedConnection);
    });
}

void AutoLevelCheck::cancel()
{
    if (!running())
        return;
    m_stop = true;
    ++m_generation;
    m_run.reset();
}

void AutoLevelCheck::onDone(int generation, std::variant<LevelCheck, RunError> outcome)
{
    if (generation != m_generation || !m_run)
        return; // a cancelled check, or one replaced by a later start
    join();
    if (std::holds_alternative<RunError>(outcome)) {
        m_run.reset();
        return;
    }
    m_check = std::move(std::get<LevelCheck>(outcome));
    emit checked();
}

} // namespace quorin
