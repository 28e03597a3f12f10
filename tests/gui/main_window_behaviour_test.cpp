// The main window as a user drives it: the source options and the parameter frame they
// relabel, the range shortcuts, the status marks, the menu, the level fit and the two
// clipboard exports.
#include <QAction>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <sstream>

#include "gui/core/fit_command.h"
#include "text/number_text.h"
#include "window_fixture.h"

namespace quorin {
namespace {

using test::Message;

class MainWindowBehaviour : public test::WindowTest {};

// Caption, units and enabled rows of the parameter frame for each source. The option's own
// action runs after the relabelling; none of them but "Read ClipBoard" writes a box (a failed
// file read writes nothing), so the texts typed into the boxes stay.
TEST_F(MainWindowBehaviour, EachSourceRelabelsTheFrameAndKeepsTheBoxTexts)
{
    setText("Param4", "7.5");
    struct Layout {
        const char* option;
        const char* frame;
        std::array<const char*, 7> captions;
        std::array<const char*, 7> units;
        int enabled;
    };
    const Layout layouts[] = {
        {"OptPoly", "Double Well Parameters", {"C2", "C4", "C6", "C8", "C10", "C12", ""},
         {"cm-1 A-2", "cm-1 A-4", "cm-1 A-6", "cm-1 A-8", "cm-1 A-10", "cm-1 A-12", ""}, 6},
        {"OptCos", "cos(nx) Parameters", {"V1", "V2", "V3", "V4", "V6", "V12", "V0"},
         {"cm-1", "cm-1", "cm-1", "cm-1", "cm-1", "cm-1", "cm-1"}, 7},
        {"OptSqrWell", "Square Well Parameters", {"x1", "x2", "Error", "", "", "", ""}, {"A", "A", "%", "", "", "", ""}, 2},
        {"OptRead", "Data File Parameters", {"Xmin", "Xmax", "Points", "", "", "", ""}, {"A", "A", "", "", "", "", ""}, 3},
        {"OptClip", "Data Parameters", {"Xmin", "Xmax", "Points", "", "", "", ""}, {"A", "A", "", "", "", "", ""}, 3},
        {"OptMorse", "Morse Parameters", {"Re", "β", "De", "", "", "", ""}, {"A", "1/A", "cm-1", "", "", "", ""}, 3},
    };
    const char* boxTexts[] = {"1.207", "2.3931", "51707", "7.5", "", "", ""};
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.option);
        click(l.option);
        EXPECT_TRUE(child<QRadioButton>(l.option)->isChecked());
        EXPECT_EQ(child<QGroupBox>("Frame4")->title(), QString::fromUtf8(l.frame));
        for (int k = 1; k <= 7; ++k) {
            SCOPED_TRACE(k);
            const QByteArray n = QByteArray::number(k);
            EXPECT_EQ(child<QLabel>(("PL" + n).constData())->text(), QString::fromUtf8(l.captions[k - 1]));
            EXPECT_EQ(child<QLabel>(("UL" + n).constData())->text(), QString::fromUtf8(l.units[k - 1]));
            QLineEdit* box = field(("Param" + n).constData());
            EXPECT_EQ(box->isEnabled(), k <= l.enabled);
            if (std::string(l.option) != "OptClip") {
                EXPECT_EQ(box->text(), QString::fromUtf8(boxTexts[k - 1]));
            }
        }
        if (std::string(l.option) == "OptClip") {
            // An empty clipboard is an empty list: "0" points, the range boxes as they were.
            for (auto [name, t] : {std::pair{"Param1", "1.207"}, {"Param2", "2.3931"}, {"Param3", "0"}})
                EXPECT_EQ(text(name), t);
            setText("Param3", "51707");
        }
    }
}

// cos(nx) and "Force 2 pi range" space N points T/N apart from 0, T = 2 x 3.141592654.
TEST_F(MainWindowBehaviour, RangeShortcutsOfTheCosSourceAndForceTwoPi)
{
    click("OptCos");
    EXPECT_EQ(text("Text1"), "0");
    EXPECT_EQ(text("Text2"), "5.9690260426");

    // Typing "20" key by key: "2" is below 10 points, so only the marks clear.
    setText("Text1", "0.9");
    setText("Text2", "1.8");
    field("Text7")->clear();
    tickAllMarks();
    QTest::keyClicks(field("Text7"), "2");
    EXPECT_EQ(marks(), kNoneTicked);
    EXPECT_EQ(text("Text1"), "0.9");
    EXPECT_EQ(text("Text2"), "1.8");
    QTest::keyClicks(field("Text7"), "0");
    EXPECT_EQ(text("Text1"), "0");
    EXPECT_EQ(text("Text2"), "5.9690260426");

    // Force 2 pi with the Morse source; unchecking keeps the range.
    click("OptMorse");
    setText("Text1", "0.9");
    setText("Text2", "1.8");
    click("Check5");
    EXPECT_EQ(text("Text1"), "0");
    EXPECT_EQ(text("Text2"), "5.9690260426");
    EXPECT_EQ(text("Text7"), "20"); // the count the range was made for, read from the field
    click("Check5");
    EXPECT_FALSE(child<QCheckBox>("Check5")->isChecked());
    EXPECT_EQ(text("Text1"), "0");
    EXPECT_EQ(text("Text2"), "5.9690260426");
}

TEST_F(MainWindowBehaviour, ForceTwoPiWithAFileSource)
{
    // Unchecking with "Read File" selected puts back the data range of the list.
    readFile(writeFile("three.txt", "3\n1.2, 3500\n1.0,800\n1.1, 0\n"));
    setText("Text7", "20");
    click("Check5");
    EXPECT_EQ(text("Text1"), "0");
    EXPECT_EQ(text("Text2"), "5.9690260426");
    click("Check5");
    EXPECT_EQ(text("Text1"), "1");
    EXPECT_EQ(text("Text2"), "1.2");

    // Checked while a 50-point file is read: the count is written last and its shortcut wins.
    click("Check5");
    std::ostringstream fifty;
    fifty << "50\n";
    for (int i = 0; i < 50; ++i)
        fifty << 0.8 + 0.02 * i << ", " << 100 * i << "\n";
    readFile(writeFile("fifty.txt", fifty.str()));
    EXPECT_EQ(text("Text7"), "50");
    EXPECT_EQ(text("Param1"), "0.8");
    EXPECT_EQ(text("Text1"), "0");
    EXPECT_EQ(text("Text2"), "6.15752160184");
}

// A point count with no range (0, negative, not a number) leaves the range fields alone, and
// so does one whose range end (N - 1) T / N leaves the double range instead of showing "Inf".
TEST_F(MainWindowBehaviour, ShortcutsWithoutAUsableCountLeaveTheRange)
{
    for (const char* count : {"0", "-4", "", "abc", "-0", "1e308", "1e-320"}) {
        SCOPED_TRACE(count);
        setText("Text1", "0.9");
        setText("Text2", "1.8");
        click("OptMorse");
        setText("Text7", count);
        click("OptCos");       // the cos(nx) shortcut
        setText("Text7", "");  // the points-field shortcut, with the count pasted whole
        setText("Text7", count);
        click("OptMorse");
        click("Check5");       // Force 2 pi, checked
        EXPECT_TRUE(child<QCheckBox>("Check5")->isChecked());
        click("Check5");
        EXPECT_EQ(text("Text1"), "0.9");
        EXPECT_EQ(text("Text2"), "1.8");
    }
    EXPECT_TRUE(services.messages.empty());
}

// Every option click and every edit of the range, mass and points fields unticks the four
// marks; the tables of the last run stay.
TEST_F(MainWindowBehaviour, EditsAndOptionsClearTheMarksButKeepTheTables)
{
    start();
    ASSERT_EQ(marks(), kAllTicked);
    const auto levels = test::cells(window->levelGrid());
    const auto expectations = test::cells(window->expectationGrid());
    services.clipboard = "0.9 100 1.8 200";

    const std::vector<std::pair<const char*, std::function<void()>>> actions = {
        {"Text1", [&] { type("Text1", "1"); }},
        {"Text2", [&] { type("Text2", "2"); }},
        {"Text3", [&] { type("Text3", "2"); }},
        {"Text7", [&] { type("Text7", "30"); }},
        {"OptMorse", [&] { click("OptMorse"); }},
        {"OptPoly", [&] { click("OptPoly"); }},
        {"OptCos", [&] { click("OptCos"); }},
        {"OptRead", [&] { click("OptRead"); }}, // cancelled file box
        {"OptClip", [&] { click("OptClip"); }},
        {"OptSqrWell", [&] { click("OptSqrWell"); }},
    };
    for (const auto& [what, action] : actions) {
        SCOPED_TRACE(what);
        tickAllMarks();
        action();
        EXPECT_EQ(marks(), kNoneTicked);
        EXPECT_EQ(test::cells(window->levelGrid()), levels);
        EXPECT_EQ(test::cells(window->expectationGrid()), expectations);
    }
}

TEST_F(MainWindowBehaviour, MenuExitRunsTheExitActionAndAboutShowsTheBox)
{
    int exits = 0;
    window->setExitAction([&] { ++exits; });
    window->findChild<QAction*>(QStringLiteral("MenuExit"))->trigger();
    EXPECT_EQ(exits, 1);

    window->findChild<QAction*>(QStringLiteral("mabout"))->trigger();
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0], (Message{kAboutTitle, aboutText()}));
}

// ---- Fit ----

// 20 points list 6 levels while FitMaxN "7" asks for 8: the fit says so, takes the 6 and
// writes FitMaxN "5". The levels of this Morse curve follow the closed form
// E(v) = we (v+1/2) - wexe (v+1/2)^2 with we = beta sqrt(2 De / mu) / (2 pi c) = 4451 cm-1 and
// wexe = we^2 / (4 De) = 95.8 cm-1, so the cubic fit recovers them.
TEST_F(MainWindowBehaviour, FirstFitAfterTheDefaultRunTakesTheListedLevels)
{
    start();
    click("FitButton");
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0], (Message{"", "Only 6 energy levels available"}));
    EXPECT_EQ(text("FitMaxN"), "5");

    auto value = [&](const char* name) {
        const std::optional<double> v = strictNumber(text(name).toStdString());
        EXPECT_TRUE(v) << name << " " << text(name).toStdString();
        return v.value_or(NAN);
    };
    EXPECT_NEAR(value("FitTe"), 0, 5);
    EXPECT_NEAR(value("Fitomega"), 4451, 10);
    EXPECT_NEAR(value("FitX"), 95.8, 3);
    EXPECT_NEAR(value("FitY"), 0, 1);
    EXPECT_EQ(text("FitZ"), "");
    EXPECT_GE(value("Chi2"), 0);

    const ResultsGrid& g = window->levelGrid();
    EXPECT_EQ(g.at(0, 4), "Calc E(v)");
    EXPECT_EQ(g.at(0, 5), "Diff");
    for (int r = 1; r <= 6; ++r) {
        SCOPED_TRACE(r);
        const double observed = *strictNumber(g.at(r, 1));
        const std::optional<double> calc = strictNumber(g.at(r, 4));
        const std::optional<double> diff = strictNumber(g.at(r, 5));
        ASSERT_TRUE(calc && diff);
        EXPECT_NEAR(*calc, observed, 5);
        EXPECT_NEAR(*diff, *calc - observed, 0.051);
    }
}

TEST_F(MainWindowBehaviour, FitBeforeAnyRunIsRefusedAndChangesNothing)
{
    click("FitButton");
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0], (Message{kFitErrorTitle, kFitNoLevelsText}));
    EXPECT_EQ(text("FitMaxN"), "7");
    for (const char* name : {"FitTe", "Fitomega", "FitX", "FitY", "FitZ", "Chi2"})
        EXPECT_EQ(text(name), "") << name;
    EXPECT_EQ(window->levelGrid().rows(), 2);
    EXPECT_EQ(window->levelGrid().at(0, 4), "");
}

// Levels near the top of the double range (a well 1e308 cm-1 deep) overflow the normal
// equations: the fit is refused instead of showing NaN, and the fields and the table stay.
TEST_F(MainWindowBehaviour, FitOfLevelsBeyondTheDoubleRangeIsRefused)
{
    setText("Param3", "1e308");
    start();
    ASSERT_EQ(marks(), kAllTicked);
    setText("FitMaxN", "3");
    const auto levels = test::cells(window->levelGrid());
    click("FitButton");
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0], (Message{kFitErrorTitle, kFitOverflowText}));
    EXPECT_EQ(text("FitMaxN"), "3");
    for (const char* name : {"FitTe", "Fitomega", "FitX", "FitY", "FitZ", "Chi2"})
        EXPECT_EQ(text(name), "") << name;
    EXPECT_EQ(test::cells(window->levelGrid()), levels);
}

// ---- Clipboard exports ----

// The selection of the level table as the user makes it: through the view's selection
// model, or by a click and a shift-click on the cells of the shown window.
TEST_F(MainWindowBehaviour, TableExportCopiesTheSelectionWithItsHeadings)
{
    start();
    ResultsGrid& grid = window->levelGrid();
    struct Case {
        int r0, c0, r1, c1;
        bool mouse;
        const char* text;
    };
    const Case cases[] = {
        {3, 2, 3, 2, false, "v\tE(v)-E(0)\t\r\n2\t8327.3448\t\r\n"},
        {1, 1, 2, 3, false,
         "v\tE(v)\tE(v)-E(0)\tE(v)-E(v-1)\t\r\n0\t2201.6\t\t\t\r\n1\t6461.0\t4259.4612\t4259.4612\t\r\n"},
        {6, 1, 6, 1, true, "v\tE(v)\t\r\n5\t21584.3\t\r\n"},
        {2, 2, 3, 3, true, "v\tE(v)-E(0)\tE(v)-E(v-1)\t\r\n1\t4259.4612\t4259.4612\t\r\n2\t8327.3448\t4067.8835\t\r\n"},
    };
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QModelIndex from = grid.model()->index(c.r0 - 1, c.c0 - 1);
        const QModelIndex to = grid.model()->index(c.r1 - 1, c.c1 - 1);
        if (c.mouse) {
            grid.scrollTo(from);
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(from).center());
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, grid.visualRect(to).center());
        } else {
            grid.selectionModel()->select(QItemSelection(from, to), QItemSelectionModel::ClearAndSelect);
        }
        click("Copy2Clip");
        EXPECT_EQ(services.clipboard, c.text);
    }
    EXPECT_TRUE(services.messages.empty());
}

// N = 20: a heading line and one line per level, each of 22 cells closed by a TAB.
TEST_F(MainWindowBehaviour, EigenvectorExportHoldsEveryLevelOfTheRun)
{
    start();
    click("Command1");
    const std::string& t = services.clipboard;
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t.substr(t.size() - 2), "\r\n");
    std::vector<std::string> lines;
    for (size_t pos = 0; pos < t.size();) {
        const size_t end = t.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(t.substr(pos, end - pos));
        pos = end + 2;
    }
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0].rfind("n\tEigenValue\t.9\t", 0), 0u);
    EXPECT_EQ(lines[1].rfind("0\t2201.6\t", 0), 0u);
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), '\t'), 22);
        EXPECT_EQ(lines[i].back(), '\t');
        if (i >= 1) {
            EXPECT_EQ(lines[i].substr(0, lines[i].find('\t')), std::to_string(i - 1));
        }
    }
}

TEST_F(MainWindowBehaviour, ExportsBeforeAnyRunLeaveTheClipboardAlone)
{
    services.clipboard = "the user's own text";
    for (const char* button : {"Copy2Clip", "Command1"}) {
        SCOPED_TRACE(button);
        services.messages.clear();
        click(button);
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(services.messages[0], (Message{kCopyTitle, kNothingToCopyText}));
    }
    EXPECT_EQ(services.clipboardWrites, 0);
    EXPECT_EQ(services.clipboard, "the user's own text");
}

// The exports belong to the completed run, not to what the points field says now.
TEST_F(MainWindowBehaviour, ExportsUseThePointCountOfTheCompletedRun)
{
    start();
    click("Command1");
    const std::string vectors = services.clipboard;
    click("Copy2Clip");
    const std::string table = services.clipboard;

    type("Text7", "40");
    click("Command1");
    EXPECT_EQ(services.clipboard, vectors);
    click("Copy2Clip");
    EXPECT_EQ(services.clipboard, table);
    EXPECT_TRUE(services.messages.empty());
}

} // namespace
} // namespace quorin
