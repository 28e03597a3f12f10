#include "engine/solve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "engine/level_check.h"
#include "engine/units.h"
#include "support/pump_counter.h"

namespace quorin {
namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

Problem morse(double points, double xmin = 0.9, double xmax = 1.8, double mass = 1.00787)
{
    Problem p;
    p.grid = Grid{xmin, xmax, points};
    p.mass = mass;
    return p;
}

Problem withPotential(Potential v, double points = 20, double xmin = 0.9, double xmax = 1.8)
{
    Problem p = morse(points, xmin, xmax);
    p.potential = std::move(v);
    return p;
}

// Every way a problem can fail comes back as its reason; the engine shows and prints nothing
// (it has no way to), and the observer sees no stage after the one that failed.
TEST(Solve, FailuresReturnTheirReason)
{
    PointCurve unsorted{{1.0, 0.9, 1.2}, {0, 1, 2}};
    PointCurve single{{1.0}, {0}};
    PointCurve unequal{{1.0, 1.1, 1.2}, {0, 1}};
    const struct Case {
        const char* name;
        Problem problem;
        RunError error;
        int stages; // stages reported before the failure
    } cases[] = {
        {"odd count", morse(21), RunError::OddCount, 0},
        {"odd after rounding", morse(20.6), RunError::OddCount, 0},
        {"negative odd is too few", morse(-3), RunError::TooFew, 0},
        {"eight points", morse(8), RunError::TooFew, 0},
        {"above the engine's guard on the grid's indices", morse(100000002), RunError::TooMany, 0},
        {"infinite count", morse(kInf), RunError::TooMany, 0},
        {"fraction", morse(20.4), RunError::Fraction, 0},
        {"NaN count", morse(kNaN), RunError::Fraction, 0},
        {"empty range", morse(20, 1.0, 1.0), RunError::Range, 0},
        {"infinite range", morse(20, -1e308, 1e308), RunError::Range, 0},
        {"zero mass", morse(20, 0.9, 1.8, 0), RunError::Mass, 0},
        {"infinite mass", morse(20, 0.9, 1.8, kInf), RunError::Mass, 0},
        {"NaN mass", morse(20, 0.9, 1.8, kNaN), RunError::Mass, 0},
        {"unsorted points", withPotential(unsorted), RunError::BadList, 0},
        {"one point", withPotential(single), RunError::BadList, 0},
        {"unequal lengths", withPotential(unequal), RunError::BadList, 0},
        {"Morse overflows", withPotential(Morse{1.207, 2.3931, 1e308}, 20, -300, 1.8),
         RunError::PotentialNotFinite, 0},
        {"tiny mass", morse(20, 0.9, 1.8, 1e-320), RunError::MatrixNotFinite, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::PumpCounter observer;
        const SolveOutcome out = solve(c.problem, &observer);
        ASSERT_TRUE(std::holds_alternative<RunError>(out));
        EXPECT_EQ(std::get<RunError>(out), c.error) << errorName(std::get<RunError>(out));
        EXPECT_EQ(static_cast<int>(observer.stages.size()), c.stages);
        EXPECT_EQ(isInputError(c.error), c.stages == 0 && c.error <= RunError::Mass);
    }
}

// A NaN put into the diagonal while the run pumps never converges; a stop request ends the
// run at the next pump.
TEST(Solve, NoConvergenceAndCancelAreReported)
{
    Workspace w;
    test::PumpCounter observer;
    observer.onPump = [&] {
        if (observer.pumps == 2) // after the reduction
            w.d[5] = kNaN;
    };
    SolveOutcome out = solve(morse(40), w, &observer);
    ASSERT_TRUE(std::holds_alternative<RunError>(out));
    EXPECT_EQ(std::get<RunError>(out), RunError::NoConvergence);

    test::PumpCounter stopper;
    stopper.stopAfter = 3;
    out = solve(morse(40), &stopper);
    ASSERT_TRUE(std::holds_alternative<RunError>(out));
    EXPECT_EQ(std::get<RunError>(out), RunError::Cancelled);
    EXPECT_EQ(stopper.pumps, 3);
}

// Beyond the window's 710 points: N = 1420 on the default Morse parameters over 0.5 to 4.0 A.
// The lowest levels agree with N = 710 and with the closed form
// E(v) = we (v+1/2) - wexe (v+1/2)^2, we = beta sqrt(2 De / m), wexe = we^2 / (4 De), worked in
// atomic units with the program's own constants, to a few thousandths of a cm-1.
TEST(Solve, LargeGridAgreesWithHalfGridAndMorseFormula)
{
    const double re = 1.207, beta = 2.3931, de = 51707, mass = 1.00787;
    auto problem = [&](int n) {
        Problem p = withPotential(Morse{re, beta, de}, n, 0.5, 4.0);
        p.mass = mass;
        p.solver = SolverChoice::Dense; // every level (auto would find the bound ones iteratively)
        return p;
    };
    const SolveOutcome a = solve(problem(1420));
    const SolveOutcome b = solve(problem(710));
    ASSERT_TRUE(std::holds_alternative<Result>(a));
    ASSERT_TRUE(std::holds_alternative<Result>(b));
    const Result& r = std::get<Result>(a);
    const Result& h = std::get<Result>(b);
    ASSERT_EQ(r.points(), 1420);
    ASSERT_EQ(r.levels().size(), 1420u);
    ASSERT_EQ(r.vector(1419).size(), 1420u);

    const double bohr = 0.529177, hartree = 219474.63, amu = 1822.888506;
    const double weHartree = (beta * bohr) * std::sqrt(2 * (de / hartree) / (mass * amu));
    const double we = weHartree * hartree;
    const double wexe = we * we / (4 * de);
    for (int v = 0; v < 10; ++v) {
        SCOPED_TRACE(v);
        const double x = v + 0.5;
        const double exact = we * x - wexe * x * x;
        EXPECT_NEAR(r.levels()[static_cast<std::size_t>(v)], h.levels()[static_cast<std::size_t>(v)], 1e-2);
        EXPECT_NEAR(r.levels()[static_cast<std::size_t>(v)], exact, 5e-3);
    }
    EXPECT_EQ(r.problem().grid.points, 1420);
    EXPECT_FALSE(r.errorPercent());
}

// The double well is the one source that moves its potential: it subtracts its lowest grid
// value, which for C2 alone is C2 (dx/2)^2 on a grid symmetric about 0 (1.15 cm-1 at 100 points
// here, 0.071 at 400). The result carries it as shift(), so that E + shift is the harmonic
// (v + 1/2) w on every grid, while E alone moves with the grid. Every other source keeps V as
// given (shift 0): a cosine series' E(0) includes its V0.
TEST(Solve, DoubleWellCarriesItsShift)
{
    const double c2 = 5000;
    const double w = std::sqrt(2 * c2 / kHartree * (kBohr * kBohr) / kAmu) * kHartree; // cm-1, mass 1 amu
    for (const double points : {100.0, 400.0}) {
        SCOPED_TRACE(points);
        Problem p = withPotential(DoubleWell{{c2, 0, 0, 0, 0, 0}}, points, -1.5, 1.5);
        p.mass = 1;
        const Result r = std::get<Result>(solve(p));
        const double dx = 3.0 / (points - 1);
        EXPECT_NEAR(r.shift(), c2 * (dx / 2) * (dx / 2), 1e-12);
        EXPECT_EQ(r.shift(), potentialShift(p));
        EXPECT_EQ(*std::min_element(r.V().begin(), r.V().end()), 0.0);
        for (int v = 0; v < 5; ++v)
            EXPECT_NEAR(r.levels()[static_cast<std::size_t>(v)] + r.shift(), w * (v + 0.5), 1e-3) << v;
        if (points == 100)
            EXPECT_GT(std::fabs(r.levels()[0] - w / 2), 1.0);
    }
    for (const Potential& other : {Potential{Morse{}}, Potential{CosSeries{{400, 0, 300, 0, 0, 0, 5000}}}}) {
        const Result r = std::get<Result>(solve(withPotential(other, 40, 0.1, 1.8)));
        EXPECT_EQ(r.shift(), 0.0);
    }
}

} // namespace
} // namespace quorin
