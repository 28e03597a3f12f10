#pragma once
// "Rovibrational Levels": E(v, J) of the main window's last run for every J up to J max (v
// rows, J columns), B_v and D_v beside, copied or saved as csv; the levels feed the "Line List"
// window. The levels are computed on a worker thread with progress and Cancel.
#include <QWidget>

#include <atomic>
#include <memory>
#include <thread>
#include <variant>

#include "engine/rovib_levels.h"
#include "engine/solve.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace quorin {

class Services;
class LineListWindow;

class RovibLevelsWindow : public QWidget {
    Q_OBJECT
public:
    explicit RovibLevelsWindow(Services& services, QWidget* parent = nullptr);
    ~RovibLevelsWindow() override;

    /// The run whose problem the levels are computed for (nothing: no run yet).
    void setRun(std::shared_ptr<const Result> result);
    /// Starts the computation with the J max and v max shown.
    void compute();
    void cancel();
    bool busy() const { return m_worker.joinable(); }
    const RovibLevels* levels() const { return m_levels.get(); }
    LineListWindow* lineListWindow() const { return m_lineList; }
    QSpinBox* jmaxBox() const { return m_jmax; }
    QSpinBox* vmaxBox() const { return m_vmax; }

signals:
    void finished();

private:
    void onDone(std::variant<RovibLevels, RovibError> outcome);
    void showLevels();
    std::string tableText(char separator) const;
    void save();
    void openLineList();
    void stopWorker();

    Services& m_services;
    QLabel* m_heading = nullptr;
    QSpinBox* m_jmax = nullptr;
    QSpinBox* m_vmax = nullptr;
    QPushButton* m_compute = nullptr;
    QPushButton* m_cancel = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QTableWidget* m_table = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_lines = nullptr;
    LineListWindow* m_lineList = nullptr;
    std::shared_ptr<const Result> m_result;
    std::shared_ptr<const RovibLevels> m_levels;
    std::thread m_worker;
    std::atomic<bool> m_stop{false};
    int m_generation = 0;
};

} // namespace quorin
