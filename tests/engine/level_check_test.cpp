#include "engine/level_check.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "engine/potentials.h"
#include "engine/problem_warnings.h"
#include "engine/units.h"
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


// ---- The check on real inputs: ranges that respect the coordinate, periodic formulas, failed
// re-solves and point lists whose spacing limits the levels.

// Ar2 (Lennard-Jones, eps 83.265 cm-1, sigma 3.405 A; 39.9623831 / 2 amu) as examples/formulas.md
// gives it, and a formula defined only above x = 0.6 A.
Formula lennardJones()
{
    return Formula{"4*eps*((sigma/x)^12 - (sigma/x)^6)", {{"eps", 83.265}, {"sigma", 3.405}}};
}

// The wider range stays where V is a finite number and x a distance: the Lennard-Jones wall
// (which overflows towards x = 0) and a formula with no value below 0.6 A. The wider-range
// levels match a run on a range the test widens by hand on the wall's far side (2.5 A, where V
// is already 1e4 cm-1 above every level), which is where the check's range must agree.
TEST(RealInputs, WiderRangeStopsWhereThePotentialEnds)
{
    struct Case {
        const char* name;
        Problem problem;
        int levels;       // bound levels checked
        WideStop low;     // why the wider range stops at its smaller x
        double lowLimit;  // the wider range stays above this x
        Problem reference; // a run on a range widened by hand, same spacing, for the levels
    };
    const double ar = 39.9623831 / 2;
    const double ljStep = (14.0 - 2.8) / 299;
    const Formula cut{"De*(1-exp(-a*(x-re)))^2 + 0*sqrt(x-0.6)", {{"De", 38297}, {"a", 1.9426}, {"re", 1.2}}};
    const double cutStep = (2.5 - 0.62) / 199;
    const Case cases[] = {
        {"Lennard-Jones", Problem{Grid{2.8, 14, 300}, ar, lennardJones()}, 8, WideStop::FarAbove, 0,
         Problem{Grid{2.8 - 8 * ljStep, 14 + 80 * ljStep, 388}, ar, lennardJones()}},
        {"defined above 0.6 A", Problem{Grid{0.62, 2.5, 200}, 0.50391, cut}, 5, WideStop::NotFinite, 0.6,
         Problem{Grid{0.62, 2.5 + 80 * cutStep, 280}, 0.50391, cut}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = solved(c.problem);
        const auto out = checkLevels(r, c.levels);
        ASSERT_TRUE(std::holds_alternative<LevelCheck>(out));
        const LevelCheck& check = std::get<LevelCheck>(out);
        ASSERT_TRUE(check.widened);
        EXPECT_EQ(check.wideStops.low, c.low);
        EXPECT_EQ(check.wideStops.high, WideStop::None);
        EXPECT_GT(check.widened->grid.xmin, c.lowLimit);
        EXPECT_EQ(static_cast<long>(check.widened->grid.points) % 2, 0);
        // The same spacing on the wider range.
        EXPECT_NEAR((check.widened->grid.xmax - check.widened->grid.xmin) / (check.widened->grid.points - 1),
                    (c.problem.grid.xmax - c.problem.grid.xmin) / (c.problem.grid.points - 1), 1e-12);
        const Result reference = solved(c.reference);
        for (int v = 0; v < c.levels; ++v) {
            SCOPED_TRACE(v);
            const LevelCheckRow& row = check.rows[static_cast<std::size_t>(v)];
            EXPECT_EQ(row.verdict, Verdict::Converged);
            ASSERT_TRUE(row.energyWide);
            EXPECT_NEAR(*row.energyWide, reference.levels()[static_cast<std::size_t>(v)], kCheckTolerance);
        }
    }
}

// A V3 torsion typed as a formula with a period runs as the cosine series does: one period,
// no ends (a level above the barrier is no less bound), no wider range, and the same levels.
TEST(RealInputs, PeriodicFormulaIsCheckedAsTheCosineSeries)
{
    const double v3 = 373.554, inertia = 0.609749;
    const int n = 120;
    Formula torsion{"V3/2*(1-cos(3*x))", {{"V3", v3}}};
    torsion.period = 2 * std::numbers::pi;
    const Problem formula{Grid{0, onePeriodXmax(n, torsion.period), double(n)}, inertia, torsion};
    const Problem series{onePeriodGrid(n), inertia, CosSeries{{0, 0, v3, 0, 0, 0, 0}}};
    const Result rf = solved(formula);
    const Result rs = solved(series);
    EXPECT_TRUE(problemWarnings(rf, 12).empty()); // a whole period, every level bound
    const int count = 12; // up to 1187 cm-1, far above the barrier of 374 cm-1
    const auto out = checkLevels(rf, count);
    ASSERT_TRUE(std::holds_alternative<LevelCheck>(out));
    const LevelCheck& check = std::get<LevelCheck>(out);
    EXPECT_TRUE(check.periodic);
    EXPECT_FALSE(check.widened);
    // Twice the points on the same period N dx.
    EXPECT_NEAR(check.doubled.grid.xmax * 2 * n / (2 * n - 1), 2 * std::numbers::pi, 1e-12);
    for (int v = 0; v < count; ++v) {
        SCOPED_TRACE(v);
        const LevelCheckRow& row = check.rows[static_cast<std::size_t>(v)];
        EXPECT_NEAR(row.energy, rs.levels()[static_cast<std::size_t>(v)], 1e-6);
        EXPECT_EQ(row.verdict, Verdict::Converged);
        EXPECT_FALSE(row.energyWide);
    }
    EXPECT_GT(rf.levels()[11], v3);
}

// A re-solve that fails leaves the levels "not checked" with the reason, never the check
// without levels: here V has a pole exactly at a point of the doubled grid.
TEST(RealInputs, FailedResolveLeavesLevelsNotChecked)
{
    const Grid grid{0.3, 3.0, 200};
    const double pole = grid.xmin + 1 * ((grid.xmax - grid.xmin) / (2 * grid.points - 1)); // point 2 of 2N
    char text[160];
    std::snprintf(text, sizeof text, "De*(1-exp(-a*(x-re)))^2 + 1e-3/(x-%.17g)", pole);
    const Problem p{grid, 0.50391, Formula{text, {{"De", 38297}, {"a", 1.9426}, {"re", 0.7414}}}};
    const Result r = solved(p);
    const auto out = checkLevels(r, 3);
    ASSERT_TRUE(std::holds_alternative<LevelCheck>(out));
    const LevelCheck& check = std::get<LevelCheck>(out);
    ASSERT_TRUE(check.failure);
    EXPECT_EQ(check.failure->stage, CheckStage::Points);
    for (const LevelCheckRow& row : check.rows) {
        EXPECT_EQ(row.verdict, Verdict::NotChecked);
        EXPECT_FALSE(row.energy2N);
    }
}

// H2 as a Morse curve tabulated every 0.1 bohr: the natural cubic spline puts E0 0.08 cm-1 off
// the closed form, and the check calls it limited by the data; the rational interpolant of the
// same points is within 0.01 cm-1. Points ten times denser fix E0 with either.
TEST(RealInputs, SparsePointsAreLimitedByTheData)
{
    const double de = 38297, beta = 1.9426, re = 0.7414, mass = 0.50391;
    // E0 in closed form, in the program's constants.
    const double m = mass * kAmu, deAu = de / kHartree, b = beta * kBohr;
    const double we = b * std::sqrt(2 * deAu / m), wexe = we * we / (4 * deAu);
    const double e0 = (we * 0.5 - wexe * 0.25) * kHartree;
    const auto tabulated = [&](double step, Interpolation how) {
        PointCurve c;
        for (double x = 0.3; x <= 3.2; x += step) {
            c.x.push_back(x);
            c.V.push_back(de * (1 - std::exp(-beta * (x - re))) * (1 - std::exp(-beta * (x - re))));
        }
        c.interpolation = how;
        c.resample = true;
        return Problem{Grid{0.32, 3.0, 300}, mass, c};
    };
    struct Case {
        double step;
        Interpolation how;
        Verdict verdict;
        double within; // |E0 - exact|
    };
    const Case cases[] = {
        {0.1 * kBohr, Interpolation::CubicSpline, Verdict::DataLimited, 0.2},
        {0.1 * kBohr, Interpolation::Rational, Verdict::DataLimited, 0.01},
        {0.01 * kBohr, Interpolation::CubicSpline, Verdict::Converged, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        SCOPED_TRACE(static_cast<int>(c.how));
        const Result r = solved(tabulated(c.step, c.how));
        EXPECT_NEAR(r.levels()[0], e0, c.within);
        const auto out = checkLevels(r, 1);
        ASSERT_TRUE(std::holds_alternative<LevelCheck>(out));
        const LevelCheck& check = std::get<LevelCheck>(out);
        ASSERT_TRUE(check.other);
        EXPECT_NE(std::get<PointCurve>(check.other->potential).interpolation, c.how);
        EXPECT_EQ(check.rows[0].verdict, c.verdict) << check.rows[0].dData().value_or(0);
    }
    // The coarse spline is the one that is off: by more than the tolerance.
    EXPECT_GT(std::fabs(solved(tabulated(0.1 * kBohr, Interpolation::CubicSpline)).levels()[0] - e0), kCheckTolerance);
}

} // namespace
} // namespace quorin
