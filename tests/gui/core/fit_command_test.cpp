#include "gui/core/fit_command.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/analysis_rules.h"
#include "gui/core/window_analyses.h"
#include "support/fake_services.h"
#include "support/ladder_run.h"

namespace quorin {
namespace {

using test::FakeServices;
using test::Message;

std::string oneDecimal(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

/// A cubic term series whose values at x = v + 1/2 have exactly one decimal:
/// E = 100.5 + 2000 x - 40 x^2 + 0.8 x^3 (cm-1).
double cubicLevel(int v)
{
    const double x = v + 0.5;
    return 100.5 + 2000 * x - 40 * x * x + 0.8 * x * x * x;
}

class LevelFit : public ::testing::Test {
protected:
    /// A level table as a run of n points leaves it: n/3 level rows, E(v) in column 1.
    void listLevels(int points, const std::vector<std::string>& levels)
    {
        completed(points);
        grid.setRows(static_cast<int>(levels.size()) + 1);
        for (size_t r = 0; r < levels.size(); ++r)
            grid.setCellText(static_cast<int>(r) + 1, 1, levels[r]);
    }
    /// The last completed run: n points (none for 0).
    void completed(int n) { window.result = n > 0 ? test::ladderRun(n) : nullptr; }
    void listCubic(int points)
    {
        std::vector<std::string> levels;
        for (int v = 0; v < listedLevels(points); ++v)
            levels.push_back(oneDecimal(cubicLevel(v)));
        listLevels(points, levels);
    }
    /// The Fit button of a window whose last run is window.result.
    std::optional<FitOutputs> fit(const FitInputs& in) { return WindowAnalyses(window, services).fit(in, grid); }
    /// Levels the last fit used.
    int fitted() const { return static_cast<int>(window.fittedLevels.size()); }
    std::vector<std::string> column(int c) const
    {
        std::vector<std::string> out;
        for (int r = 1; r < grid.rows(); ++r)
            out.push_back(grid.at(r, c));
        return out;
    }
    /// Rows 1..n of columns 4 and 5 filled, the rest of the table empty there.
    void expectFilledRows(int n) const
    {
        for (int r = 1; r < grid.rows(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(grid.at(r, 4).empty(), r > n);
            EXPECT_EQ(grid.at(r, 5).empty(), r > n);
        }
    }

    WindowState window;
    MemoryGrid grid{1, 6};
    FakeServices services;
};

TEST_F(LevelFit, StraightLineShowsItsConstantsAndResiduals)
{
    // The levels 1, 3, 2, 5 on a line: Te 0.55, w 1.1, chi2 2.7 / 2.
    listLevels(12, {"1.0", "3.0", "2.0", "5.0"});
    const auto out = fit({"3", false, false, false});
    ASSERT_TRUE(out);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(out->maxN, "3");
    EXPECT_EQ(out->chi2, "1.35");
    EXPECT_EQ(out->te, ".55");
    EXPECT_EQ(out->omega, "1.1");
    EXPECT_EQ(out->x, "");
    EXPECT_EQ(out->y, "");
    EXPECT_EQ(out->z, "");
    EXPECT_EQ(column(4), (std::vector<std::string>{"1.1", "2.2", "3.3", "4.4"}));
    EXPECT_EQ(column(5), (std::vector<std::string>{"0.1", "-0.8", "1.3", "-0.6"}));
    EXPECT_EQ(grid.at(0, 4), "Calc E(v)");
    EXPECT_EQ(grid.at(0, 5), "Diff");
    EXPECT_EQ(grid.colAlignment(4), 1);
    EXPECT_EQ(grid.colAlignment(5), 1);
    EXPECT_EQ(fitted(), 4);
    EXPECT_EQ(out->terms, 2);
    EXPECT_EQ(window.fittedLevels[2], 2.0);
    EXPECT_EQ(out->levels, window.fittedLevels);
}

TEST_F(LevelFit, DefaultBoxesFitTheCubicSeries)
{
    listCubic(36);
    const auto out = fit(FitInputs{});
    ASSERT_TRUE(out);
    EXPECT_EQ(fitted(), 8);
    EXPECT_EQ(out->terms, 4);
    EXPECT_EQ(out->te, "100.5");
    EXPECT_EQ(out->omega, "2000.");
    EXPECT_EQ(out->x, "40.");
    EXPECT_EQ(out->y, ".8");
    EXPECT_EQ(out->z, "");
    for (int v = 0; v < 8; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(grid.at(v + 1, 4), oneDecimal(cubicLevel(v)));
        EXPECT_EQ(std::stod(grid.at(v + 1, 5)), 0.0);
    }
    expectFilledRows(8);
}

TEST_F(LevelFit, OnlyZCheckedFitsFiveTermsButCalculatesWithoutXAndY)
{
    // Quartic series E = 100.5 + 2000 x - 40 x^2 + 0.8 x^3 + 1.6 x^4: the fit has all five
    // terms, column 4 only Te + w x + a5 x^4, so column 5 is 40 x^2 - 0.8 x^3.
    std::vector<std::string> levels;
    for (int v = 0; v < 10; ++v) {
        const double x = v + 0.5;
        levels.push_back(oneDecimal(cubicLevel(v) + 1.6 * x * x * x * x));
    }
    listLevels(30, levels);
    const auto out = fit({"7", false, false, true});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->terms, 5);
    EXPECT_EQ(out->x, "");
    EXPECT_EQ(out->y, "");
    EXPECT_EQ(out->z, "1.6");
    EXPECT_EQ(out->te, "100.5");
    for (int v = 0; v < 8; ++v) {
        SCOPED_TRACE(v);
        const double x = v + 0.5;
        EXPECT_EQ(grid.at(v + 1, 4), oneDecimal(100.5 + 2000 * x + 1.6 * x * x * x * x));
        EXPECT_EQ(grid.at(v + 1, 5), oneDecimal(40 * x * x - 0.8 * x * x * x));
    }
}

TEST_F(LevelFit, FractionalMaxRoundsHalfToEven)
{
    const struct {
        const char* maxN;
        int fitted;
    } cases[] = {{"2.5", 4}, {"1.5", 2}, {"", 1}, {"abc", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxN);
        listCubic(36);
        ASSERT_TRUE(fit({c.maxN, true, false, false}));
        EXPECT_EQ(fitted(), c.fitted);
        expectFilledRows(c.fitted);
    }
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(LevelFit, AsManyLevelsAsTermsIsExact)
{
    // The cubic through four arbitrary levels: polfit leaves chi2 as it was (0).
    listLevels(18, {"1.0", "3.0", "2.0", "5.0", "9.0", "11.0"});
    const auto out = fit({"3", true, true, false});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->chi2, ".");
    for (int r = 1; r <= 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(grid.at(r, 4), grid.at(r, 1));
        EXPECT_EQ(std::stod(grid.at(r, 5)), 0.0);
    }
    expectFilledRows(4);
}

TEST_F(LevelFit, ShorterFitClearsTheRowsOfTheLongerOne)
{
    listCubic(36);
    ASSERT_TRUE(fit({"10", true, true, false}));
    expectFilledRows(11);
    ASSERT_TRUE(fit({"5", true, true, false}));
    expectFilledRows(6);
}

TEST_F(LevelFit, AskingForMoreLevelsThanListedFitsThoseListed)
{
    // The default run of 20 points lists 6 levels; FitMaxN 7 asks for 8.
    listCubic(20);
    const auto out = fit(FitInputs{});
    ASSERT_TRUE(out);
    EXPECT_EQ(services.messages, (std::vector<Message>{{"", "Only 6 energy levels available"}}));
    EXPECT_EQ(out->maxN, "5");
    EXPECT_EQ(fitted(), 6);
    expectFilledRows(6);
    EXPECT_EQ(out->te, "100.5");

    // Rows left over from another run do not count: only a third of its points are levels.
    services.messages.clear();
    grid.setRows(13);
    grid.setCellText(7, 1, "1.0");
    ASSERT_TRUE(fit({"9", true, true, false}));
    EXPECT_EQ(services.messages, (std::vector<Message>{{"", "Only 6 energy levels available"}}));
    EXPECT_EQ(fitted(), 6);
}

TEST_F(LevelFit, UnreadableLevelsAreRefusedAndChangeNothing)
{
    struct Case {
        const char* name;
        int points; // of the last run, 0 for none
        const char* maxN;
        int badRow; // row whose E(v) text is spoiled, 0 for none
        std::string text;
    };
    const Case cases[] = {
        {"no run yet", 0, "7", 0, kFitNoLevelsText},
        {"negative max", 36, "-1", 0, kFitNegativeMaxText},
        {"negative fraction", 36, "-0.2", 0, kFitNegativeMaxText},
        {"text in a level cell", 36, "7", 3, fitBadLevelText(2)},
        {"empty level cell", 36, "7", 8, fitBadLevelText(7)},
        // The bad cell is reported alone, without the count message first.
        {"bad cell among too few levels", 20, "7", 5, fitBadLevelText(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.messages.clear();
        grid = MemoryGrid(1, 6);
        listCubic(c.points > 0 ? c.points : 36);
        if (c.badRow > 0)
            grid.setCellText(c.badRow, 1, c.badRow == 8 ? "" : "12x");
        grid.setCellText(1, 4, "old");
        completed(c.points);
        window.fittedLevels = {-7.0, 1.0, 2.0};
        const std::vector<std::string> col4 = column(4);

        EXPECT_FALSE(fit(FitInputs{c.maxN}));
        EXPECT_EQ(services.messages, (std::vector<Message>{{kFitErrorTitle, c.text}}));
        EXPECT_EQ(window.fittedLevels, (std::vector<double>{-7.0, 1.0, 2.0}));
        EXPECT_EQ(column(4), col4);
        EXPECT_EQ(grid.at(0, 4), "");
    }
}

} // namespace
} // namespace quorin
