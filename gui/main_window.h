#pragma once
// The main window "Quorin": source options, grid range, mass, the seven parameter rows,
// Start with its status marks, the two result tables, the fit frame, the clipboard buttons
// and Thermo. It owns the window's record (WindowState) and builds the controls; its roles are
// classes of their own: SourceLogic (what choosing a source does), WindowRunHost (the window as
// a run sees it), WindowAnalyses (fit and thermodynamics) and ClipboardActions.
#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "engine/level_check.h"
#include "gui/core/clipboard_commands.h"
#include "gui/core/run_pipeline.h"
#include "gui/core/window_analyses.h"
#include "gui/core/window_state.h"
#include "gui/diatomic_tools.h"
#include "gui/file_actions.h"
#include "gui/core/services.h"
#include "text/messages.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace quorin {

class AutoLevelCheck;
class ResultsGrid;
class PlotWindow;
class ThermoWindow;
class LevelCheckWindow;
class SourceLogic;
class WindowRunHost;

class MainWindow : public QMainWindow, public FileHost, public DiatomicHost {
    Q_OBJECT
public:
    explicit MainWindow(Services& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    /// Start-up: column widths of the level table, the window at the top-left corner and
    /// the About box, all before the window is first shown.
    void startUp();

    WindowState& state() { return m_state; }
    const WindowState& state() const { return m_state; }
    ResultsGrid& levelGrid() { return *m_levelTable; }
    const ResultsGrid& levelGrid() const override;
    ResultsGrid& expectationGrid() { return *m_expectationTable; }
    PlotWindow* plotWindow() { return m_plotWindow; }
    LevelCheckWindow* levelCheckWindow() { return m_checkWindow; }
    /// The hints on the levels of the last completed run.
    const LevelHints& levelHints() const { return m_hints; }
    /// The level check that follows every completed run; its verdicts replace the hints in the
    /// status bar and on the grey rows.
    AutoLevelCheck& autoLevelCheck() { return *m_autoCheck; }
    /// Tools > Check Levels...: the level check of the last completed run.
    void checkLevels();
    /// The Tools menu, for the windows that work on the last run.
    QMenu* toolsMenu() override { return m_tools; }
    ThermoWindow* thermoWindow() { return m_thermoWindow; }

    /// The File menu's commands (open and save).
    FileActions& fileActions() { return *m_files; }
    /// Selects a source as a click on its option does (status reset, relabelling, the cos(nx)
    /// range shortcut), without running a reader.
    void selectSource(Source source) override;
    /// Stores a point list as a read does and selects "Read File" without asking for a file:
    /// status reset, relabelling, then the range, points and parameter fields of the list.
    void usePointList(const PointList& list) override;
    /// The thermodynamics window's symmetry number for the torsion just taken from a scan: set
    /// at once where the window is open, else when it next opens.
    void useSymmetryNumber(int sigma) override;

    /// What "Exit" does; tests replace it.
    void setExitAction(std::function<void()> action) { m_exit = std::move(action); }

    /// Ticks (true) or clears status mark 1..4.
    void setStatusMark(int mark, bool ticked);
    /// Draws the last completed run in the plot window, made on first use.
    void plot();

    // FileHost and DiatomicHost
    QWidget* dialogParent() override;
    const WindowState& windowState() const override { return m_state; }
    RunHost& fields() override;
    FitTerms shownFitTerms() const override;
    void setMassText(const QString& text) override;
    void afterEachStart(QObject* context, std::function<void()> action) override;

    /// The thermodynamic functions (the Thermo button and the Calc button of their window).
    void showThermo();

private:
    void buildControls();
    void buildMenus();
    QMenu* buildRunMenu();
    QMenu* buildWindowMenu();
    void buildSourceGroup(QWidget* client);
    void buildFormulaRow(QWidget* client);
    void buildRangeGroup(QWidget* client);
    void buildMassGroup(QWidget* client);
    void buildParameterGroup(QWidget* client);
    void buildRunGroup(QWidget* client);
    void buildResultTables(QWidget* client);
    void buildClipboardButtons(QWidget* client);
    void buildFitGroup(QWidget* client);
    void connectFieldEdits();
    void orderTabStops();
    void buildStatusBar();
    void makeRunHost();
    void widenCaptions(QWidget* root);
    void guarded(const std::function<void()>& body);
    bool busy() const { return m_state.running; }

    void onStart();
    void onOption(Source source);
    void onRangeEdited();
    void onPointsEdited();
    void onForce2Pi();
    void onFormulaEdited();
    void onFit();
    void onAbout();
    void statusReset();
    void showLevelHints(std::string runNotes);
    void showVerdicts();
    void setLevelStatus(const std::string& warning);
    void showLevelStatus();
    std::string fieldReads() const;
    void cancelCheck();

    Services& m_services;
    WindowState m_state;
    RunPipeline m_pipeline;
    WindowAnalyses m_analyses;
    ClipboardActions m_clipboard;
    std::unique_ptr<SourceLogic> m_sources;    // made once its widgets are
    std::unique_ptr<WindowRunHost> m_runHost; // made once its widgets are
    std::function<void()> m_exit;

    QGroupBox* m_paramFrame = nullptr;            // Frame4
    QLineEdit* m_xmin = nullptr;                  // Text1
    QLineEdit* m_xmax = nullptr;                  // Text2
    QLineEdit* m_mass = nullptr;                  // Text3
    QLineEdit* m_points = nullptr;                // Text7
    QCheckBox* m_force2Pi = nullptr;              // Check5
    std::array<QRadioButton*, 7> m_options{};     // indexed by Source
    QLineEdit* m_formula = nullptr;               // FormulaText: the expression of the Formula source
    QCheckBox* m_periodic = nullptr;              // FormulaPeriodic: the formula is of an angle, period 2 pi
    std::array<QLabel*, 8> m_paramCaptions{};     // PL1..PL7
    std::array<QLabel*, 8> m_paramUnits{};        // UL1..UL7
    std::array<QLineEdit*, 8> m_param{};          // Param1..Param7
    std::array<QCheckBox*, 5> m_marks{};          // Check1..Check4
    QPushButton* m_startButton = nullptr;
    QPushButton* m_thermoButton = nullptr;
    QPushButton* m_copyButton = nullptr;
    QPushButton* m_vectorsButton = nullptr;
    QPushButton* m_fitButton = nullptr;
    ResultsGrid* m_levelTable = nullptr;
    ResultsGrid* m_expectationTable = nullptr;
    QLineEdit* m_fitMaxN = nullptr;
    QLineEdit* m_fitTe = nullptr;
    QLineEdit* m_fitOmega = nullptr;
    QLineEdit* m_fitX = nullptr;
    QLineEdit* m_fitY = nullptr;
    QLineEdit* m_fitZ = nullptr;
    QLineEdit* m_chi2 = nullptr;
    QCheckBox* m_checkX = nullptr;
    QCheckBox* m_checkY = nullptr;
    QCheckBox* m_checkZ = nullptr;
    PlotWindow* m_plotWindow = nullptr;
    QMenu* m_tools = nullptr;
    FileActions* m_files = nullptr;
    QLabel* m_levelStatus = nullptr;
    LevelHints m_hints;
    LevelHints m_judged;           // the hints, then the check's verdicts as hints: what the fit and thermo name
    std::string m_levelSentence;   // the hints' sentence, then the check's
    std::string m_runNotes;        // the run's warnings and the fields read by their leading number
    std::string m_analysisWarning; // of the last fit or thermodynamic functions
    AutoLevelCheck* m_autoCheck = nullptr;
    LevelCheckWindow* m_checkWindow = nullptr;
    ThermoWindow* m_thermoWindow = nullptr;
    std::optional<int> m_pendingSymmetry; // a scan's sigma, for the thermodynamics window's next opening
};

} // namespace quorin
