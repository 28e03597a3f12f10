// The three windows without a mouse: Tab reaches every control once (each table one stop),
// the status marks are left out, Ctrl+C in a table copies like "Copy to Clipboard", Alt+F and
// Alt+H open the menus, F1 the help and Help > "Keyboard Shortcuts" lists every key.
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/help_window.h"
#include "window_fixture.h"

namespace quorin {
namespace {

// Shows w, makes it the active window and gives first the focus.
bool activate(QWidget* w, QWidget* first)
{
    w->show();
    w->raise();
    w->activateWindow();
    if (!QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 2000))
        return false;
    first->setFocus(Qt::TabFocusReason);
    return QApplication::focusWidget() == first;
}

// Presses Tab from widget to widget until the focus comes back to where it started; the
// object names in the order reached.
std::vector<std::string> tabCycle(int limit = 200)
{
    QWidget* start = QApplication::focusWidget();
    std::vector<std::string> reached{start ? start->objectName().toStdString() : std::string()};
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!now || now == start)
            break;
        reached.push_back(now->objectName().toStdString());
    }
    return reached;
}

// The controls a user can reach in root: enabled, shown, taking focus by Tab; of an option
// group only the selected option (the arrow keys choose among them).
std::vector<std::string> reachable(QWidget* root)
{
    std::vector<std::string> out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        if (auto* radio = qobject_cast<QRadioButton*>(w); radio && radio->autoExclusive() && !radio->isChecked())
            continue;
        out.push_back(w->objectName().toStdString());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// Whether the names come in this order within reached (others may stand between).
bool inOrder(const std::vector<std::string>& reached, const std::vector<std::string>& names)
{
    auto at = reached.begin();
    for (const std::string& n : names) {
        at = std::find(at, reached.end(), n);
        if (at == reached.end())
            return false;
    }
    return true;
}

class Keyboard : public test::WindowTest {};

TEST_F(Keyboard, TabReachesEveryControlOfTheMainWindowOnce)
{
    start(); // Thermo enabled, tables filled
    QWidget* client = window->centralWidget();
    ASSERT_TRUE(activate(window.get(), child<QWidget>("OptMorse")));
    const std::vector<std::string> reached = tabCycle();

    EXPECT_EQ(sorted(reached), reachable(client)) << "every control once";
    // Columns top to bottom; each table a single stop between its neighbours.
    EXPECT_TRUE(inOrder(reached, {"OptMorse", "Text1", "Text2", "Text7", "Check5", "Text3", "Param1", "Param2",
                                  "Param3", "StartButton", "Command2", "Grid2", "FitMaxN", "FitButton", "FitTe",
                                  "Fitomega", "CheckX", "FitX", "CheckY", "FitY", "CheckZ", "FitZ", "Chi2",
                                  "Copy2Clip", "Command1", "Grid1"}));
    for (const char* mark : {"Check1", "Check2", "Check3", "Check4"})
        EXPECT_EQ(std::count(reached.begin(), reached.end(), mark), 0) << mark;

    // The marks show state: a click on them, delivered as the window system delivers it, does
    // not change them.
    ASSERT_EQ(marks(), kAllTicked);
    for (const char* mark : {"Check1", "Check4"}) {
        QWidget* box = child<QWidget>(mark);
        const QPoint at = box->mapTo(window.get(), box->rect().center());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
    }
    EXPECT_EQ(marks(), kAllTicked);

    // Inside a table the arrows move the current cell, and Tab leaves it at once.
    ResultsGrid& grid = window->levelGrid();
    grid.setFocus(Qt::TabFocusReason);
    grid.setCurrentIndex(grid.model()->index(0, 0));
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(1, 1));
    EXPECT_EQ(QApplication::focusWidget(), &grid);
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), &grid);
}

TEST_F(Keyboard, PlotAndThermoWindowsByTab)
{
    start();
    click("Command2"); // Thermo
    struct Case {
        QWidget* window;
        const char* first;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {window->plotWindow(), "Text1", {"Text1", "Text2", "Text3", "Command1", "Check1", "CheckAxes", "ExportButton"}},
        {window->thermoWindow(), "Command1",
         {"Command1", "Text5", "Text4", "Text8", "Text1", "Text2", "Text3", "Text6", "Text7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window->windowTitle().toStdString());
        ASSERT_TRUE(activate(c.window, in<QWidget>(c.window, c.first)));
        const std::vector<std::string> reached = tabCycle();
        EXPECT_TRUE(inOrder(reached, c.order));
        EXPECT_EQ(sorted(reached), reachable(c.window));
    }

    // The plot window works from the keyboard: Space ticks Axes, Enter in a field draws again,
    // Space on Export... opens its menu.
    PlotWindow* plot = window->plotWindow();
    ASSERT_TRUE(activate(plot, in<QWidget>(plot, "CheckAxes")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(plot->style(), PlotStyle::Classic);
    const int drawings = plot->displayList().clears();
    QLineEdit* levels = in<QLineEdit>(plot, "Text2");
    levels->setFocus(Qt::TabFocusReason);
    type(levels, QStringLiteral("3"));
    QTest::keyClick(levels, Qt::Key_Return);
    EXPECT_EQ(plot->displayList().clears(), drawings + 1);
    auto* exportButton = in<QPushButton>(plot, "ExportButton");
    exportButton->setFocus(Qt::TabFocusReason);
    QTimer::singleShot(0, [exportButton] {
        EXPECT_TRUE(exportButton->menu()->isVisible());
        exportButton->menu()->close();
    });
    QTest::keyClick(exportButton, Qt::Key_Space);
}

TEST_F(Keyboard, CtrlCInATableCopiesLikeTheCopyButton)
{
    // Before a run: the same refusal as the button.
    window->levelGrid().setFocus();
    QTest::keyClick(&window->levelGrid(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0], (test::Message{kCopyTitle, kNothingToCopyText}));
    EXPECT_EQ(services.clipboardWrites, 0);

    start();
    struct Case {
        bool levels; // the level table, else the expectation values
        int r0, c0, r1, c1;
        const char* text; // empty: whatever Copy to Clipboard gives for the same selection
    };
    const Case cases[] = {
        {true, 3, 2, 3, 2, ""},
        {true, 1, 1, 6, 3, ""},
        {false, 2, 1, 3, 2, "\t<x>\tsqrt<x^2>\t\r\n1\t1.249\t1.254\t\r\n2\t1.279\t1.287\t\r\n"},
        {false, 6, 2, 6, 2, "\tsqrt<x^2>\t\r\n5\t1.398\t\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.levels ? "levels " : "expectations ") << c.r0 << "," << c.c0);
        ResultsGrid& grid = c.levels ? window->levelGrid() : window->expectationGrid();
        grid.selectionModel()->select(
            QItemSelection(grid.model()->index(c.r0 - 1, c.c0 - 1), grid.model()->index(c.r1 - 1, c.c1 - 1)),
            QItemSelectionModel::ClearAndSelect);
        std::string expected = c.text;
        if (expected.empty()) {
            click("Copy2Clip");
            expected = services.clipboard;
        }
        services.clipboard.clear();
        QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(services.clipboard, expected);
    }
    EXPECT_EQ(services.messages.size(), 1u);
}

TEST_F(Keyboard, MenusByAltAndTheHelpWindows)
{
    ASSERT_TRUE(activate(window.get(), child<QWidget>("StartButton")));
    for (auto [key, name] : {std::pair{Qt::Key_F, "mf"}, std::pair{Qt::Key_H, "xhelp"}}) {
        SCOPED_TRACE(name);
        auto* menu = window->findChild<QMenu*>(QLatin1String(name));
        ASSERT_NE(menu, nullptr);
        QTest::keyClick(window.get(), key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 1000));
        menu->close();
        window->menuBar()->setActiveAction(nullptr);
    }
    // The captions keep their texts.
    EXPECT_EQ(window->findChild<QMenu*>(QStringLiteral("mf"))->title(), "File");
    EXPECT_EQ(window->findChild<QMenu*>(QStringLiteral("xhelp"))->title(), "Help");

    // F1 opens the help from the plot window as from the main window.
    start();
    ASSERT_TRUE(activate(window->plotWindow(), in<QWidget>(window->plotWindow(), "Text2")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    auto* help = window->findChild<HelpWindow*>(QStringLiteral("HelpWindow"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    const QString text = help->plainText();
    for (const char* topic : {"Morse", "Re (Å)", "cm−1 Å−n", "Point-list files", "E(v)-E(v-1)", "sqrt<x^2>",
                              "converged", "not bound", "touches the edge"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(topic))) << topic;

    // "Keyboard Shortcuts" lists every key of the menus and of the window's own shortcuts.
    window->findChild<QAction*>(QStringLiteral("MenuShortcuts"))->trigger();
    auto* keys = window->findChild<HelpWindow*>(QStringLiteral("ShortcutsWindow"));
    ASSERT_NE(keys, nullptr);
    EXPECT_TRUE(keys->isVisible());
    const QString list = keys->plainText();
    std::vector<QKeySequence> expected = {QKeySequence(Qt::Key_Tab), QKeySequence::Copy,
                                          QKeySequence(Qt::ALT | Qt::Key_F), QKeySequence(Qt::ALT | Qt::Key_H),
                                          QKeySequence(Qt::Key_F1)};
    for (QAction* a : window->menuBar()->findChildren<QAction*>())
        if (!a->shortcut().isEmpty())
            expected.push_back(a->shortcut());
    for (QShortcut* s : window->findChildren<QShortcut*>())
        expected.push_back(s->key());
    for (const QKeySequence& k : expected)
        EXPECT_TRUE(list.contains(k.toString(QKeySequence::NativeText))) << k.toString().toStdString();
}

// F5, Ctrl+R and Ctrl+T press Start, RePlot and Thermo from every window of the program (and
// do nothing where the button has nothing to act on); the Window menu brings back the windows
// once made; the shortcut list names each key with its menu path.
TEST_F(Keyboard, RunKeysAndTheWindowMenu)
{
    ASSERT_TRUE(activate(window.get(), child<QWidget>("StartButton")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(window->plotWindow(), nullptr);
    EXPECT_EQ(window->thermoWindow(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    EXPECT_EQ(marks(), kAllTicked);
    PlotWindow* plot = window->plotWindow();
    ASSERT_NE(plot, nullptr);

    ASSERT_TRUE(activate(plot, in<QWidget>(plot, "Text2")));
    const int drawings = plot->displayList().clears();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(plot->displayList().clears(), drawings + 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::ControlModifier);
    ThermoWindow* thermo = window->thermoWindow();
    ASSERT_NE(thermo, nullptr);
    EXPECT_TRUE(thermo->isVisible());
    EXPECT_FALSE(in<QLineEdit>(thermo, "Text6")->text().isEmpty()); // Q was computed

    // Closed windows come back from the Window menu; one not made yet is greyed while the
    // menu is open, and its shortcut-less entry does nothing.
    auto* menu = window->findChild<QMenu*>(QStringLiteral("mwindow"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "Window");
    const auto action = [this](const char* name) { return window->findChild<QAction*>(QLatin1String(name)); };
    emit menu->aboutToShow();
    EXPECT_TRUE(action("MenuWindowPlot")->isEnabled());
    EXPECT_TRUE(action("MenuWindowThermo")->isEnabled());
    EXPECT_FALSE(action("MenuWindowCheck")->isEnabled());
    EXPECT_FALSE(action("MenuWindowThermoTable")->isEnabled());
    emit menu->aboutToHide();
    action("MenuWindowCheck")->trigger();
    EXPECT_EQ(window->levelCheckWindow(), nullptr);
    for (auto [name, w] : {std::pair<const char*, QWidget*>{"MenuWindowPlot", plot}, {"MenuWindowThermo", thermo}}) {
        SCOPED_TRACE(name);
        w->close();
        ASSERT_FALSE(w->isVisible());
        action(name)->trigger();
        EXPECT_TRUE(w->isVisible());
    }

    window->findChild<QAction*>(QStringLiteral("MenuShortcuts"))->trigger();
    const QString list = window->findChild<HelpWindow*>(QStringLiteral("ShortcutsWindow"))->plainText();
    for (auto [keys, path] : {std::pair{QKeySequence(Qt::Key_F5), "Run > Start"},
                              std::pair{QKeySequence(Qt::CTRL | Qt::Key_R), "Run > RePlot"},
                              std::pair{QKeySequence(Qt::CTRL | Qt::Key_T), "Run > Thermo"}}) {
        const QString row = keys.toString(QKeySequence::NativeText);
        EXPECT_TRUE(list.contains(row + QLatin1Char('\t') + QLatin1String(path)) ||
                    list.contains(row + QLatin1Char('\n') + QLatin1String(path)))
            << path;
    }
}

} // namespace
} // namespace quorin
