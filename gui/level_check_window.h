#pragma once
// "Quorin level check": the last completed run solved again at twice the points and on a
// wider range, on a worker thread with a progress bar and Cancel, and a verdict per level.
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "engine/level_check.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace quorin {

class Services;

class LevelCheckWindow : public QWidget {
    Q_OBJECT
public:
    LevelCheckWindow(Services& services, QWidget* parent = nullptr);
    ~LevelCheckWindow() override;

    /// Starts the check of a run's listed levels (any check under way is cancelled first).
    void check(std::shared_ptr<const Result> result);
    /// Shows a check of the run that has already finished (the one that follows every run),
    /// without solving again; any check under way is stopped first.
    void showFinished(std::shared_ptr<const Result> result, const LevelCheck& check);
    /// Asks the running check to stop; the table keeps what it showed before.
    void cancel();
    bool running() const { return m_worker.joinable() && !m_finished; }
    /// The last finished check, if any.
    const std::optional<LevelCheck>& lastCheck() const { return m_check; }

signals:
    /// A check finished (completed, failed or cancelled).
    void finished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void stopWorker();
    void onDone(std::variant<LevelCheck, RunError> outcome);
    void showCheck(const LevelCheck& check);
    void onCopy();

    Services& m_services;
    QLabel* m_heading = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_copy = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_note = nullptr;

    std::thread m_worker;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{true};
    int m_generation = 0;
    std::shared_ptr<const Result> m_result;
    std::optional<LevelCheck> m_check;
};

} // namespace quorin
