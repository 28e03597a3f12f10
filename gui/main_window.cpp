#include "gui/main_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <vector>

#include "engine/analysis_rules.h"
#include "engine/problem_warnings.h"
#include "gui/auto_level_check.h"
#include "gui/core/guarded.h"
#include "gui/core/clipboard_commands.h"
#include "gui/core/fit_command.h"
#include "gui/core/thermo_command.h"
#include "gui/diatomic_tools.h"
#include "gui/torsion_dialog.h"
#include "gui/file_actions.h"
#include "gui/franck_condon_window.h"
#include "gui/inverse_tools.h"
#include "gui/level_check_window.h"
#include "text/level_check_text.h"
#include "text/field_reads.h"
#include "text/level_texts.h"
#include "text/point_readers.h"
#include "gui/plot_window.h"
#include "gui/help_window.h"
#include "gui/results_grid.h"
#include "gui/source_logic.h"
#include "gui/window_run_host.h"
#include "gui/thermo_table_window.h"
#include "gui/thermo_window.h"
#include "text/number_text.h"
#include "text/problem_warnings_text.h"
#include "gui/twips.h"
#include "engine/units.h"

namespace quorin {

namespace {

template <typename W>
W* make(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h)
{
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    if constexpr (!std::is_same_v<W, QGroupBox>)
        widget->setText(text);
    else
        widget->setTitle(text);
    placeTwips(widget, x, y, w, h);
    return widget;
}

// Alt+F and Alt+H open the File and Help menus. The captions stay "File" and "Help" without
// an '&', which would underline a letter of them; these shortcuts do the mnemonics' work.
void addMenuKey(QMainWindow* window, QMenu* menu, const QKeySequence& keys, const QString& what)
{
    auto* key = new QShortcut(keys, window);
    key->setWhatsThis(what);
    QObject::connect(key, &QShortcut::activated, window,
                     [window, menu] { window->menuBar()->setActiveAction(menu->menuAction()); });
}

QLineEdit* makeField(QWidget* parent, const char* name, const QString& text, const QString& accessible, int x, int y,
                     int w, int h)
{
    auto* edit = make<QLineEdit>(parent, name, text, x, y, w, h);
    edit->setAccessibleName(accessible);
    return edit;
}

// Sentences joined with one blank, the empty ones left out.
void appendSentence(std::string& text, const std::string& sentence)
{
    if (!sentence.empty())
        text += (text.empty() ? "" : " ") + sentence;
}

// How many parameter rows a source's run reads (the rest show other things or nothing).
int parametersRead(Source source)
{
    switch (source) {
    case Source::Morse:
        return 3;
    case Source::DoubleWell:
        return 6;
    case Source::Cos:
        return 7;
    case Source::SquareWell:
        return 2;
    default:
        return 0; // the point lists: their rows show the list, the run reads the stored points
    }
}

// The hints as the check judged the levels, for the warnings of the fit and the thermodynamic
// functions: a level the check calls converged is confined, one it does not is not.
LevelHints judgedByCheck(const LevelHints& hints, const LevelVerdicts& verdicts)
{
    LevelHints judged = hints;
    for (std::size_t v = 0; v < judged.levels.size() && v < verdicts.levels.size(); ++v) {
        LevelHint& level = judged.levels[v];
        switch (verdicts.levels[v].verdict) {
        case Verdict::Converged:
            level.kind = LevelClass::Confined;
            level.end = GridEnd::None;
            break;
        case Verdict::NotConverged:
        case Verdict::Edge:
        case Verdict::NotChecked:
        case Verdict::DataLimited:
            level.kind = LevelClass::TouchesEdge;
            break;
        case Verdict::Unbound:
            level.kind = LevelClass::NotBound;
            break;
        }
    }
    return judged;
}

} // namespace

MainWindow::MainWindow(Services& services, QWidget* parent)
    : QMainWindow(parent), m_services(services), m_analyses(m_state, services), m_clipboard(m_state, services),
      m_exit([] { QApplication::closeAllWindows(); QApplication::quit(); })
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorin"));
    m_autoCheck = new AutoLevelCheck(this);
    connect(m_autoCheck, &AutoLevelCheck::checked, this, [this] { guarded([this] { showVerdicts(); }); });
    buildControls();
    new DiatomicTools(*this, m_services, this); // Tools: Reduced Mass, Rotational Constants
    new FranckCondonTool(m_tools, m_services, [this] { return m_state.result; }, this); // Tools: Franck-Condon...
    // Tools: RKR... (its curve becomes the point list, with its mass) and Fit Potential...
    new InverseTools(
        m_tools, m_services,
        [this](const PointList& list, double mass) {
            usePointList(list);
            setMassText(QString::fromStdString(numberText(mass)));
        },
        [this] { return m_state.result; }, this);
}

MainWindow::~MainWindow()
{
    m_autoCheck->cancel(); // its thread ends within milliseconds; the child joins it
}

void MainWindow::buildControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    // The formula row lies below the original controls, its "periodic" box under it: the
    // client is 552 + 300 twips taller.
    client->setFixedSize(twipsToPixels(this, 11064), twipsToPixels(this, 7824 + 552 + 300));
    // The layout is drawn for an 8-point sans-serif face.
    QFont face = font();
    face.setPointSizeF(8);
    setFont(face);

    buildMenus();
    buildSourceGroup(client);
    buildFormulaRow(client);
    buildRangeGroup(client);
    buildMassGroup(client);
    buildParameterGroup(client);
    buildRunGroup(client);
    buildResultTables(client);
    buildClipboardButtons(client);
    buildFitGroup(client);
    makeRunHost();
    connectFieldEdits();
    orderTabStops();
    widenCaptions(client);
    buildStatusBar();
}

// The File, Run, Tools, Window and Help menus.
void MainWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("mf"));
    m_files = new FileActions(*this, m_services, file, this);
    new TorsionActions(*this, *m_files, m_services, file, this); // File > Open Scan...
    file->addSeparator();
    QAction* exitAction = file->addAction(QStringLiteral("Exit"));
    exitAction->setObjectName(QStringLiteral("MenuExit"));
    connect(exitAction, &QAction::triggered, this, [this] { guarded([this] { m_exit(); }); });
    buildRunMenu();
    // Tools: windows that work on the last completed run.
    m_tools = menuBar()->addMenu(QStringLiteral("Tools"));
    m_tools->setObjectName(QStringLiteral("mtools"));
    QAction* check = m_tools->addAction(QStringLiteral("Check Levels..."));
    check->setObjectName(QStringLiteral("MenuCheckLevels"));
    check->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(check, &QAction::triggered, this, [this] { guarded([this] { checkLevels(); }); });
    buildWindowMenu();
    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("xhelp"));
    QAction* about = help->addAction(QStringLiteral("About"));
    about->setObjectName(QStringLiteral("mabout"));
    connect(about, &QAction::triggered, this, [this] { guarded([this] { onAbout(); }); });
    addHelpEntries(*this, *help);
    addMenuKey(this, file, QKeySequence(Qt::ALT | Qt::Key_F), QStringLiteral("Open the File menu"));
    addMenuKey(this, help, QKeySequence(Qt::ALT | Qt::Key_H), QStringLiteral("Open the Help menu"));
}

namespace {

// A menu whose entries are greyed while it is open when they have nothing to act on, and
// enabled again when it closes, so that their shortcuts always reach the handlers (which
// then do nothing).
void greyWhileOpen(QMenu* menu, std::vector<std::pair<QAction*, std::function<bool()>>> entries)
{
    QObject::connect(menu, &QMenu::aboutToShow, menu, [entries] {
        for (const auto& [action, usable] : entries)
            action->setEnabled(usable());
    });
    QObject::connect(menu, &QMenu::aboutToHide, menu, [entries] {
        for (const auto& entry : entries)
            entry.first->setEnabled(true);
    });
}

// Shows a window that was closed or hidden behind another, in front and active.
void bringUp(QWidget* window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

// Run: the buttons Start, RePlot (of the plot window) and Thermo, with keys that work from
// every window of the program. Each entry presses its button, so it does what a click does,
// and nothing where the button is disabled or its window not made yet.
QMenu* MainWindow::buildRunMenu()
{
    QMenu* run = menuBar()->addMenu(QStringLiteral("Run"));
    run->setObjectName(QStringLiteral("mrun"));
    const auto add = [this, run](const char* caption, const char* name, const QKeySequence& keys,
                                 std::function<QPushButton*()> button) {
        QAction* action = run->addAction(QString::fromLatin1(caption));
        action->setObjectName(QLatin1String(name));
        action->setShortcut(keys);
        action->setShortcutContext(Qt::ApplicationShortcut);
        connect(action, &QAction::triggered, this, [this, button] {
            guarded([button] {
                if (QPushButton* b = button())
                    b->click();
            });
        });
        return std::pair<QAction*, std::function<bool()>>{action, [button] {
                                                              QPushButton* b = button();
                                                              return b && b->isEnabled();
                                                          }};
    };
    greyWhileOpen(run, {
        add("Start", "MenuStart", QKeySequence(Qt::Key_F5), [this] { return m_startButton; }),
        add("RePlot", "MenuRePlot", QKeySequence(Qt::CTRL | Qt::Key_R),
            [this] { return m_plotWindow ? m_plotWindow->findChild<QPushButton*>(QStringLiteral("Command1")) : nullptr; }),
        add("Thermo", "MenuThermo", QKeySequence(Qt::CTRL | Qt::Key_T), [this] { return m_thermoButton; }),
    });
    return run;
}

// Window: brings back the plot, thermodynamics, level check and thermo table windows once
// made, as they were when closed (each keeps its texts; the thermodynamics window starts
// afresh, as a closed one does), without computing anything.
QMenu* MainWindow::buildWindowMenu()
{
    QMenu* menu = menuBar()->addMenu(QStringLiteral("Window"));
    menu->setObjectName(QStringLiteral("mwindow"));
    const auto add = [this, menu](const char* caption, const char* name, std::function<QWidget*()> window) {
        QAction* action = menu->addAction(QString::fromLatin1(caption));
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, window] { guarded([window] { bringUp(window()); }); });
        return std::pair<QAction*, std::function<bool()>>{action, [window] { return window() != nullptr; }};
    };
    greyWhileOpen(menu, {
        add("Plot", "MenuWindowPlot", [this] { return m_plotWindow; }),
        add("Thermodynamics", "MenuWindowThermo", [this] { return m_thermoWindow; }),
        add("Level Check", "MenuWindowCheck", [this] { return m_checkWindow; }),
        add("Thermo Table", "MenuWindowThermoTable",
            [this]() -> QWidget* { return m_thermoWindow ? m_thermoWindow->tableWindow() : nullptr; }),
    });
    return menu;
}

// Data: the six source options.
void MainWindow::buildSourceGroup(QWidget* client)
{
    auto* frame3 = make<QGroupBox>(client, "Frame3", QStringLiteral("Data"), 240, 0, 1932, 1812);
    struct OptionSpec {
        Source source;
        const char* name;
        const char* caption;
        int y, w;
    };
    const OptionSpec options[] = {
        {Source::Morse, "OptMorse", "Morse", 240, 1572},        {Source::DoubleWell, "OptPoly", "Double Well", 480, 1452},
        {Source::Cos, "OptCos", "cos(nx)", 720, 1092},          {Source::ReadFile, "OptRead", "Read File", 960, 1452},
        {Source::ReadClipboard, "OptClip", "Read ClipBoard", 1200, 1572},
        {Source::SquareWell, "OptSqrWell", "Square Well", 1440, 1572},
    };
    for (const OptionSpec& o : options) {
        auto* radio = make<QRadioButton>(frame3, o.name, QString::fromLatin1(o.caption), 240, o.y, o.w, 252);
        m_options[static_cast<size_t>(o.source)] = radio;
        const Source source = o.source;
        connect(radio, &QRadioButton::clicked, this, [this, source] { guarded([this, source] { onOption(source); }); });
    }
    m_options[static_cast<size_t>(Source::Morse)]->setChecked(true);
}

// Formula: the seventh source, below the original controls, with its expression beside it.
// The options are one group across the two parents, so they stay exclusive and the arrow
// keys move from "Square Well" down to "Formula".
void MainWindow::buildFormulaRow(QWidget* client)
{
    auto* option = make<QRadioButton>(client, "OptFormula", QStringLiteral("Formula"), 480, 7944, 1092, 252);
    m_options[static_cast<size_t>(Source::Formula)] = option;
    connect(option, &QRadioButton::clicked, this, [this] { guarded([this] { onOption(Source::Formula); }); });
    auto* group = new QButtonGroup(this);
    for (QRadioButton* radio : m_options)
        group->addButton(radio);
    auto* caption = make<QLabel>(client, "LabelFormula", QStringLiteral("V (cm-1) ="), 1680, 7944, 852, 252);
    m_formula = makeField(client, "FormulaText", QString(), QStringLiteral("Formula"), 2640, 7920, 8412, 288);
    m_formula->setPlaceholderText(QStringLiteral("an expression in x (A), such as De*(1-exp(-a*(x-re)))^2"));
    m_formula->setEnabled(false);
    caption->setBuddy(m_formula);
    // A torsion typed as a formula: one period of the angle, like the cosine series.
    m_periodic = make<QCheckBox>(client, "FormulaPeriodic",
                                 QStringLiteral("periodic: x is an angle (rad) and V repeats after 2 pi; the grid is one "
                                                "period with no ends"),
                                 2640, 8256, 8412, 252);
    m_periodic->setAccessibleName(QStringLiteral("Formula periodic"));
    m_periodic->setEnabled(false);
}

// Range.
void MainWindow::buildRangeGroup(QWidget* client)
{
    auto* frame1 = make<QGroupBox>(client, "Frame1", QStringLiteral("Range"), 240, 1920, 1932, 2052);
    auto* label1 = make<QLabel>(frame1, "Label1", QStringLiteral("min"), 120, 240, 732, 252);
    auto* label2 = make<QLabel>(frame1, "Label2", QStringLiteral("max"), 1080, 240, 612, 252);
    m_xmin = makeField(frame1, "Text1", QStringLiteral("0.9"), QStringLiteral("min"), 120, 480, 492, 288);
    make<QLabel>(frame1, "Label4", QStringLiteral("A"), 720, 480, 252, 252);
    m_xmax = makeField(frame1, "Text2", QStringLiteral("1.8"), QStringLiteral("max"), 1080, 480, 492, 288);
    make<QLabel>(frame1, "Label5", QStringLiteral("A"), 1680, 480, 132, 252);
    auto* label12 = make<QLabel>(frame1, "Label12", QStringLiteral("Points"), 120, 960, 612, 252);
    m_points = makeField(frame1, "Text7", QStringLiteral("20"), QStringLiteral("Points"), 120, 1200, 612, 288);
    m_force2Pi = make<QCheckBox>(frame1, "Check5", QStringLiteral("Force 2 pi range"), 120, 1680, 1572, 252);
    label1->setBuddy(m_xmin);
    label2->setBuddy(m_xmax);
    label12->setBuddy(m_points);
}

// Mass.
void MainWindow::buildMassGroup(QWidget* client)
{
    auto* frame2 = make<QGroupBox>(client, "Frame2", QStringLiteral("Mass"), 240, 3960, 1932, 852);
    m_mass = makeField(frame2, "Text3", QStringLiteral("1.00787"), QStringLiteral("Mass"), 120, 360, 852, 288);
    make<QLabel>(frame2, "Label3", QStringLiteral("amu"), 1080, 360, 492, 252);
}

// Parameters.
void MainWindow::buildParameterGroup(QWidget* client)
{
    m_paramFrame = make<QGroupBox>(client, "Frame4", QStringLiteral("Morse Parameters"), 240, 4920, 2412, 2892);
    for (int k = 1; k <= 7; ++k) {
        const QByteArray pl = "PL" + QByteArray::number(k);
        const QByteArray ul = "UL" + QByteArray::number(k);
        const QByteArray pa = "Param" + QByteArray::number(k);
        m_paramCaptions[k] = make<QLabel>(m_paramFrame, pl.constData(), QString(), 120, 360 * k, k == 5 ? 612 : 492, 252);
        m_param[k] = make<QLineEdit>(m_paramFrame, pa.constData(), QString(), 720, 360 * k, 732, 288);
        m_paramUnits[k] = make<QLabel>(m_paramFrame, ul.constData(), QString(), 1560, 360 * k, 732, 252);
        m_paramCaptions[k]->setBuddy(m_param[k]);
    }
    SourceWidgets widgets;
    widgets.options = m_options;
    widgets.frame = m_paramFrame;
    widgets.captions = m_paramCaptions;
    widgets.units = m_paramUnits;
    widgets.params = m_param;
    widgets.xmin = m_xmin;
    widgets.xmax = m_xmax;
    widgets.points = m_points;
    widgets.force2Pi = m_force2Pi;
    widgets.formula = m_formula;
    widgets.periodic = m_periodic;
    m_sources = std::make_unique<SourceLogic>(widgets, m_state, m_services);
    m_param[1]->setText(QStringLiteral("1.207"));
    m_param[2]->setText(QStringLiteral("2.3931"));
    m_param[3]->setText(QStringLiteral("51707"));
    m_sources->relabel(Source::Morse);
}

// Start, Thermo and the status marks.
void MainWindow::buildRunGroup(QWidget* client)
{
    m_startButton = make<QPushButton>(client, "StartButton", QStringLiteral("Start"), 2400, 0, 1212, 372);
    connect(m_startButton, &QPushButton::clicked, this, [this] { guarded([this] { onStart(); }); });
    m_thermoButton = make<QPushButton>(client, "Command2", QStringLiteral("Thermo"), 3840, 0, 972, 372);
    m_thermoButton->setEnabled(false);
    connect(m_thermoButton, &QPushButton::clicked, this, [this] { guarded([this] { showThermo(); }); });
    auto* frame5 = make<QGroupBox>(client, "Frame5", QStringLiteral("Status"), 2400, 480, 2412, 1572);
    m_marks[1] = make<QCheckBox>(frame5, "Check1", QStringLiteral("Generating Hamiltonian"), 120, 240, 1932, 252);
    m_marks[2] = make<QCheckBox>(frame5, "Check2", QStringLiteral("Tridiagonalizing"), 120, 480, 1932, 372);
    m_marks[3] = make<QCheckBox>(frame5, "Check3", QStringLiteral("Solving for Eigenvalues"), 120, 840, 2052, 372);
    m_marks[4] = make<QCheckBox>(frame5, "Check4", QStringLiteral("Done"), 120, 1200, 1932, 252);
    // The marks show the run's progress: neither the Tab key nor a click changes them.
    for (int mark = 1; mark <= 4; ++mark) {
        m_marks[static_cast<size_t>(mark)]->setFocusPolicy(Qt::NoFocus);
        m_marks[static_cast<size_t>(mark)]->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

// Result tables.
void MainWindow::buildResultTables(QWidget* client)
{
    auto* frame7 = make<QGroupBox>(client, "Frame7", QStringLiteral("Expectation Values"), 2400, 2160, 2412, 2172);
    m_expectationTable = new ResultsGrid(3, frame7);
    m_expectationTable->setObjectName(QStringLiteral("Grid2"));
    m_expectationTable->setAccessibleName(QStringLiteral("Expectation Values"));
    placeTwips(m_expectationTable, 120, 240, 2172, 1812);
    auto* label13 = make<QLabel>(client, "Label13", QStringLiteral("EigenValues"), 5040, 0, 1332, 252);
    m_levelTable = new ResultsGrid(6, client);
    m_levelTable->setObjectName(QStringLiteral("Grid1"));
    m_levelTable->setAccessibleName(QStringLiteral("EigenValues"));
    placeTwips(m_levelTable, 5040, 480, 6012, 7212);
    label13->setBuddy(m_levelTable);
    connect(m_levelTable, &ResultsGrid::copyRequested, this, [this] { guarded([this] { m_clipboard.copyTable(*m_levelTable); }); });
    connect(m_expectationTable, &ResultsGrid::copyRequested, this, [this] { guarded([this] { m_clipboard.copyTable(*m_expectationTable); }); });
}

// Clipboard export.
void MainWindow::buildClipboardButtons(QWidget* client)
{
    m_copyButton = make<QPushButton>(client, "Copy2Clip", QStringLiteral("Copy to Clipboard"), 6600, 0, 1692, 312);
    m_copyButton->setStyleSheet(QStringLiteral("QPushButton { background-color: rgb(255, 255, 192); }"));
    connect(m_copyButton, &QPushButton::clicked, this, [this] { guarded([this] { m_clipboard.copyTable(*m_levelTable); }); });
    m_vectorsButton =
        make<QPushButton>(client, "Command1", QStringLiteral("EigenVectors to Clipboard"), 8520, 0, 2412, 372);
    connect(m_vectorsButton, &QPushButton::clicked, this, [this] { guarded([this] { m_clipboard.copyVectors(); }); });
}

// Fitting.
void MainWindow::buildFitGroup(QWidget* client)
{
    auto* frame6 = make<QGroupBox>(client, "Frame6", QStringLiteral("Fitting"), 3000, 4320, 1812, 3372);
    make<QLabel>(frame6, "Label14", QStringLiteral("Max EigenValue"), 120, 240, 1332, 252)->setObjectName("Label14");
    m_fitMaxN = makeField(frame6, "FitMaxN", QStringLiteral("7"), QStringLiteral("Max EigenValue"), 120, 600, 492, 288);
    frame6->findChild<QLabel*>(QStringLiteral("Label14"))->setBuddy(m_fitMaxN);
    m_fitButton = make<QPushButton>(frame6, "FitButton", QStringLiteral("Fit"), 840, 600, 732, 372);
    connect(m_fitButton, &QPushButton::clicked, this, [this] { guarded([this] { onFit(); }); });
    make<QLabel>(frame6, "Label16", QStringLiteral("Te"), 240, 1200, 372, 252);
    m_fitTe = makeField(frame6, "FitTe", QString(), QStringLiteral("Te"), 720, 1200, 972, 288);
    auto* label15 = make<QLabel>(frame6, "Label15", symbolText(QStringLiteral("     w")), 120, 1560, 492, 252);
    label15->setFont(symbolFont(label15->font()));
    m_fitOmega = makeField(frame6, "Fitomega", QString(), QStringLiteral("ω"), 720, 1560, 972, 288);
    m_checkX = make<QCheckBox>(frame6, "CheckX", QStringLiteral("x"), 120, 1920, 492, 192);
    m_checkX->setChecked(true);
    m_fitX = makeField(frame6, "FitX", QString(), QStringLiteral("x"), 720, 1920, 972, 288);
    m_checkY = make<QCheckBox>(frame6, "CheckY", QStringLiteral("y"), 120, 2280, 492, 192);
    m_checkY->setChecked(true);
    m_fitY = makeField(frame6, "FitY", QString(), QStringLiteral("y"), 720, 2280, 972, 288);
    m_checkZ = make<QCheckBox>(frame6, "CheckZ", QStringLiteral("z"), 120, 2760, 492, 192);
    m_fitZ = makeField(frame6, "FitZ", QString(), QStringLiteral("z"), 720, 2640, 972, 288);
    auto* label17 = make<QLabel>(frame6, "Label17", symbolText(QStringLiteral("c2")), 480, 3000, 252, 252);
    label17->setFont(symbolFont(label17->font()));
    m_chi2 = makeField(frame6, "Chi2", QString(), QStringLiteral("χ2"), 720, 3000, 972, 288);
}

// Change handlers of the range, mass and points fields.
void MainWindow::connectFieldEdits()
{
    connect(m_xmin, &QLineEdit::textChanged, this, [this] { guarded([this] { onRangeEdited(); }); });
    connect(m_xmax, &QLineEdit::textChanged, this, [this] { guarded([this] { onRangeEdited(); }); });
    connect(m_mass, &QLineEdit::textChanged, this, [this] { guarded([this] { onRangeEdited(); }); });
    connect(m_points, &QLineEdit::textChanged, this, [this] { guarded([this] { onPointsEdited(); }); });
    connect(m_force2Pi, &QCheckBox::clicked, this, [this] { guarded([this] { onForce2Pi(); }); });
    // Any edit of what a run reads cancels the check of the last run (the range, mass and
    // points fields do so in their handlers).
    for (int k = 1; k <= 7; ++k)
        connect(m_param[static_cast<std::size_t>(k)], &QLineEdit::textChanged, this, [this] { cancelCheck(); });
    connect(m_formula, &QLineEdit::textChanged, this, [this] { guarded([this] { onFormulaEdited(); }); });
    connect(m_periodic, &QCheckBox::toggled, this, [this] { cancelCheck(); });
}

// Tab order by columns, each from top to bottom: the sources, range, mass and parameters;
void MainWindow::orderTabStops()
{
    // Start, Thermo, the expectation table and the fit; the clipboard buttons and the level
    // table. The source options are one stop, the arrow keys choose among them.
    // The formula's expression follows the options: it is part of choosing the source.
    std::vector<QWidget*> tabOrder(m_options.begin(), m_options.end());
    tabOrder.insert(tabOrder.end(), {m_formula, m_periodic, m_xmin, m_xmax, m_points, m_force2Pi, m_mass});
    tabOrder.insert(tabOrder.end(), m_param.begin() + 1, m_param.end());
    tabOrder.insert(tabOrder.end(), {m_startButton, m_thermoButton, m_expectationTable, m_fitMaxN, m_fitButton, m_fitTe, m_fitOmega, m_checkX,
                                     m_fitX, m_checkY, m_fitY, m_checkZ, m_fitZ, m_chi2, m_copyButton, m_vectorsButton, m_levelTable});
    for (size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

// The status bar below every control: a sentence on the levels of the last run.
void MainWindow::buildStatusBar()
{
    m_levelStatus = new QLabel(this);
    m_levelStatus->setObjectName(QStringLiteral("LevelStatus"));
    m_levelStatus->setAccessibleName(QStringLiteral("Level status"));
    // A screen reader reaches the sentence itself through the description (showLevelStatus).
    m_levelStatus->setWordWrap(true);
    m_levelStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusBar()->addWidget(m_levelStatus, 1);
    statusBar()->setSizeGripEnabled(false);
}

// Captions drawn in a wider face than the layout was made for would be cut off: let a label,
// check box or option grow to its text, as far as its frame leaves room.
void MainWindow::widenCaptions(QWidget* root)
{
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w))
            continue;
        if (qobject_cast<QPushButton*>(w) || !w->parentWidget())
            continue;
        const int room = w->parentWidget()->width() - w->x() - 2;
        const int wanted = w->sizeHint().width();
        if (wanted > w->width())
            w->resize(std::min(wanted, std::max(room, w->width())), w->height());
    }
}

void MainWindow::startUp()
{
    m_levelTable->setColWidth(0, 500);
    for (int c = 1; c <= 5; ++c) {
        m_levelTable->setColWidth(c, 1000);
        m_levelTable->setColAlignment(c, 1);
    }
    move(0, 0);
    onAbout();
}

void MainWindow::guarded(const std::function<void()>& body)
{
    quorin::guarded(m_services, body);
}

// ---- the run ----

// The run host is made once every widget it reaches is.
void MainWindow::makeRunHost()
{
    RunWidgets w;
    const auto at = [](Field f) { return static_cast<std::size_t>(f); };
    w.fields[at(Field::Text1)] = m_xmin;
    w.fields[at(Field::Text2)] = m_xmax;
    w.fields[at(Field::Text7)] = m_points;
    w.fields[at(Field::Text3)] = m_mass;
    w.fields[at(Field::Formula)] = m_formula;
    w.periodic = m_periodic;
    for (int k = 1; k <= 7; ++k)
        w.fields[at(paramField(k))] = m_param[static_cast<std::size_t>(k)];
    w.marks = m_marks;
    w.levels = m_levelTable;
    w.expectations = m_expectationTable;
    w.thermo = m_thermoButton;
    m_runHost = std::make_unique<WindowRunHost>(w, *m_sources, [this] { plot(); });
}

void MainWindow::setStatusMark(int mark, bool ticked)
{
    m_runHost->setStatusMark(mark, ticked);
}

void MainWindow::plot()
{
    if (!m_plotWindow)
        m_plotWindow = new PlotWindow(
            m_state, [this] { return m_sources->isSelected(Source::ReadFile); }, this, &m_services);
    m_plotWindow->plot();
}

// ---- FileHost and DiatomicHost ----

QWidget* MainWindow::dialogParent()
{
    return this;
}

RunHost& MainWindow::fields()
{
    return *m_runHost;
}

const ResultsGrid& MainWindow::levelGrid() const
{
    return *m_levelTable;
}

FitTerms MainWindow::shownFitTerms() const
{
    return FitTerms{!m_fitX->text().isEmpty(), !m_fitY->text().isEmpty(), !m_fitZ->text().isEmpty()};
}

void MainWindow::setMassText(const QString& text)
{
    m_mass->setText(text);
    m_mass->setCursorPosition(0); // the leading digits in sight in the narrow field
}

// Connected after the window's own handler, so the action runs once the press is over.
void MainWindow::afterEachStart(QObject* context, std::function<void()> action)
{
    connect(m_startButton, &QPushButton::clicked, context, std::move(action));
}

// ---- handlers ----

void MainWindow::onStart()
{
    // A press that comes through the event pump of a run in progress changes nothing.
    if (busy())
        return;
    std::string reads = fieldReads(); // the fields as this run reads them
    m_autoCheck->cancel();
    if (m_pipeline.start(m_state, *m_runHost, m_services) != RunOutcome::Completed)
        return;
    showLevelHints(std::move(reads));
    // Done is ticked and the tables are full: the check follows on its own thread.
    m_autoCheck->start(m_state.result);
}

// One sentence for each field this run reads whose text is not wholly a number. An empty
// coefficient of the double well or the cosine series is how a term is left out, and says
// nothing.
std::string MainWindow::fieldReads() const
{
    const Source source = m_sources->selected();
    std::vector<const QLineEdit*> read{m_xmin, m_xmax, m_points, m_mass};
    for (int k = 1; k <= parametersRead(source); ++k)
        read.push_back(m_param[static_cast<std::size_t>(k)]);
    const bool series = source == Source::DoubleWell || source == Source::Cos;
    std::string out;
    for (const QLineEdit* field : read) {
        const bool parameter = std::find(m_param.begin(), m_param.end(), field) != m_param.end();
        if (series && parameter && field->text().trimmed().isEmpty())
            continue;
        appendSentence(out, fieldReadSentence(field->accessibleName().toStdString(), field->text().toStdString()));
    }
    return out;
}

// After a completed run: one sentence on which levels to trust, and the rows that are not
// confined drawn in grey with the reason as their tooltip; then what the run finds wrong with
// its own problem (the warnings quorin-cli prints) and the fields read by their leading number.
void MainWindow::showLevelHints(std::string reads)
{
    const Result& run = *m_state.result;
    const int listed = listedLevels(m_state.completedPoints());
    m_hints = classifyLevels(run, listed);
    std::vector<QString> tips(m_hints.levels.size() + 1);
    for (std::size_t v = 0; v < m_hints.levels.size(); ++v)
        tips[v + 1] = QString::fromStdString(levelTooltip(m_hints, static_cast<int>(v)));
    m_levelTable->setRowHints(tips);
    m_expectationTable->setRowHints(tips);
    m_levelSentence = levelSentence(m_hints);
    m_judged = m_hints;
    // The level sentence already says which levels are not bound and where the minimum is.
    m_runNotes.clear();
    for (const ProblemWarning& warning : problemWarnings(run, listed))
        if (!std::holds_alternative<UnboundLevelsWarning>(warning) && !std::holds_alternative<MinimumAtEndWarning>(warning))
            appendSentence(m_runNotes, problemWarningText(warning));
    appendSentence(m_runNotes, reads);
    setLevelStatus({});
}

// The check of the last run is done: its verdicts replace the hints, in the sentence and on the
// grey rows. The remark on a minimum at the edge of the range stays as the hints put it.
void MainWindow::showVerdicts()
{
    if (!m_autoCheck->check() || m_autoCheck->run() != m_state.result)
        return;
    LevelVerdicts verdicts = levelVerdicts(*m_autoCheck->check());
    verdicts.failureText = checkFailureText(*m_autoCheck->check());
    std::vector<QString> tips(verdicts.levels.size() + 1);
    for (std::size_t v = 0; v < verdicts.levels.size(); ++v)
        tips[v + 1] = QString::fromStdString(verdictTooltip(verdicts, static_cast<int>(v)));
    m_levelTable->setRowHints(tips);
    m_expectationTable->setRowHints(tips);
    m_judged = judgedByCheck(m_hints, verdicts);
    LevelHints minimum = m_hints;
    minimum.levels.clear();
    m_levelSentence = verdictSentence(verdicts);
    appendSentence(m_levelSentence, levelSentence(minimum));
    showLevelStatus();
}

void MainWindow::setLevelStatus(const std::string& warning)
{
    m_analysisWarning = warning;
    showLevelStatus();
}

void MainWindow::showLevelStatus()
{
    std::string text = m_levelSentence;
    appendSentence(text, m_runNotes);
    appendSentence(text, m_analysisWarning);
    const QString sentence = QString::fromStdString(text);
    m_levelStatus->setText(sentence);
    m_levelStatus->setAccessibleDescription(sentence);
}

void MainWindow::cancelCheck()
{
    m_autoCheck->cancel();
}

void MainWindow::checkLevels()
{
    if (busy())
        return;
    if (!m_checkWindow)
        m_checkWindow = new LevelCheckWindow(m_services, this);
    if (!m_state.result) {
        m_services.message(kCheckTitle, kCheckNoLevelsText);
        return;
    }
    m_checkWindow->show();
    m_checkWindow->raise();
    // The check that followed the run is reused once it has finished.
    if (m_autoCheck->check() && m_autoCheck->run() == m_state.result)
        m_checkWindow->showFinished(m_state.result, *m_autoCheck->check());
    else
        m_checkWindow->check(m_state.result);
}

void MainWindow::statusReset()
{
    for (int mark = 1; mark <= 4; ++mark)
        setStatusMark(mark, false);
}

void MainWindow::onRangeEdited()
{
    if (busy())
        return;
    cancelCheck();
    statusReset();
}

void MainWindow::onPointsEdited()
{
    if (busy())
        return;
    cancelCheck();
    statusReset();
    m_sources->pointsEdited();
}

void MainWindow::onForce2Pi()
{
    if (!busy())
        cancelCheck();
    m_sources->force2PiClicked(busy());
}

// A new expression is a new potential: the marks are cleared as for a new source, and the
// rows follow the names it uses.
void MainWindow::onFormulaEdited()
{
    if (!busy()) {
        cancelCheck();
        statusReset();
    }
    m_sources->formulaEdited();
}

void MainWindow::onOption(Source source)
{
    if (busy())
        return;
    cancelCheck();
    statusReset();
    m_sources->optionClicked(source);
}

void MainWindow::selectSource(Source source)
{
    if (busy())
        return;
    cancelCheck();
    statusReset();
    m_sources->select(source);
}

void MainWindow::usePointList(const PointList& list)
{
    if (busy())
        return;
    cancelCheck();
    statusReset();
    m_sources->usePointList(list);
}

void MainWindow::onFit()
{
    if (busy())
        return;
    const FitInputs in{m_fitMaxN->text().toStdString(), m_checkX->isChecked(), m_checkY->isChecked(),
                       m_checkZ->isChecked()};
    const std::optional<FitOutputs> out = m_analyses.fit(in, *m_levelTable);
    if (!out)
        return;
    m_fitMaxN->setText(QString::fromStdString(out->maxN));
    m_chi2->setText(QString::fromStdString(out->chi2));
    m_fitTe->setText(QString::fromStdString(out->te));
    m_fitOmega->setText(QString::fromStdString(out->omega));
    m_fitX->setText(QString::fromStdString(out->x));
    m_fitY->setText(QString::fromStdString(out->y));
    m_fitZ->setText(QString::fromStdString(out->z));
    setLevelStatus(fitWarning(m_judged, static_cast<int>(m_state.fittedLevels.size())));
}

void MainWindow::showThermo()
{
    if (busy())
        return;
    if (!m_thermoWindow) {
        m_thermoWindow = new ThermoWindow([this] { guarded([this] { showThermo(); }); }, this);
        // Table: the same level sum over a range of temperatures, in a window of its own.
        m_thermoWindow->setTableAction([this] {
            guarded([this] {
                const std::optional<ThermoTableOutputs> table =
                    m_analyses.thermoTable(m_thermoWindow->inputs(), m_thermoWindow->rangeInputs());
                if (table)
                    m_thermoWindow->showTable(*table, m_services);
            });
        });
    }
    if (m_pendingSymmetry) {
        m_thermoWindow->setSymmetryNumber(*m_pendingSymmetry);
        m_pendingSymmetry.reset();
    }
    m_thermoWindow->show();
    m_thermoWindow->raise();
    if (const std::optional<ThermoOutputs> shown = m_analyses.thermo(m_thermoWindow->inputs())) {
        m_thermoWindow->showResults(*shown);
        setLevelStatus(thermoWarning(m_judged, shown->summed, shown->lastInSum));
    }
}

void MainWindow::useSymmetryNumber(int sigma)
{
    if (m_thermoWindow && m_thermoWindow->isVisible())
        m_thermoWindow->setSymmetryNumber(sigma);
    else
        m_pendingSymmetry = sigma;
}

void MainWindow::onAbout()
{
    m_services.message(kAboutTitle, aboutText());
}

} // namespace quorin
