// quorin-cli fit and thermo on the table of the analysis rules: a refusal is exit status 2 and
// the rule's sentence after the option, a count cut to the run a note on standard error. A
// count with a fraction, which the window rounds, is refused.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/cli_run.h"
#include "support/analysis_rule_cases.h"
#include "text/error_sentences.h"
#include "text/messages.h"

namespace quorin {
namespace {

using test::runQuorinCli;

// A count with a fraction that the window rounds: the command line refuses it instead.
bool fraction(const char* text)
{
    const double v = std::stod(text);
    return v != std::floor(v);
}

TEST(CliAnalysisRules, EveryLimitOnBothSides)
{
    // No problem option: the start-up problem of 20 points.
    for (const test::FitRuleCase& c : test::kFitRuleCases) {
        SCOPED_TRACE(std::string("fit --vmax ") + c.vmax);
        const test::CliRun run = runQuorinCli({"fit", "--vmax", c.vmax, "--format", "json"});
        if (c.refused || fraction(c.vmax)) {
            EXPECT_EQ(run.code, 2);
            EXPECT_EQ(run.err, "quorin-cli: --vmax: " +
                                   (c.refused ? oneLine(fitRefusalText(*c.refused))
                                              : "'" + std::string(c.vmax) + "' must be a whole number of 0 or more (the highest v fitted)") +
                                   "\n");
            EXPECT_EQ(run.out, "");
            continue;
        }
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(nlohmann::json::parse(run.out)["fit"]["levels"].get<int>(), c.levels);
        EXPECT_EQ(run.err.find(fitTooFewLevelsText(6)) != std::string::npos, c.cut) << run.err;
    }
    for (const test::ThermoRuleCase& c : test::kThermoRuleCases) {
        std::vector<std::string> args{"thermo", "--T", c.temperature, "--sigma", c.sigma, "--format", "json"};
        if (c.maxLevel)
            args.insert(args.end(), {"--max-level", c.maxLevel});
        SCOPED_TRACE(std::string("thermo ") + c.temperature + " / " + (c.maxLevel ? c.maxLevel : "default") + " / " +
                     c.sigma);
        const test::CliRun run = runQuorinCli(args);
        if (!c.refused && c.maxLevel && fraction(c.maxLevel)) {
            EXPECT_EQ(run.err, "quorin-cli: --max-level: " + oneLine(thermoRefusalText(ThermoRefusal::LevelCount)) + "\n");
            continue;
        }
        if (!c.refused && fraction(c.sigma)) {
            EXPECT_EQ(run.err, "quorin-cli: --sigma: '" + std::string(c.sigma) + "' must be a whole number from 1 to 32767\n");
            continue;
        }
        if (c.refused) {
            const char* option = *c.refused == ThermoRefusal::LevelCount ? "--max-level"
                                 : *c.refused == ThermoRefusal::Symmetry ? "--sigma"
                                                                         : "--T";
            EXPECT_EQ(run.code, 2);
            EXPECT_EQ(run.err, "quorin-cli: " + std::string(option) + ": " + oneLine(thermoRefusalText(*c.refused)) + "\n");
            EXPECT_EQ(run.out, "");
            continue;
        }
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(nlohmann::json::parse(run.out)["thermo"]["levels"].get<int>(), c.levels);
        EXPECT_EQ(run.err.find(thermoTooFewLevelsText(test::kRulePoints)) != std::string::npos, c.cut) << run.err;
    }
}

} // namespace
} // namespace quorin
