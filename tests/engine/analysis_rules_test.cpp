// The rules of the fit and of the thermodynamic sums, on both sides of every limit (the table
// the front ends' tests read too).
#include "engine/analysis_rules.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/analysis_rule_cases.h"
#include "support/ladder_run.h"

namespace quorin {
namespace {

// strtod gives 0 for text that does not start with a number, so a mistyped entry in the case table
// would be tested as 0. The text must not be null.
double number(const char* text) { return std::strtod(text, nullptr); }

// Each case runs on the same ladder of kRulePoints levels. A refused case ends with continue,
// because std::get for the accepted type would throw on a variant that holds a refusal.
TEST(AnalysisRules, EveryLimitOnBothSides)
{
    const auto run = test::ladderRun(test::kRulePoints);
    for (const test::FitRuleCase& c : test::kFitRuleCases) {
        SCOPED_TRACE(std::string("fit vmax ") + c.vmax);
        const auto request = fitRequest(*run, number(c.vmax), FitTerms{});
        if (c.refused) {
            ASSERT_TRUE(std::holds_alternative<FitRefusal>(request));
            EXPECT_EQ(std::get<FitRefusal>(request), *c.refused);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<FitRequest>(request));
        EXPECT_EQ(std::get<FitRequest>(request).levels, c.levels);
        EXPECT_EQ(std::get<FitRequest>(request).cut, c.cut);
        // The same 6 is expected whatever vmax is: the limit changes levels and cut, not the
        // number listed.
        EXPECT_EQ(std::get<FitRequest>(request).listed, 6);
    }
    for (const test::ThermoRuleCase& c : test::kThermoRuleCases) {
        SCOPED_TRACE(std::string("thermo ") + c.temperature + " / " + (c.maxLevel ? c.maxLevel : "default") + " / " +
                     c.sigma);
        // A null maxLevel means that no limit was given, which differs from a limit of 0, so it
        // becomes an empty optional and never reaches strtod.
        const std::optional<double> maxLevel = c.maxLevel ? std::optional(number(c.maxLevel)) : std::nullopt;
        const auto single = thermoRequest(*run, number(c.temperature), maxLevel, number(c.sigma));
        const double t = number(c.temperature);
        // The table rule gets the same temperature as a list of one, so both entry points must
        // accept or refuse alike and choose the same number of levels.
        const auto table = thermoTableRequest(*run, std::span(&t, 1), maxLevel, number(c.sigma));
        if (c.refused) {
            ASSERT_TRUE(std::holds_alternative<ThermoRefusal>(single));
            EXPECT_EQ(std::get<ThermoRefusal>(single), *c.refused);
            ASSERT_TRUE(std::holds_alternative<ThermoTableRefusal>(table));
            EXPECT_EQ(std::get<ThermoTableRefusal>(table).reason, *c.refused);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<ThermoSum>(single));
        EXPECT_EQ(std::get<ThermoSum>(single).levels, c.levels);
        EXPECT_EQ(std::get<ThermoSum>(single).cut, c.cut);
        EXPECT_EQ(std::get<ThermoSum>(single).available, test::kRulePoints);
        ASSERT_TRUE(std::holds_alternative<ThermoSum>(table));
        EXPECT_EQ(std::get<ThermoSum>(table).levels, c.levels);
    }
}

// The level limit and sigma are both 0 here, yet the refusal has to name the temperature. Rows
// count from 0: 300 and 400 pass, and -1 is row 2.
TEST(AnalysisRules, TableNamesTheFirstRefusedTemperatureBeforeTheCounts)
{
    const auto run = test::ladderRun(test::kRulePoints);
    const double temperatures[] = {300, 400, -1, 1e-300};
    const auto table = thermoTableRequest(*run, temperatures, 0.0, 0.0);
    ASSERT_TRUE(std::holds_alternative<ThermoTableRefusal>(table));
    EXPECT_EQ(std::get<ThermoTableRefusal>(table).reason, ThermoRefusal::Temperature);
    EXPECT_EQ(std::get<ThermoTableRefusal>(table).row, 2u);
}

} // namespace
} // namespace quorin
