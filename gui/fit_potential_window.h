#pragma once
// The "Fit Potential" window: a potential's parameters (the main window's last run, Morse, EMO
// or MLR) fitted to a file of observed levels or lines on a worker thread, with progress and
// Cancel, then the parameters with their uncertainties, the standard error and the residuals
// drawn and listed.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <QWidget>

#include "engine/potential_fit.h"
#include "engine/solve.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace quorin {

class Services;

/// Residuals in units of their uncertainty against the datum's number, the +-3 band marked.
class ResidualPlot : public QWidget {
    Q_OBJECT
public:
    explicit ResidualPlot(QWidget* parent = nullptr);
    void setResiduals(std::vector<double> normalized);
    QSize sizeHint() const override { return {480, 200}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::vector<double> m_values;
};

class FitPotentialWindow : public QWidget {
    Q_OBJECT
public:
    FitPotentialWindow(Services& services, std::function<std::shared_ptr<const Result>()> lastRun,
                       QWidget* parent = nullptr);
    ~FitPotentialWindow() override;

    /// Sets the data file's name, as Browse... does.
    void setDataFile(const QString& path);
    /// Fit: reads the model, the parameters and the data, then fits on the worker thread.
    void fit();
    void cancel();
    bool running() const { return m_worker.joinable() && !m_finished; }
    /// The last fit shown, if any.
    const std::optional<PotentialFit>& lastFit() const { return m_fit; }
    /// Fills the parameter table for the chosen model from the main window's last run.
    void refreshModel();

private:
    void onDone(std::variant<PotentialFit, PotentialFitError> outcome);
    void stopWorker();

    Services& m_services;
    std::function<std::shared_ptr<const Result>()> m_lastRun;
    QLineEdit* m_data = nullptr;
    QComboBox* m_model = nullptr;
    QTableWidget* m_params = nullptr;
    QCheckBox* m_round = nullptr;
    QPushButton* m_fitButton = nullptr;
    QPushButton* m_cancel = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    ResidualPlot* m_plot = nullptr;
    QTableWidget* m_residuals = nullptr;
    std::string m_expr;
    std::vector<Observation> m_observations;
    std::optional<PotentialFit> m_fit;
    std::thread m_worker;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
};

} // namespace quorin
