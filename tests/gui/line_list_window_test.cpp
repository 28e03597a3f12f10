// Tools > Rovibrational Levels... on the last run: E(v, J) in v rows and J columns as the
// engine gives them, B_v and D_v beside; its Line List window makes the lines on a worker
// thread and saves them as ExoMol files.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include "engine/line_list.h"
#include "gui/diatomic_tools.h"
#include "gui/line_list_window.h"
#include "gui/rovib_levels_window.h"
#include "window_fixture.h"

namespace quorin::test {
namespace {

class LineListWindowTest : public WindowTest {
protected:
    // findChild searches the window's object tree, so DiatomicTools has to be a descendant of the
    // window.
    DiatomicTools& tools() { return *window->findChild<DiatomicTools*>(); }
    // Fills the range, point count, mass and three parameters but selects no source, so it relies
    // on Morse being the source at start-up. Param1 to Param3 are then Re, β and De.
    void hcl()
    {
        setText("Text1", "0.8");
        setText("Text2", "3.0");
        setText("Text7", "128");
        setText("Text3", "0.979593");
        setText("Param1", "1.2746");
        setText("Param2", "1.8677");
        setText("Param3", "42357");
    }
};

TEST_F(LineListWindowTest, LevelsThenLinesThenExomolFiles)
{
    hcl();
    start();
    // The levels window works on the last run, and the comparison further down reads its problem,
    // so a failed run has to stop the test here.
    ASSERT_TRUE(window->state().result);
    window->toolsMenu()->findChild<QAction*>(QStringLiteral("MenuRovibrationalLevels"))->trigger();
    RovibLevelsWindow* levels = tools().rovibLevelsWindow();
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->windowTitle(), "Rovibrational Levels");
    levels->jmaxBox()->setValue(6);
    levels->vmaxBox()->setValue(2);
    // The spy is connected before compute(), so the signal cannot be missed. The event loop that
    // wait() runs lets the worker's result arrive.
    QSignalSpy done(levels, &RovibLevelsWindow::finished);
    levels->compute();
    ASSERT_TRUE(done.wait(60000));
    ASSERT_NE(levels->levels(), nullptr);
    auto* table = levels->findChild<QTableWidget*>(QStringLiteral("RovibTable"));
    // vmax 2 gives the rows v = 0, 1, 2. Two columns come before those for J = 0 to 6, so the cell
    // for J sits in column 2 + J.
    ASSERT_EQ(table->rowCount(), 3);
    ASSERT_EQ(table->columnCount(), 2 + 7);
    // An independent check: the same problem is solved directly for J = 5, and its level 1 must
    // match the cell in row 1, column 7.
    Problem p = window->state().result->problem();
    p.J = 5;
    const Result run = std::get<Result>(solve(p));
    // E(1, 5) to the four places shown
    EXPECT_NEAR(table->item(1, 2 + 5)->text().toDouble(), run.levels()[1], 5e-5);
    EXPECT_TRUE(services.messages.empty());

    levels->findChild<QPushButton*>(QStringLiteral("RovibLineList"))->click();
    LineListWindow* lines = levels->lineListWindow();
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->windowTitle(), "Line List");
    lines->dipoleEdit()->setText(QStringLiteral("1.1, 0.9"));
    QSignalSpy linesDone(lines, &LineListWindow::finished);
    lines->compute();
    ASSERT_TRUE(linesDone.wait(60000));
    ASSERT_NE(lines->list(), nullptr);
    EXPECT_FALSE(lines->list()->lines.empty());

    // The prefix carries no extension, since saveExomol() appends one for each of the four files.
    // The directory goes away with dir.
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("HCl"));
    ASSERT_TRUE(lines->saveExomol(prefix));
    for (const char* ext : {".states", ".trans", ".pf", ".def.json"})
        EXPECT_TRUE(QFile::exists(prefix + QLatin1String(ext))) << ext;
    QFile trans(prefix + QStringLiteral(".trans"));
    ASSERT_TRUE(trans.open(QIODevice::ReadOnly));
    // Each transition takes one newline-ended line, so the newline count equals the size of the
    // list.
    EXPECT_EQ(QString::fromLatin1(trans.readAll()).count(QLatin1Char('\n')),
              static_cast<int>(lines->list()->lines.size()));

    // Pictures are saved only when QUORIN_SHOTS names a folder, which must already exist because
    // save() does not create one.
    if (const QByteArray shots = qgetenv("QUORIN_SHOTS"); !shots.isEmpty()) {
        levels->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/rovib.png"));
        lines->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/lines.png"));
    }
    // A refused dipole is a message naming the field, and nothing is computed.
    lines->dipoleEdit()->setText(QStringLiteral("1,x"));
    // No wait follows, because the refusal has to arrive before compute() returns. The count of 1
    // also relies on no message having come earlier in the test.
    lines->compute();
    ASSERT_EQ(services.messages.size(), 1u);
}

} // namespace
} // namespace quorin::test
