#include "gui/core/level_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/potentials.h"
#include "engine/eigensolver.h"
#include "engine/grid_hamiltonian.h"
#include "support/fake_services.h"

namespace quorin {
namespace {

// Both tables as the main window creates them, with their stages run on the default Morse
// oscillator (Re 1.207 A, beta 2.3931 1/A, De 51707 cm-1) over 0.9..1.8 A, 1.00787 amu.
struct Tables {
    MemoryGrid grid1{2, 6};
    MemoryGrid grid2{2, 3};
    std::unique_ptr<SolverState> state = std::make_unique<SolverState>();

    void run(int n)
    {
        SolverState& s = *state;
        s.xmin = 0.9;
        s.xmax = 1.8;
        s.ngrid = n;
        s.mass = 1.00787;
        Morse({s.xmin, s.xmax, s.ngrid}, 1.207, 2.3931, 51707, s.xgrid, s.vgrid);
        Hamiltonian(s, n);
        tridiag(s, n);
        test::FakeServices services;
        ASSERT_TRUE(eigen(s, n, services));
        fillLevelTables(s, n, grid1, grid2);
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

// Found by the run fuzzer: on a grid reaching past about 1e154 A, x^2 overflows and the
// table showed sqrt<x^2> as "Inf". For the even vector z = 1/2 on four points the value is
// |x1| sqrt((1 + 4 + 9 + 16) / 4) = sqrt(7.5) |x1|.
TEST(LevelTables, RootMeanSquareOfAHugeGridIsFinite)
{
    for (const double x1 : {1e200, -4e300}) {
        SCOPED_TRACE(x1);
        auto s = std::make_unique<SolverState>();
        for (int k = 1; k <= 4; ++k) {
            s->xgrid[k] = k * x1;
            s->hmat(k, 1) = 0.5;
        }
        const double expected = std::sqrt(7.5) * std::fabs(x1);
        EXPECT_NEAR(Expec2(*s, 4, 1), expected, 1e-15 * expected);
    }
}

} // namespace
} // namespace quorin
