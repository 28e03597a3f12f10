// "Quorin thermo" through the main window: the Thermo button, the Calc button, the level
// count cut to the run, closing and reopening, and the names a screen reader gives its fields.
#include <QAccessible>
#include <QPushButton>

#include "gui/core/thermo_command.h"
#include "window_fixture.h"

namespace quorin {
namespace {

using test::Message;

class ThermoWindowTest : public test::WindowTest {
protected:
    QWidget* thermo() { return window->thermoWindow(); }
    QLineEdit* thermoField(const char* name) { return in<QLineEdit>(thermo(), name); }
    QString thermoText(const char* name) { return thermoField(name)->text(); }
    // S, C, H, Q and the last factor, as the window shows them.
    std::array<QString, 5> results()
    {
        return {thermoText("Text1"), thermoText("Text2"), thermoText("Text3"), thermoText("Text6"),
                thermoText("Text7")};
    }
};

// The default run's levels lie some 4000 cm-1 apart while kT at 298.15 K is 207 cm-1: the
// first excited level adds exp(-4259.5 / 207.2) = 1.2e-9 to Q, so the sum is 1 and S, C and H
// vanish to every digit shown.
TEST_F(ThermoWindowTest, ThermoAfterARunOpensTheWindowWithTheResults)
{
    QPushButton* thermoButton = child<QPushButton>("Command2");
    EXPECT_FALSE(thermoButton->isEnabled());
    start();
    ASSERT_TRUE(thermoButton->isEnabled());
    click(thermoButton);
    ASSERT_NE(thermo(), nullptr);
    EXPECT_TRUE(thermo()->isVisible());
    EXPECT_EQ(thermo()->windowTitle(), "Quorin thermo");
    EXPECT_EQ(thermoText("Text4"), "7");
    const std::array<QString, 5> expected{"0.000", "0.000", "0.000", "1.00000", "0.00000"};
    EXPECT_EQ(results(), expected);
    EXPECT_TRUE(services.messages.empty());

    // Calc runs the same command.
    for (const char* name : {"Text1", "Text2", "Text3", "Text6", "Text7"})
        thermoField(name)->clear();
    click(in<QPushButton>(thermo(), "Command1"));
    EXPECT_EQ(results(), expected);

    // More levels than the run has: cut to them, with a message, and the sum goes on.
    type(thermoField("Text4"), "25");
    click(in<QPushButton>(thermo(), "Command1"));
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0], (Message{"", "Only 20 energy levels available"}));
    EXPECT_EQ(thermoText("Text4"), "20");
    EXPECT_EQ(results(), expected);
}

// Closing the window discards what it holds; Thermo opens it again with the first texts and
// the count of a third of the levels.
TEST_F(ThermoWindowTest, ClosingAndReopeningBringsBackTheFirstTexts)
{
    start();
    click("Command2");
    type(thermoField("Text5"), "500");
    type(thermoField("Text4"), "3");
    type(thermoField("Text8"), "2");
    thermo()->close();
    EXPECT_FALSE(thermo()->isVisible());
    EXPECT_EQ(thermoText("Text5"), "298.15");
    EXPECT_EQ(thermoText("Text4"), "");
    EXPECT_EQ(thermoText("Text8"), "1");
    for (const char* name : {"Text1", "Text2", "Text3", "Text6", "Text7"})
        EXPECT_EQ(thermoText(name), "") << name;

    click("Command2");
    EXPECT_TRUE(thermo()->isVisible());
    EXPECT_EQ(thermoText("Text5"), "298.15");
    EXPECT_EQ(thermoText("Text4"), "7");
    EXPECT_EQ(thermoText("Text8"), "1");
    EXPECT_EQ(thermoText("Text6"), "1.00000");
}

// Each refusal names what is wrong, and the results of the last calculation stay. A
// temperature above 0 K whose kT leaves the double range is out of range, not "below 0 K".
TEST_F(ThermoWindowTest, RefusalsSayWhatIsWrongAndKeepTheResults)
{
    start();
    click("Command2");
    const auto shown = results();
    struct Case {
        const char* field;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"Text5", "0", kThermoTemperatureText},
        {"Text5", "-1", kThermoTemperatureText},
        {"Text5", "1e308", kThermoOverflowText},
        {"Text5", "1e-320", kThermoOverflowText},
        {"Text5", "1" + std::string(400, '0'), kThermoOverflowText},
        {"Text4", "0", kThermoLevelCountText},
        {"Text4", "1" + std::string(400, '0'), kThermoLevelCountText},
        {"Text8", "0", kThermoSymmetryText},
        {"Text8", "40000", kThermoSymmetryText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text.substr(0, 12));
        const QString before = thermoText(c.field);
        thermoField(c.field)->setText(QString::fromStdString(c.text));
        services.messages.clear();
        click(in<QPushButton>(thermo(), "Command1"));
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(services.messages[0], (Message{kThermoErrorTitle, c.message}));
        EXPECT_EQ(results(), shown);
        thermoField(c.field)->setText(before);
    }
}

TEST_F(ThermoWindowTest, FieldsAreNamedByTheirLabels)
{
    start();
    click("Command2");
    const std::pair<const char*, const char*> names[] = {
        {"Text5", "Temperature (K)"},   {"Text4", "Max level used"},   {"Text8", "Symmetry number"},
        {"Text1", "Entropy  S"},        {"Text2", "Heat Capacity  C"}, {"Text3", "Integrated Heat Capacity H"},
        {"Text6", "Partition Function Q"}, {"Text7", "Last in sum"},
        {"FromText", "From (K)"},       {"ToText", "To (K)"},          {"StepText", "Step (K)"},
    };
    for (const auto& [name, accessible] : names) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(thermoField(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(accessible)) << name;
    }
}

} // namespace
} // namespace quorin
