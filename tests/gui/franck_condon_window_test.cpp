// Tools > Franck-Condon...: the main window's last run is the lower state, the upper state is
// solved on its grid with its mass on a worker thread, and the window shows the engine's
// analysis of the pair: the factors turned to rows v'' with the strongest band of each row
// bold, the r-centroids and wavenumbers, the spectrum, and writes them to files.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QRegularExpression>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>

#include <cmath>

#include "engine/franck_condon.h"
#include "gui/franck_condon_window.h"
#include "text/franck_condon_text.h"
#include "window_fixture.h"

namespace quorin::test {
namespace {

class FranckCondonWindowTest : public WindowTest {
protected:
    // The lower state: a Morse curve on 0.7..2.4 A, 60 points.
    void runLower()
    {
        type("Text1", "0.7");
        type("Text2", "2.4");
        type("Text7", "60");
        type("Text3", "0.979593");
        type("Param1", "1.2746");
        type("Param2", "1.8677");
        type("Param3", "37244");
        start();
        ASSERT_TRUE(services.messages.empty());
    }

    FranckCondonWindow* open()
    {
        QAction* action = window->findChild<QAction*>(QStringLiteral("MenuFranckCondon"));
        EXPECT_NE(action, nullptr);
        EXPECT_EQ(action->text(), "Franck-Condon...");
        action->trigger();
        auto* fc = window->findChild<FranckCondonWindow*>();
        EXPECT_NE(fc, nullptr);
        return fc;
    }

    static QLineEdit* edit(FranckCondonWindow* w, const char* name)
    {
        return w->findChild<QLineEdit*>(QLatin1String(name));
    }

    // Waits for the analysis a change of the settings started on the worker thread.
    static void settle(FranckCondonWindow* w) { QTRY_VERIFY_WITH_TIMEOUT(!w->busy(), 30000); }

    // Compute with the upper Morse curve and Te, waiting for the worker.
    void compute(FranckCondonWindow* w)
    {
        edit(w, "UpperParam1")->setText("1.52");
        edit(w, "UpperParam2")->setText("1.55");
        edit(w, "UpperParam3")->setText("21000");
        edit(w, "UpperTe")->setText("24000");
        QSignalSpy done(w, &FranckCondonWindow::finished);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("FcCompute")), Qt::LeftButton);
        ASSERT_TRUE(done.count() > 0 || done.wait(30000));
    }
};

TEST_F(FranckCondonWindowTest, ShowsTheEnginesAnalysisOfTheLastRunAndTheUpperState)
{
    runLower();
    FranckCondonWindow* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Quorin Franck-Condon");
    compute(w);
    ASSERT_TRUE(services.messages.empty()) << services.messages.front().text;
    ASSERT_TRUE(w->analysis().has_value());

    // The same doubles as the engine on the same two runs.
    Problem upper = window->state().result->problem();
    upper.potential = Morse{1.52, 1.55, 21000};
    FranckCondonOptions o;
    o.Te = 24000;
    o.fwhm = 20;
    const FranckCondon expected =
        std::get<FranckCondon>(franckCondon(*window->state().result, std::get<Result>(solve(upper)), o));
    EXPECT_EQ(w->analysis()->fcf.values, expected.fcf.values);
    EXPECT_EQ(w->analysis()->spectrum.intensity, expected.spectrum.intensity);

    auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("FcTabs"));
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "Franck-Condon factors");
    EXPECT_EQ(tabs->tabText(1), "r-centroids and wavenumbers");
    EXPECT_EQ(tabs->tabText(2), "Spectrum");

    // Rows v'', columns v'; the strongest band of each row bold, no other cell.
    auto* table = w->findChild<QTableWidget*>(QStringLiteral("FcfTable"));
    ASSERT_EQ(table->rowCount(), expected.fcf.cols);
    ASSERT_EQ(table->columnCount(), expected.fcf.rows);
    EXPECT_EQ(table->horizontalHeaderItem(3)->text(), "v'=3");
    EXPECT_EQ(table->verticalHeaderItem(2)->text(), "v''=2");
    for (int vl = 0; vl < expected.fcf.cols; ++vl) {
        int best = 0;
        for (int vu = 1; vu < expected.fcf.rows; ++vu)
            if (expected.fcf(vu, vl) > expected.fcf(best, vl))
                best = vu;
        for (int vu = 0; vu < expected.fcf.rows; ++vu)
            EXPECT_EQ(table->item(vl, vu)->font().bold(), vu == best) << vl << "," << vu;
    }
    EXPECT_EQ(table->item(0, 1)->text(), QString::number(expected.fcf(1, 0), 'g', 4));
    auto* wavenumbers = w->findChild<QTableWidget*>(QStringLiteral("WavenumberTable"));
    EXPECT_EQ(wavenumbers->item(1, 0)->text(), QString::number(expected.wavenumber(0, 1), 'f', 2));

    // Copy: every band, tab-separated; Save: the CSV; Export: the plot in three formats.
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("FcCopy")), Qt::LeftButton);
    std::string tsv = franckCondonCsv(expected);
    std::replace(tsv.begin(), tsv.end(), ',', '\t');
    EXPECT_EQ(services.clipboard, tsv);
    QTemporaryDir dir;
    const QString csv = dir.filePath("bands.csv");
    ASSERT_TRUE(w->save(csv));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), franckCondonCsv(expected));
    for (const char* name : {"s.png", "s.svg", "s.pdf"}) {
        EXPECT_TRUE(w->exportPlot(dir.filePath(name))) << name;
        EXPECT_GT(QFileInfo(dir.filePath(name)).size(), 1000) << name;
    }
    EXPECT_FALSE(w->exportPlot(dir.filePath("s.gif")));
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_TRUE(services.messages[0].text.ends_with("The name must end in .png, .svg or .pdf."));
}

TEST_F(FranckCondonWindowTest, SpectrumSettingsAnalyseAgainAndRefusalsAreSentences)
{
    // Without a run there is no lower state.
    FranckCondonWindow* w = open();
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("FcCompute")), Qt::LeftButton);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0], (Message{kFranckCondonTitle, "Run a problem in the main window first: its last "
                                                                 "run is the lower state."}));
    services.messages.clear();

    runLower();
    compute(w);
    ASSERT_TRUE(services.messages.empty());
    // Emission at once, from the same upper run.
    w->findChild<QComboBox*>(QStringLiteral("SpectrumKind"))->setCurrentIndex(1);
    EXPECT_EQ(w->spectrumKind(), SpectrumKind::Emission);
    settle(w);
    EXPECT_EQ(w->analysis()->populations.size(), static_cast<std::size_t>(w->analysis()->fcf.rows));

    // An upper state from points on an absolute energy scale, Te left empty: Te is the
    // minimum of the curve through them above the lower (Morse) minimum.
    PointList list;
    list.resize(41);
    for (int i = 1; i <= 41; ++i) {
        const double x = 0.7 + 0.05 * (i - 1);
        const double y = 1 - std::exp(-1.55 * (x - 1.5));
        list.xa[static_cast<std::size_t>(i)] = x;
        list.ya[static_cast<std::size_t>(i)] = 5000 + 21000 * y * y;
    }
    w->usePointList(list, "upper.txt");
    EXPECT_EQ(w->findChild<QComboBox*>(QStringLiteral("UpperSource"))->currentText(), "Point File");
    EXPECT_TRUE(w->findChild<QLabel*>(QStringLiteral("UpperPointSummary"))->text().startsWith("upper.txt: 41 points"));
    edit(w, "UpperTe")->clear();
    QSignalSpy done(w, &FranckCondonWindow::finished);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("FcCompute")), Qt::LeftButton);
    ASSERT_TRUE(done.wait(30000));
    ASSERT_TRUE(services.messages.empty()) << services.messages.front().text;
    EXPECT_NEAR(w->analysis()->Te, 5000, 1e-6);

    QLineEdit* t = edit(w, "SpectrumT");
    t->setText("-5");
    emit t->editingFinished();
    settle(w);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text, "The temperature must be a number of K, 0 or above, not -5.");
}

TEST_F(FranckCondonWindowTest, LevelRangeAndASpectrumDrawnWithinItsFrame)
{
    runLower();
    type("Text7", "200");
    start();
    ASSERT_TRUE(services.messages.empty());
    FranckCondonWindow* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->findChild<QLabel*>(QStringLiteral("LowerState"))->text().endsWith(
        QStringLiteral("its bound levels are v'' = 0 to %1.").arg(window->state().result->boundCount() - 1)));
    compute(w);
    ASSERT_TRUE(services.messages.empty()) << services.messages.front().text;
    // The bound levels by default, with the count of those left out in the status line.
    EXPECT_EQ(w->analysis()->fcf.cols, window->state().result->boundCount());
    EXPECT_TRUE(w->findChild<QLabel*>(QStringLiteral("FcStatus"))->text().endsWith(
        QString::fromStdString(unboundLeftOutText(*w->analysis()))));
    ASSERT_GT(w->analysis()->unboundLeftOutUpper, 0);

    // A highest v'' shows fewer lower levels; "Unbound levels too" every level of both runs.
    QLineEdit* highest = edit(w, "HighestLowerLevel");
    highest->setText("2");
    emit highest->editingFinished();
    settle(w);
    EXPECT_EQ(w->analysis()->fcf.cols, 3);
    highest->clear();
    emit highest->editingFinished();
    auto* unbound = w->findChild<QCheckBox*>(QStringLiteral("UnboundLevels"));
    unbound->setChecked(true);
    settle(w);
    EXPECT_EQ(w->analysis()->fcf.cols, 200);
    EXPECT_EQ(w->analysis()->fcf.rows, 200);
    EXPECT_EQ(w->analysis()->unboundLeftOutUpper, 0);
    unbound->setChecked(false);
    settle(w);

    // Narrow lines over every band: hundreds of thousands of profile points, drawn as an SVG
    // of what the frame can show, nothing outside it.
    QLineEdit* fwhm = edit(w, "SpectrumFwhm");
    fwhm->setText("0.5");
    emit fwhm->editingFinished();
    settle(w);
    ASSERT_TRUE(services.messages.empty()) << services.messages.front().text;
    ASSERT_GT(w->analysis()->spectrum.wavenumber.size(), 100000u);
    QTemporaryDir dir;
    const QString svg = dir.filePath("s.svg");
    ASSERT_TRUE(w->exportPlot(svg));
    EXPECT_LT(QFileInfo(svg).size(), 1000000);
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The profile (red) stays right of the axis labels and left of the frame's right edge.
    const QSize size = w->findChild<QWidget*>(QStringLiteral("SpectrumPlot"))->size();
    const QRegularExpression red(QStringLiteral("stroke=\"#c81e1e\"[^>]*>\\s*<path[^>]*d=\"([^\"]*)\""));
    int points = 0;
    for (auto m = red.globalMatch(text); m.hasNext();) {
        const QString path = m.next().captured(1);
        const QRegularExpression pair(QStringLiteral("(-?[0-9.]+)[ ,](-?[0-9.]+)"));
        for (auto p = pair.globalMatch(path); p.hasNext();) {
            const double x = p.next().captured(1).toDouble();
            EXPECT_GE(x, 30);
            EXPECT_LE(x, size.width() - 15);
            ++points;
        }
    }
    EXPECT_GT(points, 100);
}

TEST_F(FranckCondonWindowTest, CancelKeepsTheLastAnalysis)
{
    runLower();
    type("Text7", "400");
    start();
    ASSERT_TRUE(services.messages.empty());
    FranckCondonWindow* w = open();
    ASSERT_NE(w, nullptr);
    compute(w);
    ASSERT_TRUE(w->analysis().has_value());
    const auto shown = w->analysis()->fcf.values;

    edit(w, "UpperParam3")->setText("25000");
    QSignalSpy done(w, &FranckCondonWindow::finished);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("FcCompute")), Qt::LeftButton);
    EXPECT_TRUE(w->running());
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("FcCancel")), Qt::LeftButton);
    ASSERT_TRUE(done.wait(30000));
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("FcStatus"))->text(), "Cancelled.");
    EXPECT_EQ(w->analysis()->fcf.values, shown);
    // The spectrum settings analyse the pair shown again, not the cancelled one.
    w->findChild<QComboBox*>(QStringLiteral("SpectrumKind"))->setCurrentIndex(1);
    settle(w);
    EXPECT_EQ(w->analysis()->fcf.values, shown);
    EXPECT_TRUE(services.messages.empty());
}

} // namespace
} // namespace quorin::test
