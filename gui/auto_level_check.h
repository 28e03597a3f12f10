#pragma once
// The level check that follows every completed run of the main window: the run solved again
// at twice the points and on a wider range (checkListedLevels) on a worker thread, so that Done
// comes when the run is done and the verdicts follow a moment later. A new Start, a change of
// source or an edit of a field cancels it; the result of a cancelled check is dropped.
#include <QObject>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "engine/level_check.h"

namespace quorin {

class AutoLevelCheck : public QObject {
    Q_OBJECT
public:
    explicit AutoLevelCheck(QObject* parent = nullptr);
    /// Stops the check under way and waits for its thread.
    ~AutoLevelCheck() override;

    /// Starts the check of a completed run; a check under way, or a finished one, is dropped.
    void start(std::shared_ptr<const Result> run);
    /// Asks the check under way to stop and forgets its run: nothing more is reported of it. A
    /// finished check stays, as it still describes its run.
    void cancel();

    /// A check is under way.
    bool running() const { return m_run && !m_check; }
    /// The run being checked or checked last; empty after a cancel.
    const std::shared_ptr<const Result>& run() const { return m_run; }
    /// The finished check of run(), if it has finished.
    const std::optional<LevelCheck>& check() const { return m_check; }

signals:
    /// The check of run() has finished: check() holds it (a re-solve that failed leaves its
    /// levels "not checked", with the reason).
    void checked();

private:
    void join();
    void onDone(int generation, std::variant<LevelCheck, RunError> outcome);

    std::thread m_worker;
    std::atomic<bool> m_stop{false};
    int m_generation = 0; // which start() a result belongs to; a cancel moves it on
    std::shared_ptr<const Result> m_run;
    std::optional<LevelCheck> m_check;
};

} // namespace quorin
