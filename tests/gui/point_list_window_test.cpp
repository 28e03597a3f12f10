// Tabulated potentials through the main window: "Read File" with the file-name box,
// "Read ClipBoard", a failed read that changes nothing, and runs on the stored list.
#include <QDir>
#include <QRadioButton>

#include <cmath>
#include <sstream>

#include "text/point_readers.h"
#include "engine/tabulated.h"
#include "text/number_text.h"
#include "window_fixture.h"

namespace quorin {
namespace {

using test::Message;

class PointListWindow : public test::WindowTest {
protected:
    std::array<QString, 6> listFields()
    {
        return {text("Text1"), text("Text2"), text("Text7"), text("Param1"), text("Param2"), text("Param3")};
    }
    using Fields = std::array<QString, 6>;

    // Every level of the run as the table shows it, parsed.
    std::vector<double> listedLevels()
    {
        std::vector<double> e;
        for (int r = 1; r < window->levelGrid().rows(); ++r)
            e.push_back(strictNumber(window->levelGrid().at(r, 1)).value_or(NAN));
        return e;
    }
};

TEST_F(PointListWindow, ReadFileAsksForTheNameAndShowsTheSortedList)
{
    readFile(writeFile("three.txt", "3\n1.2, 3500\n1.0,800\n1.1, 0\n"));
    ASSERT_EQ(services.prompts.size(), 1u);
    EXPECT_EQ(services.prompts[0], (Message{kFilePromptTitle, kFilePrompt}));
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(listFields(), (Fields{"1", "1.2", "3", "1", "1.2", "3"}));
    const PointList& p = window->state().points;
    ASSERT_EQ(p.ndata, 3);
    EXPECT_EQ((std::array<double, 3>{p.xa[1], p.xa[2], p.xa[3]}), (std::array<double, 3>{1.0, 1.1, 1.2}));
    EXPECT_EQ((std::array<double, 3>{p.ya[1], p.ya[2], p.ya[3]}), (std::array<double, 3>{800, 0, 3500}));
}

// A read that fails anywhere leaves the stored list, the six fields and so the next run
// exactly as they were.
TEST_F(PointListWindow, AFailedReadChangesNothing)
{
    readFile(writeFile("good.txt", "4\n0.9 1000\n1.2 0\n1.5 800\n1.8 3000\n"));
    setText("Text7", "20");
    start();
    ASSERT_EQ(marks(), kAllTicked);
    const auto levels = test::cells(window->levelGrid());
    const PointList before = window->state().points;
    const Fields fields = listFields();

    struct Bad {
        const char* what;
        std::string path;
    };
    const Bad bad[] = {
        {"no such file", writeFile("x.txt", "") + ".missing"},
        {"cancelled box", ""},
        {"fewer pairs than the count", writeFile("short.txt", "5\n2 1\n3 2\n4 3\n")},
        {"count 712", writeFile("big.txt", "712\n1 2\n")},
        {"a word among the numbers", writeFile("word.txt", "2\n1 2\nthree 4\n")},
        {"a directory", QDir::tempPath().toStdString()},
        {"binary bytes", writeFile("bin.dat", std::string("\x00\xff\x01\x80", 4))},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        services.messages.clear();
        readFile(b.path);
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(services.messages[0], (Message{kFileErrorTitle, kFileErrorText}));
        EXPECT_EQ(listFields(), fields);
        const PointList& now = window->state().points;
        EXPECT_EQ(now.ndata, before.ndata);
        EXPECT_EQ(now.xa, before.xa);
        EXPECT_EQ(now.ya, before.ya);
    }
    services.messages.clear();
    start();
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(test::cells(window->levelGrid()), levels);
}

// A two-column table copied from a spreadsheet (TAB between the columns, CR LF after each
// row, a heading line), and clicking the selected option again reads the next table.
TEST_F(PointListWindow, ReadClipBoardAndReadAgain)
{
    services.clipboard = "x\tV\r\n1.2\t3500\r\n1.0\t800\r\n1.1\t0\r\n";
    click("OptClip");
    EXPECT_EQ(listFields(), (Fields{"1", "1.2", "3", "1", "1.2", "3"}));
    EXPECT_EQ(window->state().points.ndata, 3);

    services.clipboard = "0.5\t1E3\r\n2.5\t2.5E+3\r\n";
    click("OptClip");
    EXPECT_TRUE(child<QRadioButton>("OptClip")->isChecked());
    EXPECT_EQ(listFields(), (Fields{"0.5", "2.5", "2", "0.5", "2.5", "2"}));
    EXPECT_EQ(window->state().points.ya[2], 2500);

    readFile(writeFile("a.txt", "2\n1 10\n2 20\n"));
    readFile(writeFile("b.txt", "3\n4 1\n5 2\n6 3\n"));
    EXPECT_EQ(services.prompts.size(), 2u);
    EXPECT_EQ(listFields(), (Fields{"4", "6", "3", "4", "6", "3"}));
    EXPECT_TRUE(services.messages.empty());
}

// 25 points of the default Morse curve 0.1 A apart put onto the 20-point grid by the spline
// give nearly the levels of the analytic curve on the same grid. A natural spline through a
// wall this steep sampled this coarsely misses the curve by up to some 850 cm-1 next to the
// first point (the spline's equations worked apart from this program) and by a few cm-1 in the well, so
// the levels move by tens of cm-1: far less than their spacing of some 4000 cm-1, which a
// shifted or misread list would not keep.
TEST_F(PointListWindow, ARunOnASplineResampledListGivesTheLevelsOfTheCurve)
{
    start();
    const std::vector<double> analytic = listedLevels();
    ASSERT_EQ(analytic.size(), 6u);

    std::ostringstream table;
    table.precision(17);
    for (int k = 0; k < 25; ++k) {
        const double x = 0.8 + 0.1 * k;
        const double m = 1 - std::exp(-2.3931 * (x - 1.207));
        table << x << '\t' << 51707 * m * m << "\r\n";
    }
    services.clipboard = table.str();
    click("OptClip");
    ASSERT_EQ(text("Text7"), "25");
    setText("Text1", "0.9");
    setText("Text2", "1.8");
    setText("Text7", "20");
    start();
    EXPECT_TRUE(services.messages.empty());
    ASSERT_EQ(marks(), kAllTicked);
    const std::vector<double> spline = listedLevels();
    ASSERT_EQ(spline.size(), analytic.size());
    for (size_t v = 0; v < spline.size(); ++v)
        EXPECT_NEAR(spline[v], analytic[v], 50) << "v = " << v;
}

// One point cannot be resampled: one message, and the tables of the last run stay.
TEST_F(PointListWindow, AOnePointListStopsTheRunWithOneMessage)
{
    start();
    const auto levels = test::cells(window->levelGrid());
    const auto expectations = test::cells(window->expectationGrid());
    services.clipboard = "1.0 800";
    click("OptClip");
    setText("Text1", "0.9");
    setText("Text2", "1.8");
    setText("Text7", "20");
    start();
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0], (Message{kBadDataTitle, kBadDataText}));
    EXPECT_FALSE(marks()[0]);
    EXPECT_EQ(test::cells(window->levelGrid()), levels);
    EXPECT_EQ(test::cells(window->expectationGrid()), expectations);
}

} // namespace
} // namespace quorin
