#include "gui/core/level_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/solve.h"

namespace quorin {
namespace {

// Both tables as the main window creates them, with their stages run on the default Morse
// oscillator (Re 1.207 A, beta 2.3931 1/A, De 51707 cm-1) over 0.9..1.8 A, 1.00787 amu.
struct Tables {
    MemoryGrid grid1{2, 6};
    MemoryGrid grid2{2, 3};

    void run(int n)
    {
        Problem p; // the start-up problem
        p.grid.points = n;
        SolveOutcome out = solve(p);
        ASSERT_TRUE(std::holds_alternative<Result>(out));
        fillLevelTables(std::get<Result>(out), grid1, grid2);
    }
};

TEST(LevelTables, DefaultRunShowsTheKnownCells)
{
    Tables t;
    t.run(20);
    ASSERT_EQ(t.grid1.rows(), 7);
    ASSERT_EQ(t.grid2.rows(), 7);

    const char* headers1[] = {"v", "E(v)", "E(v)-E(0)", "E(v)-E(v-1)", "", ""};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(t.grid1.at(0, c), headers1[c]);
    EXPECT_EQ(t.grid2.at(0, 0), "");
    EXPECT_EQ(t.grid2.at(0, 1), "<x>");
    EXPECT_EQ(t.grid2.at(0, 2), "sqrt<x^2>");

    struct Row {
        int r;
        const char* v;
        const char* energy;
        const char* fromZero;
        const char* spacing;
        const char* x;
        const char* rootX2;
    };
    const Row rows[] = {
        {1, "0", "2201.6", "", "", "1.221", "1.222"},
        {2, "1", "6461.0", "4259.4612", "4259.4612", "1.249", "1.254"},
        {3, "2", "10528.9", "8327.3448", "4067.8835", "1.279", "1.287"},
        {6, "5", "21584.3", "19382.6987", "3494.4136", "1.380", "1.398"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.v);
        EXPECT_EQ(t.grid1.at(row.r, 0), row.v);
        EXPECT_EQ(t.grid1.at(row.r, 1), row.energy);
        EXPECT_EQ(t.grid1.at(row.r, 2), row.fromZero);
        EXPECT_EQ(t.grid1.at(row.r, 3), row.spacing);
        EXPECT_EQ(t.grid2.at(row.r, 0), row.v);
        EXPECT_EQ(t.grid2.at(row.r, 1), row.x);
        EXPECT_EQ(t.grid2.at(row.r, 2), row.rootX2);
    }
    EXPECT_EQ(t.grid1.row(), 6);
    EXPECT_EQ(t.grid1.col(), 5);
    EXPECT_EQ(t.grid2.row(), 6);
    EXPECT_EQ(t.grid2.col(), 2);
}

// floor(N/3) levels; a later, smaller run leaves no row of the earlier one behind.
TEST(LevelTables, RowCountFollowsThePointCount)
{
    const struct {
        int n;
        int rows;
    } cases[] = {{30, 11}, {10, 4}, {26, 9}, {20, 7}, {22, 8}};
    Tables t;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        t.run(c.n);
        ASSERT_EQ(t.grid1.rows(), c.rows);
        ASSERT_EQ(t.grid2.rows(), c.rows);
        for (int r = 1; r < c.rows; ++r) {
            EXPECT_EQ(t.grid1.at(r, 0), std::to_string(r - 1));
            EXPECT_EQ(t.grid2.at(r, 0), std::to_string(r - 1));
            EXPECT_FALSE(t.grid1.at(r, 1).empty());
            EXPECT_FALSE(t.grid2.at(r, 2).empty());
            EXPECT_EQ(t.grid1.at(r, 3).empty(), r == 1);
        }
    }
}

// Fit results belong to the levels they were fitted to: a new run empties them, while the
// headers the fit wrote stay.
TEST(LevelTables, RunEmptiesFitColumnsButKeepsTheirHeaders)
{
    Tables t;
    t.run(20);
    t.grid1.setCellText(0, 4, "Calc E(v)");
    t.grid1.setCellText(0, 5, "Diff");
    for (int r = 1; r <= 6; ++r) {
        t.grid1.setCellText(r, 4, "123.4");
        t.grid1.setCellText(r, 5, "0.1");
    }
    t.run(20);
    EXPECT_EQ(t.grid1.at(0, 4), "Calc E(v)");
    EXPECT_EQ(t.grid1.at(0, 5), "Diff");
    for (int r = 1; r <= 6; ++r) {
        EXPECT_EQ(t.grid1.at(r, 4), "");
        EXPECT_EQ(t.grid1.at(r, 5), "");
    }
}

} // namespace
} // namespace quorin
