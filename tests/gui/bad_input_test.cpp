// Bad input through the real windows: every input field of the three windows takes empty
// text, words, signed zero, the ends of the double range, a denormal, numbers 10,000
// characters long and the values on both sides of each bound; then every command that reads
// it is pressed. Each press must end in a message box that says something, or in a sound
// result; no field or cell may ever show NaN or infinity; a refused command keeps what the
// last one left.
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "gui/core/fit_command.h"
#include "gui/core/thermo_command.h"
#include "text/number_text.h"
#include "window_fixture.h"

namespace quorin {
namespace {

enum class Win { Main, Thermo, Plot };

struct SweepField {
    const char* label;  // test name
    Win win;
    const char* name;   // objectName of the field
    const char* option; // source selected for the run
    std::vector<std::string> bounds;
};

// The 10,000-character numbers: a whole number beyond the double range, and a fraction whose
// digits no double holds.
const std::string kLongWhole = "1" + std::string(9999, '0');
const std::string kLongFraction = [] {
    std::string t = "0.";
    for (int i = 0; i < 9998; ++i)
        t += static_cast<char>('0' + (i * 7 + 3) % 10);
    return t;
}();

// Values every field gets, then the field's own bounds.
std::vector<std::string> commonValues() { return {"", "abc", "-0", "1e308", "-1e308", "1e-320", kLongWhole, kLongFraction}; }

const std::vector<std::string> kPoints{"8", "9", "10", "710", "711", "712"};
const std::vector<std::string> kNone{};

const SweepField kFields[] = {
    {"Text1", Win::Main, "Text1", "OptMorse", kNone},
    {"Text2", Win::Main, "Text2", "OptMorse", kNone},
    {"Text7", Win::Main, "Text7", "OptMorse", kPoints},
    {"Text7Cos", Win::Main, "Text7", "OptCos", {"8", "10", "712"}},
    {"Text3", Win::Main, "Text3", "OptMorse", kNone},
    {"MorseParam1", Win::Main, "Param1", "OptMorse", kNone},
    {"MorseParam2", Win::Main, "Param2", "OptMorse", kNone},
    {"MorseParam3", Win::Main, "Param3", "OptMorse", kNone},
    {"WellParam1", Win::Main, "Param1", "OptPoly", kNone},
    {"WellParam2", Win::Main, "Param2", "OptPoly", kNone},
    {"WellParam3", Win::Main, "Param3", "OptPoly", kNone},
    {"WellParam4", Win::Main, "Param4", "OptPoly", kNone},
    {"WellParam5", Win::Main, "Param5", "OptPoly", kNone},
    {"WellParam6", Win::Main, "Param6", "OptPoly", kNone},
    {"CosParam1", Win::Main, "Param1", "OptCos", kNone},
    {"CosParam4", Win::Main, "Param4", "OptCos", kNone},
    {"CosParam7", Win::Main, "Param7", "OptCos", kNone},
    {"SquareParam1", Win::Main, "Param1", "OptSqrWell", kNone},
    {"SquareParam2", Win::Main, "Param2", "OptSqrWell", kNone},
    {"Formula", Win::Main, "FormulaText", "OptFormula",
     {"1/(x-x)", "sqrt(x-1.5)", "2*(x-1.2", "a+b+c+d+e+f+g+h", "1e4*(x-1.3)^2", std::string(2001, 'x')}},
    {"FitMaxN", Win::Main, "FitMaxN", "OptMorse", {"-1", "0", "5", "6"}},
    {"Temperature", Win::Thermo, "Text5", "OptMorse", {"0", "-1", "1e-300"}},
    {"ThermoLevels", Win::Thermo, "Text4", "OptMorse", {"0", "1", "20", "21"}},
    {"Symmetry", Win::Thermo, "Text8", "OptMorse", {"0", "1"}},
    {"PlotLevels", Win::Plot, "Text2", "OptMorse", {"0", "1", "20", "21", "32768"}},
    {"PlotAmplitude", Win::Plot, "Text3", "OptMorse", {"32767", "32768"}},
};

bool showsNonFinite(const QString& t)
{
    return t.contains(QLatin1String("nan"), Qt::CaseInsensitive) || t.contains(QLatin1String("inf"), Qt::CaseInsensitive);
}

bool finiteNumber(const std::string& t)
{
    const std::optional<double> v = strictNumber(t);
    return v && std::isfinite(*v);
}

class BadInputSweep : public test::WindowTest {
protected:
    QWidget* thermo() { return window->thermoWindow(); }
    QWidget* plotWin() { return window->plotWindow(); }
    QString thermoText(const char* name) { return in<QLineEdit>(thermo(), name)->text(); }

    std::vector<QString> thermoResults()
    {
        std::vector<QString> r;
        for (const char* name : {"Text4", "Text1", "Text2", "Text3", "Text6", "Text7"})
            r.push_back(thermoText(name));
        return r;
    }
    std::vector<QString> fitFields()
    {
        std::vector<QString> r;
        for (const char* name : {"FitMaxN", "FitTe", "Fitomega", "FitX", "FitY", "FitZ", "Chi2"})
            r.push_back(text(name));
        return r;
    }

    // No field of the three windows and no cell of the two tables shows NaN or infinity.
    void expectNothingNonFinite(const char* after)
    {
        std::string shown;
        for (QLineEdit* e : window->findChildren<QLineEdit*>())
            if (showsNonFinite(e->text()))
                shown += " " + e->window()->windowTitle().toStdString() + "/" + e->objectName().toStdString() + " \"" +
                         e->text().left(40).toStdString() + "\"";
        for (ResultsGrid* g : {&window->levelGrid(), &window->expectationGrid()})
            for (int r = 0; r < g->rows(); ++r)
                for (int c = 0; c < g->cols(); ++c)
                    if (showsNonFinite(QString::fromStdString(g->at(r, c))))
                        shown += " " + g->objectName().toStdString() + "(" + std::to_string(r) + "," +
                                 std::to_string(c) + ") \"" + g->at(r, c) + "\"";
        EXPECT_EQ(shown, "") << "after " << after;
    }

    // The messages a press added; each must say something, and none may be the safety net
    // of a slot that met an exception.
    std::vector<test::Message> newMessages(size_t before, const char* after)
    {
        std::vector<test::Message> added(services.messages.begin() + static_cast<std::ptrdiff_t>(before),
                                         services.messages.end());
        for (const test::Message& m : added) {
            EXPECT_FALSE(m.text.empty()) << after;
            EXPECT_EQ(m.text.rfind("Unexpected error", 0), std::string::npos) << after << ": " << m.text;
        }
        return added;
    }
    static bool titled(const std::vector<test::Message>& ms, const char* title)
    {
        return std::any_of(ms.begin(), ms.end(), [&](const test::Message& m) { return m.title == title; });
    }

    void enter(const SweepField& f, const std::string& value)
    {
        QWidget* root = f.win == Win::Main ? window->centralWidget() : f.win == Win::Thermo ? thermo() : plotWin();
        QLineEdit* edit = in<QLineEdit>(root, f.name);
        ASSERT_TRUE(edit->isEnabled());
        // Short values are typed key by key, long ones pasted.
        if (value.size() <= 32)
            type(edit, QString::fromStdString(value));
        else
            edit->setText(QString::fromStdString(value));
        ASSERT_EQ(edit->text().toStdString(), value);
    }

    void pressStart()
    {
        const auto levels = test::cells(window->levelGrid());
        const auto expectations = test::cells(window->expectationGrid());
        const int completed = window->state().completedPoints();
        const size_t before = services.messages.size();
        start();
        const auto added = newMessages(before, "Start");
        if (marks()[3]) {
            // A completed run: a third of its levels listed, each a finite number.
            EXPECT_TRUE(added.empty());
            const int n = window->state().completedPoints();
            EXPECT_TRUE(n >= 10 && n <= 710 && n % 2 == 0) << n;
            const ResultsGrid& g = window->levelGrid();
            EXPECT_EQ(g.rows(), n / 3 + 1);
            for (int r = 1; r < g.rows(); ++r)
                EXPECT_TRUE(finiteNumber(g.at(r, 1))) << "E(v) of row " << r << ": " << g.at(r, 1);
        } else {
            // Refused or stopped: one message, and the last run's results as they were.
            EXPECT_EQ(added.size(), 1u) << "Start";
            EXPECT_EQ(window->state().completedPoints(), completed);
            EXPECT_EQ(test::cells(window->levelGrid()), levels);
            EXPECT_EQ(test::cells(window->expectationGrid()), expectations);
        }
        expectNothingNonFinite("Start");
    }

    void pressFit()
    {
        const auto fields = fitFields();
        const auto levels = test::cells(window->levelGrid());
        const size_t before = services.messages.size();
        click("FitButton");
        const auto added = newMessages(before, "Fit");
        if (titled(added, kFitErrorTitle)) {
            EXPECT_EQ(fitFields(), fields);
            EXPECT_EQ(test::cells(window->levelGrid()), levels);
        } else {
            for (const char* name : {"FitTe", "Fitomega", "Chi2"})
                EXPECT_FALSE(text(name).isEmpty()) << name;
            EXPECT_EQ(window->levelGrid().at(0, 4), "Calc E(v)");
            EXPECT_FALSE(window->levelGrid().at(1, 4).empty());
        }
        expectNothingNonFinite("Fit");
    }

    void pressThermo(QAbstractButton* button, const char* what)
    {
        const auto results = thermoResults();
        const size_t before = services.messages.size();
        click(button);
        const auto added = newMessages(before, what);
        if (titled(added, kThermoErrorTitle)) {
            EXPECT_EQ(added.size(), 1u) << what;
            EXPECT_EQ(thermoResults(), results) << what;
        } else {
            for (const char* name : {"Text1", "Text2", "Text3", "Text6", "Text7"})
                EXPECT_TRUE(finiteNumber(thermoText(name).toStdString()))
                    << what << ": " << name << " " << thermoText(name).toStdString();
            const std::optional<std::int16_t> m = strictInt16(thermoText("Text4").toStdString());
            EXPECT_TRUE(m && *m >= 1 && *m <= window->state().completedPoints()) << what;
        }
        expectNothingNonFinite(what);
    }

    void pressRePlot()
    {
        const size_t before = services.messages.size();
        click(in<QPushButton>(plotWin(), "Command1"));
        EXPECT_TRUE(newMessages(before, "RePlot").empty());
        const int n = window->state().completedPoints();
        const double levels = roundHalfEven(leadingNumber(in<QLineEdit>(plotWin(), "Text2")->text().toStdString()));
        EXPECT_TRUE(levels >= 1 && levels <= n) << levels;
        const double amplitude = leadingNumber(in<QLineEdit>(plotWin(), "Text3")->text().toStdString());
        EXPECT_TRUE(roundToInt16(amplitude)) << amplitude;
        EXPECT_TRUE(finiteNumber(in<QLineEdit>(plotWin(), "Text1")->text().toStdString()));
        EXPECT_FALSE(window->plotWindow()->displayList().primitives().empty());
        expectNothingNonFinite("RePlot");
    }

    void pressExport(const char* button)
    {
        const int writes = services.clipboardWrites;
        const size_t before = services.messages.size();
        click(button);
        const auto added = newMessages(before, button);
        if (added.empty()) {
            EXPECT_EQ(services.clipboardWrites, writes + 1) << button;
            EXPECT_FALSE(services.clipboard.empty()) << button;
        } else {
            EXPECT_EQ(services.clipboardWrites, writes) << button;
        }
    }

    // "Force 2 pi range" reads the points field too: checked, then unchecked.
    void pressForceTwoPi()
    {
        for (int i = 0; i < 2; ++i) {
            click("Check5");
            expectNothingNonFinite("Force 2 pi range");
        }
    }

    // Types value into the field, then presses every command that reads it.
    void sweep(const SweepField& f, const std::string& value)
    {
        SCOPED_TRACE("value \"" + value.substr(0, 24) + (value.size() > 24 ? "...\"" : "\""));
        // A fresh window with a completed run, its thermo window open and the eigenvectors
        // drawn, so that every command has results to keep or replace.
        SetUp();
        click(f.option);
        if (std::string(f.option) == "OptFormula")
            type("FormulaText", QStringLiteral("1e5*(x-1.3)^2")); // a harmonic well that runs
        start();
        ASSERT_EQ(marks(), kAllTicked);
        click("Command2");
        ASSERT_NE(thermo(), nullptr);
        ASSERT_NE(plotWin(), nullptr);
        click(in<QCheckBox>(plotWin(), "Check1"));
        services.messages.clear();

        enter(f, value);
        expectNothingNonFinite("typing");
        pressStart();
        pressFit();
        pressThermo(child<QPushButton>("Command2"), "Thermo");
        pressThermo(in<QPushButton>(thermo(), "Command1"), "Calc");
        pressRePlot();
        pressExport("Copy2Clip");
        pressExport("Command1");
        pressForceTwoPi();
    }
    std::vector<std::string> values(const SweepField& f)
    {
        std::vector<std::string> v = commonValues();
        v.insert(v.end(), f.bounds.begin(), f.bounds.end());
        return v;
    }
};

class BadInput : public BadInputSweep, public ::testing::WithParamInterface<SweepField> {};

TEST_P(BadInput, EveryCommandEndsInAMessageOrASoundResult)
{
    const SweepField& f = GetParam();
    for (const std::string& value : values(f)) {
        sweep(f, value);
        if (HasFailure())
            return;
    }
}

void PrintTo(const SweepField& f, std::ostream* os) { *os << f.label; }

INSTANTIATE_TEST_SUITE_P(Fields, BadInput, ::testing::ValuesIn(kFields),
                         [](const ::testing::TestParamInfo<SweepField>& info) { return std::string(info.param.label); });

} // namespace
} // namespace quorin
