// Tools > RKR... and Tools > Fit Potential...: the dialog's OK makes the curve the main window's
// point list, and the Fit Potential window fits on its worker thread and shows the result.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

#include <cmath>

#include "engine/solve.h"
#include "gui/fit_potential_window.h"
#include "gui/rkr_dialog.h"
#include "window_fixture.h"

namespace quorin {
namespace {

using test::WindowTest;

// Drives the RKR dialog and the Fit Potential window through their named child widgets and checks
// the curve, the fit and the messages that come out. The RKR test takes its curve from a callback
// that accept() triggers. The fit tests solve a Morse problem, hand the result to the window
// through a callable, name a data file and call fit(), then turn the event loop until the window
// shows the end of the work. Messages add up in services within a test, so each count includes
// what came before.
void fillRkr(RkrDialog& d)
{
    d.findChild<QLineEdit*>(QStringLiteral("RkrMass"))->setText(QStringLiteral("0.979593"));
    d.findChild<QLineEdit*>(QStringLiteral("RkrVmax"))->setText(QStringLiteral("10"));
    auto* t = d.findChild<QTableWidget*>(QStringLiteral("RkrConstants"));
    t->item(0, 1)->setText(QStringLiteral("2989"));  // we
    t->item(1, 1)->setText(QStringLiteral("52.05")); // wexe
    t->item(4, 1)->setText(QStringLiteral("10.59")); // Be
    t->item(5, 1)->setText(QStringLiteral("0.307")); // alphae
}

TEST_F(WindowTest, RkrOkMakesTheCurveThePointListWithItsMass)
{
    PointList got;
    double gotMass = 0;
    RkrDialog d(services, [&](const PointList& l, double m) { got = l; gotMass = m; });
    fillRkr(d);
    ASSERT_TRUE(d.compute());
    ASSERT_TRUE(d.curve());
    EXPECT_TRUE(d.findChild<QPlainTextEdit*>(QStringLiteral("RkrReport"))->toPlainText().contains(
        QStringLiteral("against the constants")));
    if (const char* shot = std::getenv("QUORIN_SHOT_RKR"))
        d.grab().save(QString::fromUtf8(shot));
    d.accept();
    EXPECT_TRUE(services.messages.empty());
    // The point list counts from 1 and the curve's vectors from 0, so xa[1] pairs with front() and
    // ya[ndata] with back(). The comparisons are exact: the points must arrive unrounded.
    ASSERT_EQ(got.ndata, static_cast<int>(d.curve()->points.x.size()));
    EXPECT_EQ(got.xa[1], d.curve()->points.x.front());
    EXPECT_EQ(got.ya[static_cast<std::size_t>(got.ndata)], d.curve()->points.V.back());
    EXPECT_EQ(gotMass, 0.979593);

    // A constant that is no number is one message, and OK keeps the dialog open.
    RkrDialog bad(services, [&](const PointList&, double) { FAIL() << "no curve"; });
    fillRkr(bad);
    bad.findChild<QTableWidget*>(QStringLiteral("RkrConstants"))->item(0, 1)->setText(QStringLiteral("2,989"));
    // No compute() first: accept() has to read the fields itself, and the callback fails the test
    // if a curve still comes through.
    bad.accept();
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].title, "RKR");
    EXPECT_EQ(services.messages[0].text, "we: '2,989' is not a number");
}

TEST_F(WindowTest, ToolsMenuHasRkrAndFitPotential)
{
    QStringList entries;
    for (QAction* a : window->toolsMenu()->actions())
        entries << a->text();
    EXPECT_TRUE(entries.contains(QStringLiteral("RKR...")));
    EXPECT_TRUE(entries.contains(QStringLiteral("Fit Potential...")));
}

TEST_F(WindowTest, FitPotentialFitsOnItsWorkerAndShowsTheResiduals)
{
    Problem p;
    p.mass = 0.979593;
    p.grid = {0.7, 3.2, 160};
    p.potential = Morse{1.29, 1.8, 40000};
    // std::get throws if solve() returned anything but a Result, which ends the test here. The
    // lambda below holds its own shared_ptr, so the run lives as long as the callable.
    auto run = std::make_shared<const Result>(std::get<Result>(solve(p)));
    FitPotentialWindow w(services, [run] { return run; });
    w.refreshModel();
    w.setDataFile(QString::fromUtf8(QUORIN_SOURCE_DIR) + QStringLiteral("/examples/hcl_lines.txt"));
    w.findChild<QCheckBox*>(QStringLiteral("FitRound"))->setChecked(true);
    w.fit();
    // At most 600 waits of 50 ms, 30 s in all. qWait runs the event loop, so the worker's result
    // can reach the window; a plain sleep would block it.
    for (int i = 0; i < 600 && !w.lastFit(); ++i)
        QTest::qWait(50);
    ASSERT_TRUE(w.lastFit());
    EXPECT_TRUE(services.messages.empty());
    const PotentialFit& fit = *w.lastFit();
    // The model starts at 1.29, which is 0.0154 from 1.2746, so an unmoved value passes only if
    // the uncertainty exceeds about 0.005.
    EXPECT_LT(std::abs(fit.parameters[0].value - 1.2746), 3 * fit.parameters[0].uncertainty);
    auto* residuals = w.findChild<QTableWidget*>(QStringLiteral("FitResiduals"));
    EXPECT_EQ(residuals->rowCount(), 46);
    auto* params = w.findChild<QTableWidget*>(QStringLiteral("FitParameters"));
    EXPECT_EQ(params->item(0, 0)->text(), QStringLiteral("Re"));
    EXPECT_FALSE(params->item(0, 3)->text().isEmpty());
    // Rounded: De at the place of its sensitivity, well below its uncertainty of about 0.56.
    EXPECT_EQ(fit.parameters[2].value, std::round(fit.parameters[2].value * 1000) / 1000);
    if (const char* shot = std::getenv("QUORIN_SHOT_FIT"))
        w.grab().save(QString::fromUtf8(shot));
}

TEST_F(WindowTest, FitPotentialCancelKeepsTheParameters)
{
    Problem p;
    p.mass = 0.979593;
    p.grid = {0.7, 3.2, 160};
    p.potential = Morse{1.29, 1.8, 40000};
    auto run = std::make_shared<const Result>(std::get<Result>(solve(p)));
    FitPotentialWindow w(services, [run] { return run; });
    w.refreshModel();
    w.setDataFile(QString::fromUtf8(QUORIN_SOURCE_DIR) + QStringLiteral("/examples/hcl_lines.txt"));
    w.fit();
    w.cancel();
    // lastFit() stays empty after a cancel, so the disabled Cancel button marks the end. After 12
    // s the loop gives up without failing; the checks below decide.
    for (int i = 0; i < 600 && w.findChild<QPushButton*>(QStringLiteral("FitCancel"))->isEnabled(); ++i)
        QTest::qWait(20);
    EXPECT_FALSE(w.lastFit());
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("FitStatus"))->text(),
              QStringLiteral("Fit cancelled; the parameters are as they were."));
    EXPECT_EQ(w.findChild<QTableWidget*>(QStringLiteral("FitParameters"))->item(0, 1)->text(), QStringLiteral("1.29"));

    // A missing data file is one message naming it.
    w.setDataFile(QStringLiteral("/nonexistent/lines.txt"));
    w.fit();
    // Checked without waiting: the message must be there when fit() returns.
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].title, "Fit Potential");
    EXPECT_EQ(services.messages[0].text, "/nonexistent/lines.txt: cannot be read");
}

} // namespace
} // namespace quorin
