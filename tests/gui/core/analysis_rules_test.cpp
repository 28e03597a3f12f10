// The window's Fit and Calc on the table of the analysis rules: a refusal is the rule's
// message in a box titled as the command, a count cut to the run is the untitled note.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/core/fit_command.h"
#include "gui/core/run_pipeline.h"
#include "gui/core/thermo_command.h"
#include "gui/core/window_analyses.h"
#include "support/analysis_rule_cases.h"
#include "support/fake_host.h"
#include "support/fake_services.h"

namespace quorin {
namespace {

using test::Message;

TEST(WindowAnalysisRules, EveryLimitOnBothSides)
{
    test::FakeHost host; // the start-up problem: 20 points
    test::FakeServices services;
    WindowState s;
    // Both analyses work on the run this leaves in s, and the next line dereferences s.result, so
    // nothing below makes sense unless it completed.
    ASSERT_EQ(RunPipeline().start(s, host, services), RunOutcome::Completed);
    ASSERT_EQ(s.result->points(), test::kRulePoints);
    // One object serves every case, so what an accepted case leaves in s is still there when the
    // next one is tried.
    WindowAnalyses analyses(s, services);

    for (const test::FitRuleCase& c : test::kFitRuleCases) {
        SCOPED_TRACE(std::string("fit vmax ") + c.vmax);
        // The whole message list is compared below, so a message left from the case before would
        // fail this one.
        services.messages.clear();
        const auto out = analyses.fit(FitInputs{c.vmax}, host.grid1);
        if (c.refused) {
            EXPECT_FALSE(out);
            EXPECT_EQ(services.messages, (std::vector<Message>{{kFitErrorTitle, fitRefusalText(*c.refused)}}));
            continue;
        }
        ASSERT_TRUE(out);
        EXPECT_EQ(static_cast<int>(s.fittedLevels.size()), c.levels);
        // A cut count is still a success: the result comes back and the note, with an empty title,
        // is the only message. An uncut case must stay silent.
        const std::vector<Message> notes =
            c.cut ? std::vector<Message>{{"", fitTooFewLevelsText(6)}} : std::vector<Message>{};
        EXPECT_EQ(services.messages, notes);
    }
    for (const test::ThermoRuleCase& c : test::kThermoRuleCases) {
        // A null maxLevel in the table becomes an empty field, since building a std::string from a
        // null pointer is undefined.
        const ThermoInputs in{c.temperature, c.maxLevel ? c.maxLevel : "", c.sigma};
        SCOPED_TRACE("thermo " + in.temperature + " / " + in.levels + " / " + in.symmetry);
        services.messages.clear();
        const auto out = analyses.thermo(in);
        if (c.refused) {
            EXPECT_FALSE(out);
            EXPECT_EQ(services.messages, (std::vector<Message>{{kThermoErrorTitle, thermoRefusalText(*c.refused)}}));
            continue;
        }
        ASSERT_TRUE(out);
        EXPECT_EQ(out->summed, c.levels);
        const std::vector<Message> notes =
            c.cut ? std::vector<Message>{{"", thermoTooFewLevelsText(test::kRulePoints)}} : std::vector<Message>{};
        EXPECT_EQ(services.messages, notes);
    }
}

} // namespace
} // namespace quorin
