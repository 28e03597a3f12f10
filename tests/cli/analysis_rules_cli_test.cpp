// quorin-cli fit and thermo on the table of the analysis rules: a refusal is exit status 2 and
// the rule's sentence after the option, a count cut to the run a note on standard error.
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

TEST(CliAnalysisRules, EveryLimitOnBothSides)
{
    // No problem option: the start-up problem of 20 points.
    for (const test::FitRuleCase& c : test::kFitRuleCases) {
        SCOPED_TRACE(std::string("fit --vmax ") + c.vmax);
        const test::CliRun run = runQuorinCli({"fit", "--vmax", c.vmax, "--format", "json"});
        if (c.refused) {
            EXPECT_EQ(run.code, 2);
            EXPECT_EQ(run.err, "quorin-cli: --vmax: " + oneLine(fitRefusalText(*c.refused)) + "\n");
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
