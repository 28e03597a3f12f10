#include "engine/level_check.h"

#include <cmath>
#include <cstring>
#include <variant>

#include <gtest/gtest.h>

#include "support/pump_counter.h"

namespace quorin {
namespace {

Result solved(const Problem& p)
{
    SolveOutcome out = solve(p);
    EXPECT_TRUE(std::holds_alternative<Result>(out));
    return std::move(std::get<Result>(out));
}

// H2 as a Morse oscillator: Re 0.7414 A, beta 1.9426 1/A, De 38297 cm-1, 0.50391 amu.
Problem hydrogen(double xmin, double xmax, int points)
{
    return Problem{Grid{xmin, xmax, double(points)}, 0.50391, Morse{0.7414, 1.9426, 38297}};
}

// On the start-up range Re lies below the grid: the minimum is at its first point and no
// level lies below the potential there (v = 0 comes out near 8372 cm-1 against an exact 2167).
TEST(LevelHints, HydrogenWithReOutsideTheRange)
{
    const Result r = solved(hydrogen(0.9, 1.8, 20));
    const LevelHints h = classifyLevels(r, 6);
    EXPECT_TRUE(h.minimumAtEdge);
    ASSERT_EQ(h.levels.size(), 6u);
    for (const LevelHint& hint : h.levels) {
        EXPECT_EQ(hint.kind, LevelClass::NotBound);
        EXPECT_TRUE(hint.end == GridEnd::First || hint.end == GridEnd::Both);
    }
    EXPECT_NEAR(exactLevels(r, 1)[0].value(), 2167.2, 0.1);
}

// On 0.3 to 3.0 A the potential at 3.0 A (about 37350 cm-1) lies below the top levels: those
// are not bound at the right end; the lowest are confined.
TEST(LevelHints, HydrogenLevelsAboveTheRightEnd)
{
    const Result r = solved(hydrogen(0.3, 3.0, 150));
    const LevelHints h = classifyLevels(r, 50);
    EXPECT_FALSE(h.minimumAtEdge);
    for (int v = 0; v < 50; ++v) {
        SCOPED_TRACE(v);
        const LevelHint& hint = h.levels[static_cast<std::size_t>(v)];
        const double e = r.levels()[static_cast<std::size_t>(v)];
        if (e >= h.vLast) {
            EXPECT_EQ(hint.kind, LevelClass::NotBound);
            EXPECT_EQ(hint.end, e >= h.vFirst ? GridEnd::Both : GridEnd::Last);
        } else {
            EXPECT_NE(hint.kind, LevelClass::NotBound);
        }
    }
    EXPECT_EQ(h.levels[0].kind, LevelClass::Confined);
    EXPECT_EQ(h.levels[15].kind, LevelClass::NotBound);
    EXPECT_EQ(h.levels[49].kind, LevelClass::NotBound);
}

// The cosine series' grid is one period: its ends are neighbours, so no level is unbound or
// at an edge, however much of it lies there.
TEST(LevelHints, CosineSeriesHasNoEdges)
{
    const Result r = solved(Problem{Grid{0, 6.283185308 * 39 / 40, 40}, 3.0, CosSeries{{0, 0, 300, 0, 0, 0, 0}}});
    const LevelHints h = classifyLevels(r, 13);
    EXPECT_TRUE(h.periodic);
    EXPECT_FALSE(h.minimumAtEdge);
    for (const LevelHint& hint : h.levels)
        EXPECT_EQ(hint.kind, LevelClass::Confined);
    EXPECT_GT(h.levels[12].edgeProbability, 1e-3);
}

// A well converged Morse run: every listed level within 0.05 cm-1 of the formula, and
// every verdict "converged".
TEST(LevelCheck, ConvergedMorseAgreesWithTheFormula)
{
    const Result r = solved(Problem{Grid{0.6, 3.2, 120}, 1.00787, Morse{1.207, 2.3931, 51707}});
    const auto out = checkLevels(r, 16); // up to 47000 of De = 51707 cm-1
    ASSERT_TRUE(std::holds_alternative<LevelCheck>(out));
    const LevelCheck& c = std::get<LevelCheck>(out);
    ASSERT_EQ(c.rows.size(), 16u);
    EXPECT_TRUE(c.wideApplies);
    EXPECT_EQ(c.doubled.grid.points, 240);
    ASSERT_TRUE(c.widened);
    // Same spacing on the wider range.
    EXPECT_NEAR((c.widened->grid.xmax - c.widened->grid.xmin) / (c.widened->grid.points - 1), 2.6 / 119, 1e-15);
    for (int v = 0; v < 16; ++v) {
        SCOPED_TRACE(v);
        const LevelCheckRow& row = c.rows[static_cast<std::size_t>(v)];
        ASSERT_TRUE(row.exact);
        EXPECT_NEAR(row.energy, *row.exact, 0.05);
        EXPECT_EQ(row.verdict, Verdict::Converged) << *row.dGrid() << " " << *row.dRange();
    }
}

// A coarse grid is caught by the 2N check; a level at the end of a narrow range by the
// wider one.
TEST(LevelCheck, CoarseOrNarrowGridsAreNotConverged)
{
    const Result coarse = solved(Problem{Grid{0.7, 2.5, 30}, 1.00787, Morse{1.207, 2.3931, 51707}});
    const LevelCheck c = std::get<LevelCheck>(checkLevels(coarse, 10));
    EXPECT_EQ(c.rows[9].verdict, Verdict::NotConverged);
    EXPECT_TRUE(c.rows[9].gridChanged);

    const Result narrow = solved(Problem{Grid{0.95, 1.6, 60}, 1.00787, Morse{1.207, 2.3931, 51707}});
    const LevelCheck n = std::get<LevelCheck>(checkLevels(narrow, 20));
    EXPECT_EQ(n.rows[0].verdict, Verdict::Converged);
    bool rangeCaught = false;
    for (const LevelCheckRow& row : n.rows)
        rangeCaught = rangeCaught || (row.verdict == Verdict::NotConverged && row.rangeChanged);
    EXPECT_TRUE(rangeCaught);
}

// The harmonic oscillator: a double well with only C2, against (v + 1/2) w. The grid has a
// point at x = 0 (spacing 0.025 A), so the double well's shift to its lowest grid value is 0.
TEST(LevelCheck, HarmonicDoubleWellAgainstClosedForm)
{
    const Result r = solved(Problem{Grid{-1.0, 1.025, 82}, 1.0, DoubleWell{{20000, 0, 0, 0, 0, 0}}});
    const auto exact = exactLevels(r, 20);
    // w = sqrt(2 C2 / m) in the program's units, about 2478 cm-1 here.
    const double w = std::sqrt(2 * 20000 / 219474.63 * 0.529177 * 0.529177 / 1822.888506) * 219474.63;
    for (int v = 0; v < 8; ++v) {
        SCOPED_TRACE(v);
        ASSERT_TRUE(exact[static_cast<std::size_t>(v)]);
        EXPECT_NEAR(*exact[static_cast<std::size_t>(v)], w * (v + 0.5), 1e-9 * w);
        EXPECT_NEAR(r.levels()[static_cast<std::size_t>(v)], w * (v + 0.5), 0.05);
    }
    // With a C4 term there is no closed form.
    const Result quartic = solved(Problem{Grid{-1.0, 1.0, 40}, 1.0, DoubleWell{{20000, 10, 0, 0, 0, 0}}});
    EXPECT_FALSE(exactLevels(quartic, 1)[0]);
}

// The re-solves compute levels without eigenvectors: the same bits as a whole run.
TEST(LevelCheck, LevelsAloneAreTheSameBits)
{
    for (const Problem& p : {Problem{Grid{0.6, 3.2, 240}, 1.00787, Morse{}},
                             Problem{Grid{-1.0, 1.0, 100}, 2.0, DoubleWell{{-3000, 2000, 0, 0, 0, 0}}}}) {
        const Result r = solved(p);
        const auto levels = solveLevels(p);
        ASSERT_TRUE(std::holds_alternative<std::vector<double>>(levels));
        const auto& e = std::get<std::vector<double>>(levels);
        ASSERT_EQ(e.size(), r.levels().size());
        EXPECT_EQ(0, std::memcmp(e.data(), r.levels().data(), e.size() * sizeof(double)));
    }
}

// Point lists and the cosine series have no wider range; a stop request ends the check.
TEST(LevelCheck, WiderRangeAppliesOnlyWhereItMeansSomething)
{
    EXPECT_FALSE(widenedProblem(Problem{Grid{0, 6, 40}, 1, CosSeries{}}));
    EXPECT_FALSE(widenedProblem(Problem{Grid{0, 6, 40}, 1, PointCurve{{0, 1}, {0, 1}}}));
    const Result r = solved(Problem{Grid{0.7, 2.5, 60}, 1.00787, Morse{}});
    test::PumpCounter stopper;
    stopper.stopAfter = 5;
    const auto out = checkLevels(r, 20, &stopper);
    ASSERT_TRUE(std::holds_alternative<RunError>(out));
    EXPECT_EQ(std::get<RunError>(out), RunError::Cancelled);
}

} // namespace
} // namespace quorin
