// After a run the main window says which levels to trust: one sentence in the status bar and
// the rows that are not confined in grey with the reason as tooltip; the level check runs on a
// worker thread and a cancel leaves everything as it was.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>

#include "gui/level_check_window.h"
#include "window_fixture.h"

namespace quorin::test {
namespace {

class LevelStatus : public WindowTest {
protected:
    QString status() { return window->findChild<QLabel*>(QStringLiteral("LevelStatus"))->text(); }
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
