/*
 * Runs the thermodynamic sums over evenly spaced levels and compares the formatted texts with
 * values that can be worked out by hand. Each test fills s through ladder() before thermoCalc
 * reads it, except the last, which goes through the window state instead. The fake services keep
 * messages from call to call, so loops that compare them clear them first.
 */
#include "gui/core/thermo_command.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/core/window_analyses.h"
#include "support/fake_services.h"
#include "support/ladder_run.h"

namespace quorin {
namespace {

using test::FakeServices;
using test::Message;

class Thermo : public ::testing::Test {
protected:
    /// Levels of a completed run of n points: d(i) = lowest + (i - 1) * spacing, cm-1.
    void ladder(int n, double lowest, double spacing)
    {
        s = test::ladderRun(n, lowest, spacing);
    }

    std::shared_ptr<const Result> s; ///< the run summed
    FakeServices services;
};

TEST_F(Thermo, ThreeLevelsAtRoomTemperature)
{
    // Levels 0, 1000, 2000 cm-1 above the lowest; kT = 207.2233 cm-1 at 298.15 K.
    ladder(9, 512.25, 1000);
    // The lowest level at 512.25 must drop out: with energies not counted from it, Q would carry a
    // further factor exp(-512.25 / 207.2233) = 0.084.
    const auto out = thermoCalc(*s, {"298.15", "3", "1"}, services);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->levels, "3");
    EXPECT_EQ(out->Q, "1.00809");
    // S = R ln Q + H / T = 0.067 + 0.324, with H, 0.097 kJ/mol, taken in J.
    EXPECT_EQ(out->S, "0.391");
    EXPECT_EQ(out->C, "1.577");
    EXPECT_EQ(out->H, "0.097");
    EXPECT_EQ(out->last, "0.00006");
    EXPECT_TRUE(services.messages.empty());

    // The symmetry number only lowers S, by R ln 2.
    const auto sym2 = thermoCalc(*s, {"298.15", "3", "2"}, services);
    ASSERT_TRUE(sym2);
    EXPECT_EQ(sym2->S, "-5.372");
    EXPECT_EQ(sym2->Q, out->Q);
    EXPECT_EQ(sym2->C, out->C);
    EXPECT_EQ(sym2->H, out->H);
    EXPECT_EQ(sym2->last, out->last);
}

TEST_F(Thermo, TenLevelLadderAtThousandKelvin)
{
    ladder(30, 0, 500);
    const auto out = thermoCalc(*s, {"1000", "10", "1"}, services);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Q, "1.94803");
    EXPECT_EQ(out->S, "11.179");
    EXPECT_EQ(out->C, "7.641");
    EXPECT_EQ(out->H, "5.634");
    // The Boltzmann factor of the tenth level, exp(-4500 / 695.03), not its share of the
    // population: divided by Q it would be 0.00079.
    EXPECT_EQ(out->last, "0.00154");
}

TEST_F(Thermo, OneLevelLeavesOnlyTheSymmetryTerm)
{
    // Q = 1, H = C = 0, S = -R ln 3 = -9.134 J/(mol K).
    ladder(30, 0, 500);
    const auto out = thermoCalc(*s, {"298.15", "1", "3"}, services);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Q, "1.00000");
    EXPECT_EQ(out->last, "1.00000");
    EXPECT_EQ(out->H, "0.000");
    EXPECT_EQ(out->C, "0.000");
    EXPECT_EQ(out->S, "-9.134");
}

TEST_F(Thermo, LevelCountDefaultsToAThirdAndIsCutToTheRun)
{
    ladder(20, 0, 300);
    const auto seven = thermoCalc(*s, {"298.15", "7", "1"}, services);
    const auto all = thermoCalc(*s, {"298.15", "20", "1"}, services);
    ASSERT_TRUE(seven && all);
    EXPECT_NE(seven->Q, all->Q);
    EXPECT_TRUE(services.messages.empty()) << "a count equal to N is no reason for a message";

    // A third of 20 is 6.67, so the default is 7, not the 6 of integer division.
    const auto empty = thermoCalc(*s, {"298.15", "", "1"}, services);
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, *seven);
    EXPECT_TRUE(services.messages.empty());

    // The sum stops at the run's 20 levels, whatever is asked.
    for (const char* asked : {"25", "40000"}) {
        SCOPED_TRACE(asked);
        services.messages.clear();
        // A count too large is cut, not refused: the result comes back together with one message,
        // even for 40000, which a signed 16-bit integer cannot hold.
        const auto cut = thermoCalc(*s, {"298.15", asked, "1"}, services);
        ASSERT_TRUE(cut);
        EXPECT_EQ(*cut, *all);
        EXPECT_EQ(services.messages, (std::vector<Message>{{"", "Only 20 energy levels available"}}));
    }
}

TEST_F(Thermo, UnusableInputsAreRefused)
{
    struct Case {
        ThermoInputs in;
        const char* text;
    };
    // Each row spoils one field, so the text tells which check refused it. 1e-300 is positive and
    // passes the temperature check, but 1000 cm-1 over kT is then about 1.4e303, whose square no
    // double can hold.
    const Case cases[] = {
        {{"0", "3", "1"}, kThermoTemperatureText},
        {{"-5", "3", "1"}, kThermoTemperatureText},
        {{"warm", "3", "1"}, kThermoTemperatureText},
        {{"1e-300", "3", "1"}, kThermoOverflowText},
        {{"298.15", "0", "1"}, kThermoLevelCountText},
        {{"298.15", "0.5", "1"}, kThermoLevelCountText},
        {{"298.15", "-3", "1"}, kThermoLevelCountText},
        {{"298.15", "-40000", "1"}, kThermoLevelCountText},
        {{"298.15", "three", "1"}, kThermoLevelCountText},
        {{"298.15", "3x", "1"}, kThermoLevelCountText},
        {{"298.15", "3", "0"}, kThermoSymmetryText},
        {{"298.15", "3", "0.5"}, kThermoSymmetryText},
        {{"298.15", "3", "-2"}, kThermoSymmetryText},
        {{"298.15", "3", "none"}, kThermoSymmetryText},
    };
    ladder(9, 0, 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.temperature + " / " + c.in.levels + " / " + c.in.symmetry);
        services.messages.clear();
        EXPECT_FALSE(thermoCalc(*s, c.in, services));
        EXPECT_EQ(services.messages, (std::vector<Message>{{kThermoErrorTitle, c.text}}));
    }

    // The accepted side of the same boundaries.
    for (const ThermoInputs& in : {ThermoInputs{"0.001", "3", "1"}, ThermoInputs{"298.15", "1.5", "0.6"}}) {
        SCOPED_TRACE(in.temperature + " / " + in.levels + " / " + in.symmetry);
        // The limit lies below 1: 0.6 is accepted as a symmetry number where 0.5 was refused, as
        // in rounding to the nearest whole number with 0.5 going to 0.
        EXPECT_TRUE(thermoCalc(*s, in, services));
    }
}

TEST_F(Thermo, NoLevelsToSumAreRefused)
{
    // The window's Calc button: no run under way, and one completed.
    WindowState window;
    window.result = test::ladderRun(9, 0, 1000);
    WindowAnalyses analyses(window, services);
    // The result is still there, so this refusal comes from the flag alone. Both changes follow
    // the construction of analyses, which must therefore look at window itself, not at a copy.
    window.running = true;
    EXPECT_FALSE(analyses.thermo({}));
    window.running = false;
    window.result.reset();
    EXPECT_FALSE(analyses.thermo({}));
    EXPECT_EQ(services.messages, (std::vector<Message>{{kThermoErrorTitle, kThermoRunningText},
                                                       {kThermoErrorTitle, kThermoNoLevelsText}}));
}

} // namespace
} // namespace quorin
