// File > Open Scan... and the "Torsion from Scan" dialog: what it shows of a real scan, the
// pivots and top the user ticks, and what OK puts into the main window before it runs.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>

#include "gui/thermo_window.h"
#include "gui/torsion_dialog.h"
#include "text/problem_entries.h"
#include "window_fixture.h"

namespace quorin {
namespace {

// The tests reach the scan analysis by two routes. Some parse a scan, build a TorsionDialog
// directly and drive its table and fields; the others go through the main window, where
// AcceptingDialogs supplies the file name and accepts the dialog without showing it, so no modal
// box waits for a user. The fixture hands that object to the window's file actions before a test
// body runs and keeps a pointer to script and inspect it.
const QString kScans = QStringLiteral(QUORIN_TEST_DATA "/scans/");

class AcceptingDialogs : public FileDialogs {
public:
    // An INI file at a given path keeps the tests away from the user's own stored settings.
    explicit AcceptingDialogs(const QString& ini) : m_settings(ini, QSettings::IniFormat) {}
    QString openFileName(QWidget*, const QString& caption, const QString&, const QString&) override
    {
        asked.push_back(caption);
        return answer;
    }
    // An empty path is what Qt's own file dialog returns when the user cancels.
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    // Returns at once instead of entering a modal loop. With onDialog empty the result is true, as
    // if OK had been pressed on the untouched dialog.
    bool runDialog(QDialog& dialog) override
    {
        ++dialogsRun;
        return onDialog ? onDialog(dialog) : true;
    }
    QSettings& settings() override { return m_settings; }
    QString answer;
    QStringList asked;
    int dialogsRun = 0;
    std::function<bool(QDialog&)> onDialog;

private:
    QSettings m_settings;
};

class TorsionFromScan : public test::WindowTest {
protected:
    void SetUp() override
    {
        // The base class creates the window, so this must come before anything that uses it.
        WindowTest::SetUp();
        auto d = std::make_unique<AcceptingDialogs>(m_dir.filePath(QStringLiteral("settings.ini")));
        // Taken before the move, which leaves d null.
        dialogs = d.get();
        window->fileActions().setDialogs(std::move(d));
        actions = window->findChild<TorsionActions*>();
        ASSERT_NE(actions, nullptr);
    }
    QTemporaryDir m_dir;
    // Not owned: the unique_ptr passed to setDialogs carries the ownership.
    AcceptingDialogs* dialogs = nullptr;
    TorsionActions* actions = nullptr;
};

TEST_F(TorsionFromScan, DialogShowsTheRotorAndItsAtoms)
{
    std::string error;
    std::optional<Scan> scan = readScanFile((kScans + "gaussian/qforce_propane_g16.out").toStdString(), error);
    ASSERT_TRUE(scan) << error;
    TorsionDialog dialog(std::move(*scan), kScans + "gaussian/qforce_propane_g16.out");
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Torsion from Scan"));
    ASSERT_TRUE(dialog.rotor());
    auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("AtomTable"));
    ASSERT_EQ(table->rowCount(), 11); // C3H8
    // Rows count from 0 and atoms from 1, hence row + 1. Column 5 holds the pivot ticks and column
    // 6 the top's.
    auto ticked = [&](int column) {
        std::vector<int> atoms;
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->item(row, column)->checkState() == Qt::Checked)
                atoms.push_back(row + 1);
        return atoms;
    };
    EXPECT_EQ(ticked(5), (std::vector<int>{1, 2}));
    // The top includes its own pivot, atom 1, besides the three atoms it carries.
    EXPECT_EQ(ticked(6), (std::vector<int>{1, 3, 4, 5}));
    const QString values = dialog.findChild<QLabel*>(QStringLiteral("RotorValues"))->text();
    EXPECT_TRUE(values.contains(QStringLiteral("σ = 3 (scan 3, geometry 3)"))) << values.toStdString();
    EXPECT_TRUE(values.contains(QStringLiteral("I(2,3) = "))) << values.toStdString();

    // One pivot unticked: refused with a sentence, OK off; ticked again: back, OK on.
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    // Row 1 is atom 2, so only atom 1 is left as a pivot. The change signal reaches the dialog
    // directly, so the checks below need no event loop.
    table->item(1, 5)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(dialog.rotor());
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(dialog.findChild<QLabel*>(QStringLiteral("AnalysisError"))->text().isEmpty());
    table->item(1, 5)->setCheckState(Qt::Checked);
    ASSERT_TRUE(dialog.rotor());
    EXPECT_TRUE(ok->isEnabled());

    // I(2,1) chosen: the moment used is the top's own.
    dialog.findChild<QComboBox*>(QStringLiteral("InertiaChoice"))->setCurrentIndex(1);
    ASSERT_TRUE(dialog.rotor());
    // Exact equality holds because the moment is taken over unchanged, not computed again.
    EXPECT_EQ(dialog.rotor()->inertia, dialog.rotor()->moments->i21);
}

TEST_F(TorsionFromScan, OkFillsTheCosineSeriesAndRuns)
{
    // Must be set before the trigger, which runs the whole chain, from file name to finished run,
    // before it returns.
    dialogs->answer = kScans + "gaussian/rmgpy_12-butadiene_scan_1_2_g09.out";
    window->findChild<QAction*>(QStringLiteral("MenuOpenScan"))->trigger();
    EXPECT_EQ(dialogs->asked, QStringList{QStringLiteral("Open Scan")});
    EXPECT_EQ(dialogs->dialogsRun, 1);
    EXPECT_TRUE(child<QRadioButton>("OptCos")->isChecked());
    // The run's problem is the one the analysis made, and the levels are in the table.
    RotorOptions o;
    // A second analysis with default options gives the expected values, which match because the
    // dialog was accepted untouched.
    auto rotor = rotorFromScan((kScans + "gaussian/rmgpy_12-butadiene_scan_1_2_g09.out").toStdString(), o);
    ASSERT_TRUE(std::holds_alternative<RotorAnalysis>(rotor));
    const RotorAnalysis& r = std::get<RotorAnalysis>(rotor);
    EXPECT_EQ(field("Text3")->text().toStdString(), exactFieldText(r.inertia));
    EXPECT_EQ(field("Text7")->text().toStdString(), exactFieldText(r.problem.grid.points));
    EXPECT_EQ(field("Text2")->text().toStdString(), exactFieldText(r.problem.grid.xmax));
    // The coefficients count from 0 and the fields from 1, so v[2], which is V3, belongs in
    // Param3.
    EXPECT_EQ(field("Param3")->text().toStdString(), exactFieldText(std::get<CosSeries>(r.problem.potential).v[2]));
    // Start is never clicked here, so filled rows show that accepting the dialog also ran the
    // problem.
    EXPECT_GT(window->levelGrid().rows(), 10);
    EXPECT_TRUE(services.messages.empty());
    // The thermodynamics window opens with the rotor's symmetry number, not its default 1.
    click("Command2");
    ASSERT_NE(window->thermoWindow(), nullptr);
    EXPECT_EQ(in<QLineEdit>(window->thermoWindow(), "Text8")->text(), QString::number(r.symmetry));
}

TEST_F(TorsionFromScan, OkFillsAPointListWhenSineTermsAreNeeded)
{
    dialogs->answer = kScans + "gaussian/arc_H2O2_g03.out";
    window->findChild<QAction*>(QStringLiteral("MenuOpenScan"))->trigger();
    EXPECT_TRUE(child<QRadioButton>("OptRead")->isChecked());
    EXPECT_GT(window->levelGrid().rows(), 10);
    // The streamed text is evaluated only if the check fails, when the list has a first message to
    // read.
    EXPECT_TRUE(services.messages.empty()) << services.messages[0].text;
}

TEST_F(TorsionFromScan, ATableWithoutGeometryWaitsForTheMoment)
{
    std::string error;
    // (V3/2)(1 - cos 3 phi) with V3 = 500 cm-1, every 30 degrees.
    std::optional<Scan> scan = parseScanText("angle/deg E/cm-1\n0 0\n30 250\n60 500\n90 250\n120 0\n150 250\n180 500\n"
                                             "210 250\n240 0\n270 250\n300 500\n330 250\n",
                                             "v3.txt", error);
    ASSERT_TRUE(scan) << error;
    TorsionDialog dialog(std::move(*scan), QStringLiteral("v3.txt"));
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("AnalysisError"))->text(),
              QStringLiteral("the scan holds no geometry to take the moment of inertia from; type it in the Moment "
                             "field (amu Å²)"));
    auto* moment = dialog.findChild<QLineEdit*>(QStringLiteral("MomentField"));
    moment->setText(QStringLiteral("3.2"));
    // setText does not emit editingFinished, which Qt sends on Return or loss of focus, so the
    // test emits it by hand.
    emit moment->editingFinished();
    ASSERT_TRUE(dialog.rotor());
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(dialog.rotor()->inertia, 3.2);
    EXPECT_EQ(dialog.rotor()->symmetry, 3); // the scan's: there is no geometry
    // At 60 degrees the curve gives 250 (1 - cos 180) = 500, the whole barrier, so the third
    // coefficient must come back as 500, within rounding of the fit.
    EXPECT_NEAR(std::get<CosSeries>(dialog.rotor()->problem.potential).v[2], 500, 1e-9);
}

TEST_F(TorsionFromScan, AScanThatCannotBeUsedIsOneMessageAndChangesNothing)
{
    const QString before = field("Text3")->text();
    // Called directly, so no file name box is involved and dialogs->answer can stay empty.
    actions->openScanFile(kScans + "broken/arc_TS_errored_g09.out");
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].title, "Open Scan");
    EXPECT_NE(services.messages[0].text.find("3 different angles: too few for a periodic fit"), std::string::npos)
        << services.messages[0].text;
    // The refusal comes before any dialog is run.
    EXPECT_EQ(dialogs->dialogsRun, 0);
    EXPECT_EQ(field("Text3")->text(), before);
}

} // namespace
} // namespace quorin
