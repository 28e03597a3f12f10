// After a run the main window says which levels to trust: one sentence in the status bar and
// the rows that are not confined in grey with the reason as tooltip, then the verdicts of the
// level check that follows every run on a worker thread; a cancel leaves everything as it was.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>

#include <cmath>

#include "gui/auto_level_check.h"
#include "gui/level_check_window.h"
#include "window_fixture.h"

namespace quorin::test {
namespace {

class LevelStatus : public WindowTest {
protected:
    QLabel* statusLabel() { return window->findChild<QLabel*>(QStringLiteral("LevelStatus")); }
    QString status() { return statusLabel()->text(); }
    /// Waits for the check that follows the last run.
    bool waitForCheck()
    {
        AutoLevelCheck& check = window->autoLevelCheck();
        return QTest::qWaitFor([&] { return !check.running(); }, 60000) && check.check() &&
               check.run() == window->state().result;
    }
    struct Fields {
        const char *source, *xmin, *xmax, *points, *mass;
        std::vector<const char*> params; // Param1..
    };
    void run(const Fields& f)
    {
        click(f.source);
        type("Text1", f.xmin);
        type("Text2", f.xmax);
        type("Text7", f.points);
        type("Text3", f.mass);
        for (int k = 1; k <= 7; ++k) {
            const QByteArray name = "Param" + QByteArray::number(k);
            type(name.constData(), k <= static_cast<int>(f.params.size()) ? f.params[static_cast<size_t>(k - 1)] : "");
        }
        start();
    }
    void hydrogen(const char* xmin, const char* xmax, const char* points)
    {
        type("Text1", xmin);
        type("Text2", xmax);
        type("Text7", points);
        type("Text3", "0.50391");
        type("Param1", "0.7414");
        type("Param2", "1.9426");
        type("Param3", "38297");
        start();
        ASSERT_TRUE(services.messages.empty());
    }
};

TEST_F(LevelStatus, SentenceAndGreyRowsAfterARun)
{
    EXPECT_EQ(status(), "");
    hydrogen("0.3", "3.0", "150");
    const QString sentence = status();
    EXPECT_TRUE(sentence.startsWith("Levels v = 0 to ")) << sentence.toStdString();
    EXPECT_TRUE(sentence.contains("lie above the potential at the right end of the grid (3 \u00C5) and are not bound on "
                                  "this grid"))
        << sentence.toStdString();
    // Row 1 (v = 0) is confined, the last row is not: grey with its reason; texts unchanged.
    EXPECT_EQ(window->levelGrid().rowHint(1), "");
    EXPECT_TRUE(window->levelGrid().rowHint(50).startsWith("Not bound on this grid"));
    EXPECT_EQ(window->expectationGrid().rowHint(50), window->levelGrid().rowHint(50));
    EXPECT_EQ(window->levelGrid().at(1, 0), "0");

    // Re outside the start-up range: the warning about the minimum.
    hydrogen("0.9", "1.8", "20");
    EXPECT_TRUE(status().endsWith("The minimum lies at the edge of the range: widen it.")) << status().toStdString();

    // The fit over the unbound rows says so, without changing its results or messages.
    type("FitMaxN", "3");
    click("FitButton");
    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(status().contains("The fit used levels that are not confined (v = 0, 1, 2, 3)")) << status().toStdString();
}

// The check follows the run by itself: the hints at Done, then its verdicts in the sentence
// and on the grey rows, against exact and converged levels.
TEST_F(LevelStatus, VerdictsFollowTheRun)
{
    const struct Case {
        Fields fields;
        const char* verdicts; // the sentence once the check is done
    } cases[] = {
        // H2 on 0.45 to 1.3 A: v = 0 lies 0.99 cm-1 below its converged value, which only the
        // wider range shows.
        {{"OptMorse", "0.45", "1.3", "200", "0.50391", {"0.7416", "1.9426", "38297"}},
         "Level check: level v = 0 is not converged (range); v = 1 to 4 are not converged (points and range); v = 5 "
         "to 65 are not bound on this grid."},
        // The harmonic oscillator: the lowest grid value moves with the grid, the levels do not.
        // Only the top ones, whose turning points come within 0.02 A of the ends, are off the
        // exact (v + 1/2) w by 0.05 cm-1 or more.
        {{"OptPoly", "-1.5", "1.5", "300", "10", {"13340"}},
         "Level check: levels v = 0 to 85 are converged; v = 86 to 87 are not converged (range); v = 88 to 99 are not "
         "converged (points and range)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields.source);
        run(c.fields);
        ASSERT_TRUE(services.messages.empty());
        EXPECT_TRUE(status().startsWith("Level")) << status().toStdString();
        EXPECT_FALSE(status().startsWith("Level check")) << "the hints come first, at Done";
        EXPECT_EQ(marks(), kAllTicked);
        ASSERT_TRUE(waitForCheck());
        EXPECT_EQ(status().toStdString(), c.verdicts);
        // The sentence is what a screen reader reaches.
        EXPECT_EQ(statusLabel()->accessibleDescription(), status());
        // A row is grey exactly when its level is not converged, in both tables; where the exact
        // level is known, exactly when the level is 0.05 cm-1 or more off it.
        const LevelCheck& check = *window->autoLevelCheck().check();
        for (int v = 0; v < static_cast<int>(check.rows.size()); ++v) {
            SCOPED_TRACE(v);
            const LevelCheckRow& row = check.rows[static_cast<std::size_t>(v)];
            const QString tip = window->levelGrid().rowHint(v + 1);
            EXPECT_EQ(tip.isEmpty(), row.verdict == Verdict::Converged) << tip.toStdString();
            EXPECT_EQ(window->expectationGrid().rowHint(v + 1), tip);
            if (row.error() && row.verdict != Verdict::Unbound) {
                EXPECT_EQ(tip.isEmpty(), std::fabs(*row.error()) < kCheckTolerance) << *row.error();
            }
        }
        EXPECT_TRUE(window->levelGrid().rowHint(1).isEmpty() ||
                    window->levelGrid().rowHint(1).startsWith("Not converged (range): the level check moves it by "));
    }

    // The fit warns of the levels the check did not call converged: v = 82 to 85 come close to
    // the ends by the hints, and the check finds them converged.
    EXPECT_EQ(window->levelHints().levels[85].kind, LevelClass::TouchesEdge);
    type("FitMaxN", "85");
    click("FitButton");
    EXPECT_TRUE(services.messages.empty());
    EXPECT_FALSE(status().contains("The fit used")) << status().toStdString();
    type("FitMaxN", "86");
    click("FitButton");
    EXPECT_TRUE(status().endsWith("The fit used levels that are not confined (v = 86); see the grey rows."))
        << status().toStdString();

    // Tools > Check Levels shows the finished check without solving again.
    window->checkLevels();
    LevelCheckWindow* table = window->levelCheckWindow();
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(table->running());
    ASSERT_TRUE(table->lastCheck());
    EXPECT_EQ(table->lastCheck()->rows.size(), 100u);
}

// A new Start, an edit or a change of source cancels the check of the last run: its verdicts
// never reach the window.
TEST_F(LevelStatus, NewStartOrEditCancelsTheCheck)
{
    AutoLevelCheck& check = window->autoLevelCheck();
    QSignalSpy checked(&check, &AutoLevelCheck::checked);
    const Fields narrow{"OptMorse", "0.45", "1.3", "200", "0.50391", {"0.7416", "1.9426", "38297"}};
    run(narrow);
    const auto first = window->state().result;
    EXPECT_TRUE(check.running());
    // A second Start before the first check could report: only the second run's verdicts come.
    start();
    const auto second = window->state().result;
    ASSERT_NE(second, first);
    ASSERT_TRUE(waitForCheck());
    QTest::qWait(100);
    EXPECT_EQ(checked.count(), 1);
    EXPECT_EQ(check.run(), second);
    EXPECT_TRUE(status().startsWith("Level check: ")) << status().toStdString();

    // An edit: the hints stay, nothing follows.
    run(narrow);
    const QString hints = status();
    const QString tip = window->levelGrid().rowHint(1);
    type("Param3", "38298");
    EXPECT_FALSE(check.running());
    EXPECT_EQ(check.run(), nullptr);
    QTest::qWait(500);
    EXPECT_EQ(checked.count(), 1);
    EXPECT_EQ(status(), hints);
    EXPECT_EQ(window->levelGrid().rowHint(1), tip);

    // A change of source.
    start();
    EXPECT_TRUE(check.running());
    click("OptPoly");
    EXPECT_FALSE(check.running());
}

// A field that is not wholly a number runs as its leading number, and the status bar says so,
// one sentence a field; an empty coefficient of a series is a term left out and says nothing.
TEST_F(LevelStatus, SaysWhatAFieldWasReadAs)
{
    run({"OptMorse", "0.3", "3", "100 points", "0.50391", {"0.7416 A", "1.9426", "38297x"}});
    ASSERT_TRUE(services.messages.empty());
    EXPECT_TRUE(status().endsWith("Points: \"100 points\" was read as 100. Re: \"0.7416 A\" was read as 0.7416. "
                                  "De: \"38297x\" was read as 38297."))
        << status().toStdString();
    EXPECT_EQ(window->levelGrid().rows(), 34); // 100 points: 33 listed levels and the heading
    EXPECT_EQ(statusLabel()->accessibleDescription(), status());

    run({"OptPoly", "-1.5", "1.5", "300", "10", {"13340"}});
    EXPECT_FALSE(status().contains("was read as")) << status().toStdString();
    ASSERT_TRUE(waitForCheck());
    EXPECT_FALSE(status().contains("was read as")) << status().toStdString();
}

// The status bar says what quorin-cli warns about, beside the level sentence, and keeps saying
// it once the check's verdicts have come.
TEST_F(LevelStatus, SaysTheRunWarnings)
{
    // cos(nx) on 0 to 2 pi: the grid repeats after 2 pi N / (N - 1).
    click("OptCos");
    type("Text7", "50");
    type("Text2", "6.283185307");
    type("Param3", "1000");
    start();
    ASSERT_TRUE(services.messages.empty());
    const char* period = "The grid of the cosine series repeats after ";
    EXPECT_TRUE(status().contains(period)) << status().toStdString();
    EXPECT_TRUE(status().contains("makes it one period.")) << status().toStdString();
    ASSERT_TRUE(waitForCheck());
    EXPECT_TRUE(status().startsWith("Level check: ")) << status().toStdString();
    EXPECT_TRUE(status().contains(period)) << status().toStdString();

    // A point list whose grid runs past its data.
    PointList list;
    list.resize(12);
    for (int i = 1; i <= 12; ++i) {
        const double x = 0.8 + 0.18 * (i - 1);
        list.xa[static_cast<std::size_t>(i)] = x;
        list.ya[static_cast<std::size_t>(i)] = 38297 * std::pow(1 - std::exp(-1.9426 * (x - 1.27)), 2);
    }
    window->usePointList(list);
    type("Text1", "0.5");
    type("Text2", "4");
    type("Text7", "100");
    type("Text3", "0.9796");
    start();
    ASSERT_TRUE(services.messages.empty());
    EXPECT_TRUE(status().contains("The grid runs 0.3 \u00C5 below and 1.22 \u00C5 above the tabulated points (0.8 to "
                                  "2.78 \u00C5): V there is extrapolated by the spline."))
        << status().toStdString();
}

TEST_F(LevelStatus, CheckRunsAndCancelLeavesAllAsItWas)
{
    type("Text1", "0.6");
    type("Text2", "3.2");
    type("Text7", "120");
    start();
    const auto before = cells(window->levelGrid());

    window->checkLevels();
    LevelCheckWindow* check = window->levelCheckWindow();
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->windowTitle(), "Quorin level check");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !check->running() && check->lastCheck(); }, 20000));
    auto* table = check->findChild<QTableWidget*>(QStringLiteral("CheckTable"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->accessibleName(), "Level check");
    EXPECT_EQ(table->rowCount(), 40);
    EXPECT_EQ(table->item(0, 8)->text(), "converged");
    click(check->findChild<QPushButton*>(QStringLiteral("CheckCopy")));
    EXPECT_TRUE(services.clipboard.rfind("v\tE(v)\tE at 2N\t", 0) == 0);

    // A second check cancelled at once: the table keeps the first check, the main window
    // its results.
    const QString first = table->item(5, 2)->text();
    window->checkLevels();
    check->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !check->running(); }, 20000));
    QTest::qWait(50);
    EXPECT_EQ(table->item(5, 2)->text(), first);
    EXPECT_EQ(cells(window->levelGrid()), before);
    EXPECT_TRUE(services.messages.empty());
    if (qEnvironmentVariableIsSet("QUORIN_GRAB")) {
        window->grab().save(QStringLiteral("/tmp/main_status.png"));
        check->grab().save(QStringLiteral("/tmp/level_check.png"));
    }
}

} // namespace
} // namespace quorin::test
