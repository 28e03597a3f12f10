#pragma once
// "Quorin Franck-Condon": the main window's last run as the lower electronic state, an upper
// state of its own (source, parameters or a point file, Te, the transition moment) solved on
// the lower state's grid with its mass on a worker thread, and the analysis of the pair: the
// Franck-Condon factors (rows v'', columns v', the strongest band of each row bold), the
// r-centroids and band wavenumbers, and the spectrum drawn with sticks and its profile.
// Copy (tab-separated bands), Save... (CSV) and Export... (the spectrum as PNG, SVG or PDF).
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <variant>

#include "engine/franck_condon.h"
#include "engine/solve.h"
#include "text/point_list.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QProgressBar;
class QPushButton;
class QRectF;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;

namespace quorin {

class Services;

/// Title of the window's message boxes.
inline constexpr const char* kFranckCondonTitle = "Franck-Condon";

/**
 * Draws the spectrum of an analysis into area: the sticks at the band wavenumbers and, when
 * the analysis has a width, the broadened profile over them, each scaled to its own highest
 * value (the axis is relative intensity), with round ticks, axis titles and the kind of
 * spectrum written in the frame. Nothing but a frame when there is no band. Everything is cut
 * to the frame before it is drawn (SVG has no clip of its own here), and thinned to what the
 * frame can show: the strongest stick of each half-pixel column, and the first, lowest, highest
 * and last point of the profile in each, so that no peak is lost.
 */
void drawSpectrumPlot(QPainter& painter, const QRectF& area, const FranckCondon& fc, SpectrumKind kind);

class FranckCondonWindow : public QWidget {
    Q_OBJECT
public:
    /// Upper-state sources, in the order of the source box.
    enum class UpperSource { Morse, DoubleWell, SquareWell, PointFile };

    /// lowerRun gives the main window's last completed run (null before any).
    FranckCondonWindow(Services& services, std::function<std::shared_ptr<const Result>()> lowerRun,
                       QWidget* parent = nullptr);
    ~FranckCondonWindow() override;

    /// Compute: reads the fields, solves the upper state on a worker thread, then the analysis.
    /// A change of the spectrum settings or the levels analyses the pair shown again on the
    /// worker thread (Cancel stops either).
    void compute();
    /// Says which run the lower state is (the main window's last one), or that there is none.
    void describeLowerState();
    /// Asks the running computation to stop.
    void cancel();
    bool running() const { return m_worker.joinable() && !m_finished; }
    /// A computation or an analysis is under way, its outcome not shown yet.
    bool busy() const { return m_busy; }

    /// Takes a point list as the upper state (what the point file's import dialog gives).
    void usePointList(const PointList& list, const QString& fileName);

    /// The last analysis shown, if any.
    const std::optional<FranckCondon>& analysis() const { return m_fc; }
    SpectrumKind spectrumKind() const;

    /// Copy: every band, tab-separated, on the clipboard.
    void copy();
    /// Save...: the bands (or, on the Spectrum tab, the spectrum) as CSV; false when nothing
    /// was written.
    bool save(const QString& path);
    /// Export...: the spectrum plot as PNG, SVG or PDF by the name's suffix.
    bool exportPlot(const QString& path);
    /// File names asked for by Save... and Export...; tests replace the dialogs.
    void setFileNameAsker(std::function<QString(bool exporting)> ask) { m_askFileName = std::move(ask); }

signals:
    /// A computation finished (done, refused, failed or cancelled).
    void finished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUpperGroup(QVBoxLayout* layout);
    void buildResultTabs(QVBoxLayout* layout);
    void relabel();
    void choosePointFile();
    void stopWorker();
    std::optional<Potential> upperPotential();
    std::optional<FranckCondonOptions> analysisOptions();
    /// Runs the upper problem (or takes the upper run given) and the analysis on the worker thread.
    void startWorker(std::shared_ptr<const Result> lower, std::optional<Problem> upperProblem,
                     std::shared_ptr<const Result> upperRun, FranckCondonOptions options, const QString& status);
    void onDone(std::variant<std::shared_ptr<const Result>, RunError, FranckCondonError> outcome, FranckCondon fc);
    void reanalyse();
    void showAnalysis(const FranckCondon& fc);
    void refuse(const std::string& sentence);
    void askAndSave(bool exporting);

    Services& m_services;
    std::function<std::shared_ptr<const Result>()> m_lowerRun;
    std::function<QString(bool)> m_askFileName;
    QString m_folder;

    QLabel* m_lowerLabel = nullptr;
    QComboBox* m_source = nullptr;
    QLabel* m_paramLabel[6] = {};
    QLineEdit* m_param[6] = {};
    QPushButton* m_pointFile = nullptr;
    QLabel* m_pointSummary = nullptr;
    QLineEdit* m_Te = nullptr;
    QLineEdit* m_mu = nullptr;
    QLineEdit* m_muX0 = nullptr;
    QComboBox* m_muUnit = nullptr;
    QLineEdit* m_vmaxLower = nullptr;
    QLineEdit* m_vmaxUpper = nullptr;
    QCheckBox* m_unbound = nullptr;
    QPushButton* m_compute = nullptr;
    QPushButton* m_cancel = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTableWidget* m_fcfTable = nullptr;
    QTableWidget* m_centroidTable = nullptr;
    QTableWidget* m_wavenumberTable = nullptr;
    QComboBox* m_kind = nullptr;
    QComboBox* m_shape = nullptr;
    QLineEdit* m_temperature = nullptr;
    QLineEdit* m_fwhm = nullptr;
    QWidget* m_plot = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_export = nullptr;

    std::optional<PointList> m_points;
    std::thread m_worker;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{true};
    bool m_busy = false;       ///< set by startWorker, cleared when its outcome is shown
    bool m_reanalysing = false; ///< the work under way analyses the pair shown again
    int m_generation = 0;
    std::shared_ptr<const Result> m_lower;
    std::shared_ptr<const Result> m_pendingLower; ///< the lower state of the computation under way
    std::shared_ptr<const Result> m_upper;
    std::optional<FranckCondon> m_fc;
    SpectrumKind m_shownKind = SpectrumKind::Absorption;
};

/// Tools > "Franck-Condon..." of a window: opens (and keeps) the Franck-Condon window.
class FranckCondonTool : public QObject {
    Q_OBJECT
public:
    /// Adds the entry to tools; the window belongs to parent.
    FranckCondonTool(QMenu* tools, Services& services, std::function<std::shared_ptr<const Result>()> lowerRun,
                     QWidget* parent);
    void open();
    FranckCondonWindow* window() const { return m_window; }

private:
    Services& m_services;
    std::function<std::shared_ptr<const Result>()> m_lowerRun;
    QWidget* m_parent;
    FranckCondonWindow* m_window = nullptr;
};

} // namespace quorin
