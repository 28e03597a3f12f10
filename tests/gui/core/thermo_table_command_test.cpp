// The Table command on the levels of a real run: the row at the Calc temperature is what Calc
// shows, and every refusal is one message that leaves everything as it was.
#include "gui/core/thermo_table_command.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/units.h"
#include "gui/core/window_analyses.h"
#include "gui/core/run_pipeline.h"
#include "support/fake_host.h"
#include "support/fake_services.h"
#include "text/number_text.h"

namespace quorin {
namespace {

using test::FakeHost;
using test::FakeServices;
using test::Message;

// Solves one real run for each test, so that the table is checked on uneven levels and not on a
// made-up ladder.
class ThermoTableCommand : public ::testing::Test {
protected:
    // A threefold hindered rotor, V3 = 1000 cm-1, I = 3.2 amu A^2, on 60 points over 0..2pi.
    void SetUp() override
    {
        FakeHost host;
        host.selected = Source::Cos;
        host.fields[Field::Text1] = "0";
        // The grid stops one step short of 2 pi: 59 steps of 2 pi / 60. Ending at 2 pi would count
        // the angle 0 twice.
        host.fields[Field::Text2] = numberText(kTwoPi * 59 / 60);
        host.fields[Field::Text7] = "60";
        host.fields[Field::Text3] = "3.2";
        for (int k = 1; k <= 7; ++k)
            host.fields[paramField(k)] = k == 3 ? "1000" : "0";
        RunPipeline pipeline;
        WindowState window;
        ASSERT_EQ(pipeline.start(window, host, services), RunOutcome::Completed);
        s = window.result;
        services.messages.clear();
    }

    std::shared_ptr<const Result> s; ///< the run of the window
    FakeServices services;
};

TEST_F(ThermoTableCommand, RowAtTheCalcTemperatureIsWhatCalcShows)
{
    // Ranges that start and that end on 298.15 K; level counts by default, given, all, and cut.
    const ThermoRangeTexts ranges[] = {{"298.15", "1298.15", "250"}, {"98.15", "298.15", "50"}};
    for (const char* levels : {"", "12", "60", "80"}) {
        for (const char* sigma : {"1", "3"}) {
            const ThermoInputs inputs{"298.15", levels, sigma};
            SCOPED_TRACE(std::string("levels '") + levels + "', sigma " + sigma);
            services.messages.clear();
            const auto calc = thermoCalc(*s, inputs, services);
            ASSERT_TRUE(calc);
            // Kept for comparison: 80 is cut to the run's 60 levels with a message, and the table
            // has to give it once, not once for each of its rows.
            const std::vector<Message> calcMessages = services.messages;
            for (const ThermoRangeTexts& range : ranges) {
                services.messages.clear();
                const auto table = thermoTableCommand(*s, inputs, range, services);
                ASSERT_TRUE(table);
                EXPECT_EQ(services.messages, calcMessages);
                EXPECT_EQ(table->levels, calc->levels);
                // (1298.15 - 298.15) / 250 and (298.15 - 98.15) / 50 are both 4 steps, and both
                // ends are rows, which makes 5.
                ASSERT_EQ(table->rows.size(), 5u);
                const ThermoRow& row = range.from == "298.15" ? table->rows.front() : table->rows.back();
                // Compared exactly: in the second range the temperature lies four steps of 50 from
                // the start, and a row even one bit off would no longer be at the Calc
                // temperature.
                ASSERT_EQ(row.temperature, 298.15);
                const std::vector<std::string> texts = thermoRowTexts(row, true);
                // Texts 0 and 5 are left out; the others must match Calc character for character.
                EXPECT_EQ((std::vector<std::string>{texts[1], texts[2], texts[3], texts[4], texts[6]}),
                          (std::vector<std::string>{calc->Q, calc->S, calc->C, calc->H, calc->last}));
            }
        }
    }

    // The models of this run: its first spacing, and the rotor of I = 3.2 amu A^2.
    const auto table = thermoTableCommand(*s, {"298.15", "", "3"}, {}, services);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->models.spacing, s->levels()[1] - s->levels()[0]);
    ASSERT_TRUE(table->models.rotorConstant);
    EXPECT_EQ(*table->models.rotorConstant, rotorConstant(3.2));
    EXPECT_EQ(table->summed, 20);
    EXPECT_EQ(table->available, 60);
    EXPECT_EQ(table->sigma, 3);
    // Both model values have to be present in every row, not only near the Calc temperature.
    for (const ThermoRow& row : table->rows)
        EXPECT_TRUE(row.harmonic && row.rotor) << row.temperature;
}

TEST_F(ThermoTableCommand, RefusalsAreOneMessage)
{
    // The first case has two faults, a range from 500 down to 100 and a count of 0, and only the
    // range is reported: it is checked first. 1e-310 is positive, though below the smallest normal
    // double, and a range that starts and ends on it is accepted, so the refusal comes from the
    // evaluation and names the temperature.
    const struct Case {
        const char* name;
        ThermoInputs inputs;
        ThermoRangeTexts range;
        std::string message;
    } cases[] = {
        {"range before the count", {"298.15", "0", "1"}, {"500", "100", "100"}, kThermoFromAboveToText},
        {"step", {"298.15", "", "1"}, {"100", "1000", "0"}, kThermoStepText},
        {"count", {"298.15", "0", "1"}, {}, kThermoLevelCountText},
        {"symmetry", {"298.15", "", "0"}, {}, kThermoSymmetryText},
        {"the Calc temperature is not read", {"warm", "", "1"}, {}, ""},
        {"kT underflows", {"298.15", "", "1"}, {"1e-310", "1e-310", "1"},
         "The functions cannot be evaluated at T = 1E-310 K\r\n(a result is out of range)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.messages.clear();
        const auto table = thermoTableCommand(*s, c.inputs, c.range, services);
        // A case without a message is one to accept: the table takes its temperatures from the
        // range, so "warm" in the Calc field does no harm.
        if (c.message.empty()) {
            EXPECT_TRUE(table);
            EXPECT_TRUE(services.messages.empty());
            continue;
        }
        EXPECT_FALSE(table);
        EXPECT_EQ(services.messages, (std::vector<Message>{{kThermoErrorTitle, c.message}}));
    }

    services.messages.clear();
    // The window's Table button: no run under way, and one completed.
    WindowState window;
    window.result = s;
    WindowAnalyses analyses(window, services);
    // A result is present, so only the flag can refuse here; the second call then fails on the
    // missing result.
    window.running = true;
    EXPECT_FALSE(analyses.thermoTable({}, {}));
    window.running = false;
    window.result.reset();
    EXPECT_FALSE(analyses.thermoTable({}, {}));
    EXPECT_EQ(services.messages, (std::vector<Message>{{kThermoErrorTitle, kThermoRunningText},
                                                       {kThermoErrorTitle, kThermoNoLevelsText}}));
}

} // namespace
} // namespace quorin
