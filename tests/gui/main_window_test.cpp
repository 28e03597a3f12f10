/*
 * Drives a real MainWindow through its named widgets and checks what the user would see or hear:
 * message boxes, status marks, table cells and accessible names. The fixture builds and starts a
 * new window for every test on top of FakeServices, which records messages instead of showing
 * them. Start-up leaves the About box in that record, so a test either counts it or clears the
 * list before the press it examines. Most runs use the initial fields, whose lowest level, 2201.6,
 * serves as the mark of an undisturbed table.
 */
#include "gui/main_window.h"

#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "support/fake_services.h"
#include "support/qt_app.h"
#include "gui/results_grid.h"

namespace quorin {
namespace {

using test::FakeServices;
using test::Message;

class MainWindowTest : public ::testing::Test {
protected:
    // The application object has to exist before any widget is built. startUp() puts the first
    // message in the record, so each test body begins with one.
    void SetUp() override
    {
        test::ensureApp();
        window = std::make_unique<MainWindow>(services);
        window->startUp();
    }
    template <typename W>
    W* child(const char* name)
    {
        W* w = window->findChild<W*>(QLatin1String(name));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one. The name is printed before a caller uses the pointer.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString text(const char* name) { return child<QLineEdit>(name)->text(); }
    void setText(const char* name, const QString& t) { child<QLineEdit>(name)->setText(t); }
    void click(const char* name) { QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton); }
    std::array<bool, 4> marks()
    {
        return {child<QCheckBox>("Check1")->isChecked(), child<QCheckBox>("Check2")->isChecked(),
                child<QCheckBox>("Check3")->isChecked(), child<QCheckBox>("Check4")->isChecked()};
    }

    // Declared before window so that it is destroyed after it, since the window reports to this
    // object.
    FakeServices services;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, StartUpShowsTheAboutBoxAndSetsTheColumns)
{
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].title, "About Quorin1D");
    const std::string& about = services.messages[0].text;
    EXPECT_NE(about.find("\r\nVersion 1.01\r\nUses Fourier Grid Hamiltonian method of J. Chem. Phys. 91, 3571 (1989).\r\n"),
              std::string::npos);
    // Four line breaks and none at the end make five lines of text.
    EXPECT_EQ(std::count(about.begin(), about.end(), '\n'), 4);
    EXPECT_NE(about.substr(about.size() - 2), "\r\n");
    EXPECT_EQ(window->windowTitle(), "Quorin");
    EXPECT_EQ(window->pos(), QPoint(0, 0));
    EXPECT_FALSE(child<QPushButton>("Command2")->isEnabled());
}

// Press Start with the initial fields and read both tables as the user sees them.
TEST_F(MainWindowTest, DefaultRunFillsBothTables)
{
    click("StartButton");
    // Nothing has cleared the list since SetUp, so a run that showed a message would make this 2.
    EXPECT_EQ(services.messages.size(), 1u); // the About box only
    EXPECT_EQ(marks(), (std::array<bool, 4>{true, true, true, true}));
    EXPECT_TRUE(child<QPushButton>("Command2")->isEnabled());

    ResultsGrid& g1 = window->levelGrid();
    ResultsGrid& g2 = window->expectationGrid();
    // One heading row and six levels, v = 0 to 5, so level v is in row v + 1.
    ASSERT_EQ(g1.rows(), 7);
    ASSERT_EQ(g2.rows(), 7);
    // The last two columns have no heading after a run; the level fit is what fills them.
    const char* headers[] = {"v", "E(v)", "E(v)-E(0)", "E(v)-E(v-1)", "", ""};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(g1.at(0, c), headers[c]);
    EXPECT_EQ(g2.at(0, 0), "");
    EXPECT_EQ(g2.at(0, 1), "<x>");
    EXPECT_EQ(g2.at(0, 2), "sqrt<x^2>");
    struct Row {
        int r;
        const char *v, *e, *e0, *de, *x, *x2;
    };
    // The lowest level has nothing below it, so its difference cells are blank. Differences come
    // from unrounded energies: in row 3, 8327.3448 - 4259.4612 would give 4067.8836, yet the cell
    // shows 4067.8835.
    const Row rows[] = {
        {1, "0", "2201.6", "", "", "1.221", "1.222"},
        {2, "1", "6461.0", "4259.4612", "4259.4612", "1.249", "1.254"},
        {3, "2", "10528.9", "8327.3448", "4067.8835", "1.279", "1.287"},
        {6, "5", "21584.3", "19382.6987", "3494.4136", "1.380", "1.398"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.r);
        EXPECT_EQ(g1.at(row.r, 0), row.v);
        EXPECT_EQ(g1.at(row.r, 1), row.e);
        EXPECT_EQ(g1.at(row.r, 2), row.e0);
        EXPECT_EQ(g1.at(row.r, 3), row.de);
        EXPECT_EQ(g2.at(row.r, 0), row.v);
        EXPECT_EQ(g2.at(row.r, 1), row.x);
        EXPECT_EQ(g2.at(row.r, 2), row.x2);
    }

    // What a screen reader reads: the cells through the accessibility interface.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&g1);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->text(QAccessible::Name), "EigenValues");
    ASSERT_NE(table->tableInterface(), nullptr);
    // The accessible table counts data cells only, without the headings, so its cell (0, 0) is
    // at(1, 1) of the grid.
    QAccessibleInterface* cell = table->tableInterface()->cellAt(0, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name), "2201.6");
}

TEST_F(MainWindowTest, FieldsAreNamedByTheirLabels)
{
    const std::pair<const char*, const char*> names[] = {
        {"Text1", "min"}, {"Text2", "max"}, {"Text7", "Points"}, {"Text3", "Mass"},
        {"Param1", "Re"}, {"Param2", "β"},  {"Param3", "De"},    {"FitMaxN", "Max EigenValue"},
        {"FitTe", "Te"},  {"Fitomega", "ω"}, {"FitX", "x"},      {"FitY", "y"},
        {"FitZ", "z"},    {"Chi2", "χ2"},
    };
    for (const auto& [name, accessible] : names) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(child<QLineEdit>(name));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(accessible)) << name;
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&window->expectationGrid())->text(QAccessible::Name),
              "Expectation Values");
}

TEST_F(MainWindowTest, EveryAnalyticSourceRuns)
{
    // One window serves all four sources in turn, so box texts carry over from one to the next.
    // The option is clicked before the fields are written because cos(nx) sets the range itself.
    for (const char* option : {"OptMorse", "OptPoly", "OptCos", "OptSqrWell"}) {
        SCOPED_TRACE(option);
        click(option);
        setText("Text7", "20");
        // Param1 and Param2 now mean C2 and C4, and the range is moved to lie evenly about 0.
        if (std::string(option) == "OptPoly") {
            setText("Text1", "-1");
            setText("Text2", "1");
            setText("Param1", "-2000");
            setText("Param2", "3000");
        }
        // The cos(nx) pass left its own range, 0 to about 5.97, and the polynomial pass its
        // coefficients. Here Param1 and Param2 are the walls x1 and x2, so all four are written
        // again.
        if (std::string(option) == "OptSqrWell") {
            setText("Text1", "0.9");
            setText("Text2", "1.8");
            setText("Param1", "1.207");
            setText("Param2", "2.3931");
        }
        services.messages.clear();
        click("StartButton");
        EXPECT_TRUE(services.messages.empty());
        EXPECT_EQ(marks(), (std::array<bool, 4>{true, true, true, true}));
        EXPECT_EQ(window->levelGrid().rows(), 7);
        if (std::string(option) == "OptSqrWell") {
            // For this source Param3 is the Error box, in percent. The run writes it, replacing
            // the De value left there.
            EXPECT_EQ(text("Param3"), "10.9");
        }
    }
}

TEST_F(MainWindowTest, RefusedPressShowsTheMessageAndKeepsTheTables)
{
    click("StartButton");
    // 9 is odd, so the press is refused, and the 2201.6 checked at the end can only come from the
    // first run.
    setText("Text7", "9");
    services.messages.clear();
    click("StartButton");
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0], (Message{"Warning", "Number of Pionts MUST be an even number"}));
    EXPECT_EQ(window->levelGrid().at(1, 1), "2201.6");
}

// A Start press and an option click delivered from inside the event pump of a run do not
// disturb it: both are ignored while the run is in progress.
TEST_F(MainWindowTest, ClicksDuringARunAreIgnored)
{
    int pumps = 0;
    // Runs inside the pump of the run in progress. A Start press that got through would begin a
    // second run within the first.
    services.onPump = [&] {
        ++pumps;
        child<QPushButton>("StartButton")->click();
        // Outside a run, an edit of the points field unticks the four marks, so the ticked marks
        // at the end show that this one had no such effect.
        child<QLineEdit>("Text7")->setText("40");
    };
    click("StartButton");
    // Without at least one pump nothing would have been clicked, and the checks below would pass
    // without testing anything.
    EXPECT_GT(pumps, 0);
    EXPECT_EQ(window->levelGrid().rows(), 7);
    EXPECT_EQ(window->levelGrid().at(1, 1), "2201.6");
    EXPECT_EQ(marks(), (std::array<bool, 4>{true, true, true, true}));
}

} // namespace
} // namespace quorin
