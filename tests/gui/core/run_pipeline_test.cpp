#include "gui/core/run_pipeline.h"

#include <string>
#include <utility>
#include <vector>

#include <cmath>

#include <gtest/gtest.h>

#include "support/fake_host.h"
#include "support/fake_services.h"

namespace quorin {
namespace {

using test::FakeHost;
using test::FakeServices;
using test::Message;

// The levels of the window's last completed run (none before any).
std::vector<double> levelsOf(const WindowState& s)
{
    if (!s.result)
        return {};
    const auto levels = s.result->levels();
    return {levels.begin(), levels.end()};
}

constexpr std::array<bool, 4> kAllTicked{true, true, true, true};
constexpr std::array<bool, 4> kNoneTicked{false, false, false, false};

struct CountCase {
    const char* points;
    RunOutcome outcome;
    const char* title; // nullptr: no message
    const char* text;
    std::array<bool, 4> marks; // after the press, starting from all four ticked
};

TEST(PipelineValidation, PointCountTable)
{
    const CountCase cases[] = {
        {"8", RunOutcome::Refused, kCountTitle, kTooFewText, kNoneTicked},
        {"9", RunOutcome::Refused, kOddTitle, kOddText, kAllTicked},
        {"10", RunOutcome::Completed, nullptr, nullptr, kAllTicked},
        {"710", RunOutcome::Completed, nullptr, nullptr, kAllTicked},
        {"711", RunOutcome::Refused, kOddTitle, kOddText, kAllTicked},
        {"712", RunOutcome::Refused, kCountTitle, kTooManyText, kNoneTicked},
        {"", RunOutcome::Refused, kCountTitle, kTooFewText, kNoneTicked},
        {"-3", RunOutcome::Refused, kCountTitle, kTooFewText, kNoneTicked},
        {"abc", RunOutcome::Refused, kCountTitle, kTooFewText, kNoneTicked},
        {"20.4", RunOutcome::Refused, kCountTitle, kFractionText, kNoneTicked},
        {"19.6", RunOutcome::Refused, kCountTitle, kFractionText, kNoneTicked},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.points);
        WindowState s;
        RunPipeline pipeline;
        FakeHost host;
        FakeServices services;
        host.fields[Field::Text7] = c.points;
        host.marks = {false, true, true, true, true};
        EXPECT_EQ(pipeline.start(s, host, services), c.outcome);
        if (c.title) {
            ASSERT_EQ(services.messages.size(), 1u);
            EXPECT_EQ(services.messages[0], (Message{c.title, c.text}));
            EXPECT_EQ(host.plots, 0);
            EXPECT_FALSE(host.thermoEnabled);
        } else {
            EXPECT_TRUE(services.messages.empty());
            EXPECT_EQ(host.plots, 1);
            EXPECT_TRUE(host.thermoEnabled);
            ASSERT_TRUE(s.result);
            EXPECT_EQ(s.completedPoints(), static_cast<int>(s.result->problem().grid.points));
            EXPECT_EQ(host.grid1.rows(), s.completedPoints() / 3 + 1);
        }
        EXPECT_EQ(host.shownMarks(), c.marks);
    }
}

// A refused press must not lose anything of the run before it.
TEST(PipelineValidation, RefusalsKeepThePreviousRun)
{
    struct Bad {
        Field field;
        const char* text;
        const char* title;
        const char* message;
    };
    const Bad cases[] = {
        {Field::Text3, "0", kMassTitle, kMassText},
        {Field::Text3, "-1", kMassTitle, kMassText},
        {Field::Text3, "", kMassTitle, kMassText},
        {Field::Text2, "0.9", kRangeTitle, kRangeText},
        {Field::Text1, "-1e308", kRangeTitle, kRangeText},
    };
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.text);
        WindowState s;
        RunPipeline pipeline;
        FakeHost host;
        FakeServices services;
        ASSERT_EQ(pipeline.start(s, host, services), RunOutcome::Completed);
        const auto run = s.result;
        const std::vector<double> levels = levelsOf(s);
        const double mass = s.result->problem().mass;
        const std::string e0 = host.grid1.at(1, 1);
        host.fields[b.field] = b.text;
        if (b.field == Field::Text1)
            host.fields[Field::Text2] = "1e308";
        EXPECT_EQ(pipeline.start(s, host, services), RunOutcome::Refused);
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(services.messages[0], (Message{b.title, b.message}));
        EXPECT_EQ(s.completedPoints(), 20);
        EXPECT_EQ(s.result, run);
        EXPECT_EQ(levelsOf(s), levels);
        EXPECT_EQ(s.result->problem().mass, mass);
        EXPECT_EQ(host.grid1.at(1, 1), e0);
        EXPECT_EQ(host.plots, 1);
    }
}

// Morse far inside Re with a large beta: exp overflows to infinity. The run stops with a
// message, shows no infinite level and keeps the previous results.
TEST(PipelineFailure, PotentialOverflowStopsTheRun)
{
    WindowState s;
    RunPipeline pipeline;
    FakeHost host;
    FakeServices services;
    ASSERT_EQ(pipeline.start(s, host, services), RunOutcome::Completed);
    const std::vector<double> levels = levelsOf(s);
    host.fields[Field::Text1] = "-50";
    host.fields[Field::Param2] = "30";
    EXPECT_EQ(pipeline.start(s, host, services), RunOutcome::Failed);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0], (Message{kOverflowTitle, kPotentialOverflowText}));
    EXPECT_FALSE(s.running); // the run stopped
    EXPECT_EQ(levelsOf(s), levels);
    EXPECT_EQ(host.shownMarks(), kNoneTicked);
    EXPECT_EQ(host.plots, 1);

    // High powers of the double well at large |x| overflow the same way.
    host.selected = Source::DoubleWell;
    host.fields[Field::Text1] = "-1e30";
    host.fields[Field::Text2] = "1e30";
    host.fields[Field::Param6] = "1";
    EXPECT_EQ(pipeline.start(s, host, services), RunOutcome::Failed);
    EXPECT_EQ(services.messages.back().text, kPotentialOverflowText);
    EXPECT_EQ(levelsOf(s), levels);
}

// The QL phase asks for a 31st sweep (a NaN on the diagonal never converges): the run stops
// after eigen with its message, "Done" stays unticked, nothing is drawn and the tables and
// results of the previous run stay as they were.
TEST(PipelineFailure, IterationLimitKeepsThePreviousRun)
{
    WindowState s;
    RunPipeline pipeline;
    FakeHost host;
    FakeServices services;
    ASSERT_EQ(pipeline.start(s, host, services), RunOutcome::Completed);
    const std::vector<double> levels = levelsOf(s);
    const double component = s.result->vector(1)[2]; // component 3 of level 2
    const std::string e1 = host.grid1.at(2, 1);
    host.thermoEnabled = false;
    services.pumps = 0;
    services.onPump = [&] {
        if (services.pumps == 2) // the pump right after the tridiagonal reduction
            pipeline.scratch().d[5] = std::nan("");
    };
    EXPECT_EQ(pipeline.start(s, host, services), RunOutcome::Failed);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0], (Message{"TQLI ERROR", "Too many iterations"}));
    EXPECT_FALSE(s.running); // the run stopped
    EXPECT_EQ(host.shownMarks(), (std::array<bool, 4>{true, true, true, false}));
    EXPECT_EQ(host.plots, 1);
    EXPECT_FALSE(host.thermoEnabled);
    EXPECT_EQ(levelsOf(s), levels);
    EXPECT_EQ(s.result->vector(1)[2], component);
    EXPECT_EQ(host.grid1.at(2, 1), e1);
    EXPECT_EQ(s.completedPoints(), 20);
}

TEST(PipelineRun, MarksPumpsAndSquareWellError)
{
    WindowState s;
    RunPipeline pipeline;
    FakeHost host;
    FakeServices services;
    host.selected = Source::SquareWell;
    EXPECT_EQ(pipeline.start(s, host, services), RunOutcome::Completed);
    EXPECT_EQ(host.fields[Field::Param3], "10.9");
    EXPECT_EQ(host.shownMarks(), kAllTicked);
    // One pump after the Hamiltonian, one after tridiag, one per converged level.
    EXPECT_EQ(services.pumps, 2 + 20);
    EXPECT_FALSE(s.running);
}

// Found by the run fuzzer: a well wider than the double range, or one whose width squares
// beyond it, gave an error estimate of NaN or Inf, and Param3 showed it. The levels of such
// a well are sound; only the estimate is left out.
TEST(PipelineRun, SquareWellErrorNeverShowsNaNOrInf)
{
    const std::pair<const char*, const char*> edges[] = {{"-1e308", "1e308"}, {"0", "5e308"}, {"-1e200", "1e200"}};
    for (const auto& [x1, x2] : edges) {
        SCOPED_TRACE(std::string(x1) + " .. " + x2);
        WindowState s;
        RunPipeline pipeline;
        FakeHost host;
        FakeServices services;
        host.selected = Source::SquareWell;
        host.fields[Field::Param1] = x1;
        host.fields[Field::Param2] = x2;
        EXPECT_EQ(pipeline.start(s, host, services), RunOutcome::Completed);
        EXPECT_EQ(host.fields[Field::Param3], "");
        EXPECT_TRUE(services.messages.empty());
    }
}

// Input that arrives through the event pump during a run: a second Start and edits of the
// fields. The second press is ignored and the run finishes with the values it started with.
TEST(PipelineRun, PressesDuringARunAreIgnored)
{
    WindowState s;
    RunPipeline pipeline;
    FakeHost host;
    FakeServices services;
    int nested = 0;
    services.onPump = [&] {
        host.fields[Field::Text7] = "40";
        host.fields[Field::Text3] = "0";
        if (pipeline.start(s, host, services) == RunOutcome::Busy)
            ++nested;
    };
    EXPECT_EQ(pipeline.start(s, host, services), RunOutcome::Completed);
    EXPECT_EQ(nested, services.pumps);
    EXPECT_EQ(s.completedPoints(), 20);
    EXPECT_EQ(host.grid1.rows(), 7);
    EXPECT_EQ(host.grid1.at(1, 1), "2201.6");
    EXPECT_TRUE(services.messages.empty());
}

} // namespace
} // namespace quorin
