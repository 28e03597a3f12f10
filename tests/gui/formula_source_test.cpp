// The "Formula" source of the main window: the seventh option beside the six, its expression
// field, the parameter rows named after the formula's names and holding their values, a
// formula run against the built-in Morse, and the formula's mistakes shown as messages with
// the field and the previous results left as they were.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include <cmath>
#include <string>
#include <vector>

#include "text/messages.h"
#include "window_fixture.h"

namespace quorin {
namespace {

class FormulaSource : public test::WindowTest {
protected:
    std::vector<QString> captions()
    {
        std::vector<QString> out;
        for (int k = 1; k <= 7; ++k)
            out.push_back(child<QLabel>(("PL" + std::to_string(k)).c_str())->text());
        return out;
    }
    std::vector<QString> rows()
    {
        std::vector<QString> out;
        for (int k = 1; k <= 7; ++k)
            out.push_back(text(("Param" + std::to_string(k)).c_str()));
        return out;
    }
    int enabledRows()
    {
        int n = 0;
        for (int k = 1; k <= 7; ++k)
            n += field(("Param" + std::to_string(k)).c_str())->isEnabled() ? 1 : 0;
        return n;
    }
    std::vector<double> levels() { return std::vector<double>(window->state().result->levels().begin(),
                                                              window->state().result->levels().end()); }
};

TEST_F(FormulaSource, RowsTakeTheFormulasNamesInOrderAndHoldTheirValues)
{
    auto* option = child<QRadioButton>("OptFormula");
    EXPECT_EQ(option->text(), "Formula");
    EXPECT_FALSE(option->isChecked());
    QLineEdit* formula = field("FormulaText");
    EXPECT_EQ(formula->accessibleName(), "Formula");
    EXPECT_FALSE(formula->isEnabled()); // until its option is chosen

    click("OptFormula");
    EXPECT_TRUE(option->isChecked());
    EXPECT_FALSE(child<QRadioButton>("OptMorse")->isChecked());
    EXPECT_TRUE(formula->isEnabled());
    EXPECT_EQ(child<QGroupBox>("Frame4")->title(), "Formula Parameters");
    EXPECT_EQ(enabledRows(), 0);

    type("FormulaText", "De*(1-exp(-b*(x-Re)))^2");
    EXPECT_EQ(captions(), (std::vector<QString>{"De", "b", "Re", "", "", "", ""}));
    EXPECT_EQ(enabledRows(), 3);
    EXPECT_EQ(field("Param2")->accessibleName(), "b");
    type("Param1", "51707");
    type("Param2", "2.3931");
    type("Param3", "1.207");

    // Names move with their values; a new name starts empty; a formula being typed that cannot
    // be read yet leaves the rows alone.
    type("FormulaText", "k*(x-Re)^2 + De*0 + b*0");
    EXPECT_EQ(captions(), (std::vector<QString>{"k", "Re", "De", "b", "", "", ""}));
    EXPECT_EQ(rows(), (std::vector<QString>{"", "1.207", "51707", "2.3931", "", "", ""}));
    type("Param1", "5e5");
    formula->setText(QStringLiteral("k*(x-Re)^2 + De*0 + b*("));
    EXPECT_EQ(captions(), (std::vector<QString>{"k", "Re", "De", "b", "", "", ""}));
    EXPECT_EQ(formula->text(), "k*(x-Re)^2 + De*0 + b*(");

    // The other sources find their rows as they left them, and the formula finds its own.
    click("OptMorse");
    EXPECT_EQ(child<QGroupBox>("Frame4")->title(), "Morse Parameters");
    EXPECT_EQ(rows(), (std::vector<QString>{"1.207", "2.3931", "51707", "", "", "", ""}));
    EXPECT_FALSE(formula->isEnabled());
    type("Param3", "40000");
    click("OptFormula");
    EXPECT_EQ(rows(), (std::vector<QString>{"5e5", "1.207", "51707", "2.3931", "", "", ""}));
    click("OptMorse");
    EXPECT_EQ(text("Param3"), "40000");

    // The seven options are one group: the arrow keys go from "Square Well" to "Formula".
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* well = child<QRadioButton>("OptSqrWell");
    click(well);
    well->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), well);
    QTest::keyClick(well, Qt::Key_Down);
    EXPECT_TRUE(option->isChecked());
    EXPECT_FALSE(well->isChecked());
    EXPECT_TRUE(formula->isEnabled());
}

// The potential of the start-up problem typed as a formula gives the built-in Morse's levels.
TEST_F(FormulaSource, AMorseFormulaRunsLikeTheBuiltInMorse)
{
    start();
    const std::vector<double> morse = levels();
    click("OptFormula");
    type("FormulaText", "De*(1-exp(-b*(x-Re)))^2");
    type("Param1", "51707");
    type("Param2", "2.3931");
    type("Param3", "1.207");
    start();
    ASSERT_TRUE(services.messages.empty()) << services.messages[0].text;
    EXPECT_EQ(marks(), kAllTicked);
    const std::vector<double> typed = levels();
    ASSERT_EQ(typed.size(), morse.size());
    for (std::size_t v = 0; v < typed.size(); ++v)
        EXPECT_NEAR(typed[v], morse[v], 1e-9 * std::abs(morse[v])) << "v = " << v;
}

// A torsion typed as a formula with the "periodic" box ticked runs as the cosine series on the
// same one-period grid: the same levels, and no level judged by the ends of the grid.
TEST_F(FormulaSource, APeriodicFormulaRunsLikeTheCosineSeries)
{
    click("OptCos");
    type("Text7", "60");
    type("Text1", "0");
    type("Text2", "6.178739");
    for (int k = 1; k <= 7; ++k)
        type(("Param" + std::to_string(k)).c_str(), k == 3 ? "1000" : "0"); // V3 alone
    type("Text3", "3");
    start();
    const std::vector<double> series = levels();
    const Grid grid = window->state().result->problem().grid;
    auto* periodic = child<QCheckBox>("FormulaPeriodic");
    EXPECT_FALSE(periodic->isEnabled());
    click("OptFormula");
    ASSERT_TRUE(periodic->isEnabled());
    type("FormulaText", "V3/2*(1-cos(3*x))");
    type("Param1", "1000");
    periodic->setChecked(true);
    start();
    ASSERT_TRUE(services.messages.empty()) << services.messages[0].text;
    EXPECT_TRUE(isPeriodic(window->state().result->problem().potential));
    const Grid typedGrid = window->state().result->problem().grid;
    EXPECT_EQ(typedGrid.xmin, grid.xmin);
    EXPECT_EQ(typedGrid.xmax, grid.xmax);
    EXPECT_EQ(typedGrid.points, grid.points);
    EXPECT_EQ(window->state().result->problem().mass, 3);
    const std::vector<double> typed = levels();
    ASSERT_EQ(typed.size(), series.size());
    for (std::size_t v = 0; v < typed.size(); ++v)
        EXPECT_NEAR(typed[v], series[v], 1e-9 * std::abs(series[v])) << "v = " << v;
}

TEST_F(FormulaSource, AMistakeIsShownAndTheFieldAndResultsStay)
{
    start();
    const std::vector<double> before = levels();
    const auto table = test::cells(window->levelGrid());
    click("OptFormula");
    struct Case {
        const char* formula;
        const char* message;
    };
    // Range 0.9 to 1.8 A: the first grid point is x = 0.9.
    const Case cases[] = {
        {"", "The formula is empty: type V (cm-1) as an expression in x, such as De*(1-exp(-a*(x-re)))^2."},
        {"1/(x-x)", "The formula is not a finite number (inf) at grid point 1, x = 0.9: change the formula, its "
                    "parameters or the range."},
        {"sqrt(x-1.5)", "The formula is not a finite number (NaN) at grid point 1, x = 0.9: change the formula, its "
                        "parameters or the range."},
        {"2*(x-1.2", nullptr},     // a syntax error: its sentence says where
        {"1000*sinh(x)", nullptr}, // a function the formula cannot call
        {"a+b+c+d+e+f+g+h*x",
         "The formula uses 8 parameters (a, b, c, d, e, f, g, h), and the window has rows for 7. Use fewer names, or "
         "solve it with quorin-cli or the quorin Python module."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        type("FormulaText", QString::fromLatin1(c.formula));
        services.messages.clear();
        start();
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(services.messages[0].title, kFormulaTitle);
        if (c.message) {
            EXPECT_EQ(services.messages[0].text, c.message);
        } else {
            EXPECT_TRUE(services.messages[0].text.starts_with("The formula ")) << services.messages[0].text;
            EXPECT_NE(services.messages[0].text.find(" at "), std::string::npos) << services.messages[0].text;
        }
        EXPECT_EQ(text("FormulaText"), QString::fromLatin1(c.formula));
        EXPECT_EQ(levels(), before);
        EXPECT_EQ(test::cells(window->levelGrid()), table);
        EXPECT_EQ(marks(), kNoneTicked);
    }
    // The rows show the first seven names of the formula that has eight.
    EXPECT_EQ(captions(), (std::vector<QString>{"a", "b", "c", "d", "e", "f", "g"}));
}

// The window once blamed the first name for a syntax error ("uses "De" at character 1") and ran
// a name whose row was empty into "NaN at grid point 1"; it says what quorin-cli says.
TEST_F(FormulaSource, SyntaxErrorsAndNamesWithoutValuesAreNamed)
{
    click("OptFormula");
    type("FormulaText", "De*(1-exp(-a*(r-re)))^2");
    type("Param1", "51707");
    type("Param2", "2.3931");
    type("Param4", "1.207");
    const std::string functions = "exp, log, sqrt, sin, cos, tanh, abs, pow, min and max";
    const struct {
        const char* formula;
        std::string message;
    } cases[] = {
        {"De*(1-exp(-a*(r-re)))^2",
         "The formula uses \"r\" at character 15, which is not x, pi or a parameter with a value: its row is empty."},
        {"De*(1-exp(-a*(x-re))^2", "The formula has a syntax error at the end: a \"(\" is not closed."},
        {"De*(x-re)**2", "The formula has a syntax error at character 11: \"*\" cannot stand there."},
        {"De*ln(x)", "The formula calls \"ln\" at character 4, which is not one of its functions (" + functions +
                         "); did you mean \"log\"?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        field("FormulaText")->setText(QString::fromLatin1(c.formula));
        services.messages.clear();
        start();
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(services.messages[0].title, kFormulaTitle);
        EXPECT_EQ(services.messages[0].text, c.message);
        EXPECT_EQ(marks(), kNoneTicked);
    }
    // With a value in its row the same formula runs.
    field("FormulaText")->setText(QStringLiteral("De*(1-exp(-a*(r-re)))^2"));
    type("Param3", "1.5");
    services.messages.clear();
    start();
    EXPECT_TRUE(services.messages.empty()) << services.messages[0].text;
    EXPECT_EQ(marks(), kAllTicked);
}

} // namespace
} // namespace quorin
