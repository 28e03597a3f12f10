// The Tools menu's diatomic entries: the reduced mass dialog and its "Use", and the
// rotational constants window on the last run.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include "gui/diatomic_tools.h"
#include "gui/reduced_mass_dialog.h"
#include "gui/rotation_window.h"
#include "text/diatomic_text.h"
#include "text/level_texts.h"
#include "window_fixture.h"

namespace quorin::test {
namespace {

class DiatomicToolsTest : public WindowTest {
protected:
    DiatomicTools& tools() { return *window->findChild<DiatomicTools*>(); }
    QAction* action(const char* name) { return window->toolsMenu()->findChild<QAction*>(QLatin1String(name)); }

    // H-35Cl as a Morse oscillator on a grid of n points that holds its lowest levels.
    void hcl(const char* points = "60")
    {
        setText("Text1", "0.8");
        setText("Text2", "3.0");
        setText("Text7", points);
        setText("Text3", "0.979593");
        setText("Param1", "1.2746");
        setText("Param2", "1.8677");
        setText("Param3", "42357");
    }

    RotationWindow& openRotation()
    {
        action("MenuRotationalConstants")->trigger();
        return *tools().rotationWindow();
    }
    QString heading(RotationWindow& w) { return w.findChild<QLabel*>("RotationHeading")->text(); }
    QTableWidget* table(RotationWindow& w) { return w.findChild<QTableWidget*>("RotationTable"); }
};

// Ctrl+M opens the dialog; choosing D and Cl-37 shows both masses and mu with every digit, and
// "Use" puts mu into the Mass field as typing would: the status marks clear and the next run
// takes exactly that mass.
TEST_F(DiatomicToolsTest, ReducedMassUseWritesTheMassField)
{
    QAction* open = action("MenuReducedMass");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    open->trigger();
    ReducedMassDialog* dialog = tools().reducedMassDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Quorin reduced mass");

    auto* element = dialog->findChild<QComboBox*>("Atom1Element");
    element->setCurrentIndex(element->findData(QStringLiteral("H")));
    auto* isotope = dialog->findChild<QComboBox*>("Atom1Isotope");
    isotope->setCurrentIndex(isotope->findData(2));
    ASSERT_TRUE(dialog->choose(1, QStringLiteral("Cl"), 37));
    EXPECT_FALSE(dialog->choose(1, QStringLiteral("Cl"), 34));
    EXPECT_EQ(dialog->findChild<QLineEdit*>("Atom1Mass")->text(), "2.01410177812");
    EXPECT_EQ(dialog->findChild<QLineEdit*>("Atom2Mass")->text(), "36.965902602");
    // 2.01410177812 36.965902602 / 38.98000438012, by hand (bc).
    const double mu = 1.91003288338444590811;
    const QString muText = dialog->findChild<QLineEdit*>("ReducedMass")->text();
    EXPECT_NEAR(muText.toDouble(), mu, 1e-15);

    start();
    ASSERT_EQ(marks(), kAllTicked);
    click(dialog->findChild<QPushButton*>("UseMass"));
    EXPECT_EQ(text("Text3"), muText);
    EXPECT_EQ(marks(), kNoneTicked);
    start();
    ASSERT_TRUE(window->state().result);
    EXPECT_EQ(window->state().result->problem().mass, muText.toDouble());
    EXPECT_TRUE(services.messages.empty());
}

// The window lists B_v, D_v of every listed level of the last run with the fitted constants,
// copies them, and follows the next run while it is open.
TEST_F(DiatomicToolsTest, RotationalConstantsOfTheLastRun)
{
    RotationWindow& w = openRotation();
    EXPECT_EQ(w.windowTitle(), "Quorin rotational constants");
    EXPECT_EQ(heading(w), "There are no energy levels yet. Press Start first.");
    EXPECT_FALSE(w.findChild<QPushButton*>("RotationCopy")->isEnabled());

    hcl();
    start();
    ASSERT_TRUE(window->state().result);
    const auto expected = std::get<RotationalConstants>(rotationalConstants(*window->state().result, 20));
    QTableWidget* t = table(w);
    EXPECT_EQ(t->accessibleName(), "Rotational constants");
    ASSERT_EQ(t->rowCount(), 20);
    const std::vector<RotationRowTexts> rows = rotationRowTexts(expected);
    for (int v = 0; v < 20; ++v) {
        const RotationRowTexts& r = rows[static_cast<std::size_t>(v)];
        EXPECT_EQ(t->item(v, 2)->text().toStdString(), r.B);
        EXPECT_EQ(t->item(v, 4)->text().toStdString(), r.D);
    }
    EXPECT_EQ(w.findChild<QLineEdit*>("RotationBe")->text().toStdString(), rotationFitTexts(expected).be);
    click(w.findChild<QPushButton*>("RotationCopy"));
    EXPECT_EQ(services.clipboard, rotationTableText(expected));

    setText("Text7", "90");
    start();
    EXPECT_EQ(t->rowCount(), 30);
    EXPECT_EQ(w.run(), window->state().result.get());
}

// The fit's v range: the boxes show the default range, a range typed into them refits at once
// (To follows a From moved past it), and Default goes back.
TEST_F(DiatomicToolsTest, RotationalFitOverTheChosenRange)
{
    RotationWindow& w = openRotation();
    hcl("120");
    start();
    ASSERT_TRUE(w.constants() && w.constants()->fit);
    auto* from = w.findChild<QSpinBox*>("RotationFitFrom");
    auto* to = w.findChild<QSpinBox*>("RotationFitTo");
    const auto be = [&] { return w.findChild<QLineEdit*>("RotationBe")->text().toStdString(); };
    const auto fitted = [&](std::optional<LevelRange> range) {
        return rotationFitTexts(RotationalConstants{w.constants()->levels, fitRotational(w.constants()->levels, range)});
    };
    const RotationalFit defaultFit = *w.constants()->fit;
    EXPECT_FALSE(defaultFit.chosen);
    EXPECT_EQ(from->value(), defaultFit.range.first);
    EXPECT_EQ(to->value(), defaultFit.range.last);

    to->setValue(6);
    EXPECT_EQ(be(), fitted(LevelRange{0, 6}).be);
    EXPECT_EQ(w.findChild<QLabel*>("RotationFitBasis")->text().toStdString(), "Fitted to v = 0..6, as chosen.");
    from->setValue(8);
    EXPECT_EQ(to->value(), 9);
    EXPECT_EQ(be(), fitted(LevelRange{8, 9}).be);
    EXPECT_EQ(w.findChild<QLineEdit*>("RotationGamma")->text(), "");

    click(w.findChild<QPushButton*>("RotationFitDefault"));
    EXPECT_EQ(be(), fitted(std::nullopt).be);
    EXPECT_EQ(to->value(), defaultFit.range.last);
}

// Where x is no distance above 0 the window says why and shows no constants.
TEST_F(DiatomicToolsTest, RotationalConstantsRefused)
{
    RotationWindow& w = openRotation();
    click("OptCos");
    start();
    ASSERT_TRUE(window->state().result);
    EXPECT_EQ(heading(w).toStdString(), rotationRefusalText(RotationRefusal::Angle));
    EXPECT_EQ(table(w)->rowCount(), 0);

    click("OptMorse");
    setText("Text1", "-0.5");
    setText("Text2", "1.8");
    start();
    EXPECT_EQ(heading(w).toStdString(), rotationRefusalText(RotationRefusal::NonPositiveX));
    EXPECT_EQ(table(w)->rowCount(), 0);
    EXPECT_FALSE(w.findChild<QPushButton*>("RotationCopy")->isEnabled());
}

} // namespace
} // namespace quorin::test
