#pragma once
// "Line List": the lines of the Rovibrational Levels window's E(v, J) with a dipole function,
// nuclear-spin weights and a temperature: a table of every line, a plot of the sticks or a
// broadened cross section, and the list saved as ExoMol files or a HITRAN-style csv. The
// list is made on a worker thread with progress and Cancel.
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <variant>

#include "engine/line_list.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

namespace quorin {

class Services;
class LineTableModel;
class SpectrumView;

class LineListWindow : public QWidget {
    Q_OBJECT
public:
    explicit LineListWindow(Services& services, QWidget* parent = nullptr);
    ~LineListWindow() override;

    void setLevels(std::shared_ptr<const RovibLevels> levels);
    void compute();
    void cancel();
    const LineList* list() const { return m_list.get(); }
    /// Writes PREFIX.states, .trans, .pf (1 to 5000 K) and .def.json; false (and a message) on failure.
    bool saveExomol(const QString& prefix);
    bool saveCsv(const QString& path);
    QLineEdit* dipoleEdit() const { return m_dipole; }

signals:
    void finished();

private:
    struct Done {
        std::variant<LineList, LineListError> list;
        std::optional<LineSpectrum> spectrum;
        std::optional<LineSpectrumError> spectrumError;
    };
    void onDone(Done done);
    std::optional<LineListOptions> options();
    std::optional<LineSpectrumOptions> spectrumOptions();
    void stopWorker();

    Services& m_services;
    QLabel* m_heading = nullptr;
    QLineEdit* m_dipole = nullptr;
    QLineEdit* m_x0 = nullptr;
    QComboBox* m_unit = nullptr;
    QLineEdit* m_T = nullptr;
    QLineEdit* m_even = nullptr;
    QLineEdit* m_odd = nullptr;
    QComboBox* m_profile = nullptr;
    QLineEdit* m_gauss = nullptr;
    QLineEdit* m_lorentz = nullptr;
    QPushButton* m_compute = nullptr;
    QPushButton* m_cancel = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QTableView* m_table = nullptr;
    LineTableModel* m_model = nullptr;
    SpectrumView* m_plot = nullptr;
    QPushButton* m_saveExomol = nullptr;
    QPushButton* m_saveCsv = nullptr;
    std::shared_ptr<const RovibLevels> m_levels;
    std::shared_ptr<const LineList> m_list;
    std::thread m_worker;
    std::atomic<bool> m_stop{false};
    int m_generation = 0;
};

} // namespace quorin
