// The choice of eigensolver in solve(): auto's rule at the window's edge, the two solvers on
// the same grid (levels, vectors after the sign rule, expectation values), the bound levels
// listed beyond the window, the memory refusal and the stop.
#include "engine/solve.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "engine/iterative_solver.h"
#include "engine/level_check.h"
#include "engine/units.h"
#include "support/pump_counter.h"

namespace quorin {
namespace {

Problem problem(Potential v, double points, double xmin, double xmax, double mass = 1.00787)
{
    Problem p;
    p.grid = Grid{xmin, xmax, points};
    p.mass = mass;
    p.potential = std::move(v);
    return p;
}

// The default Morse curve (H2-like, about 17 bound levels below the grid's outer end).
Problem morse(double points) { return problem(Morse{}, points, 0.5, 4.0); }

Problem with(Problem p, SolverChoice s, LevelRequest levels = {})
{
    p.solver = s;
    p.levels = levels;
    return p;
}

Result solved(const Problem& p)
{
    SolveOutcome out = solve(p);
    if (const RunError* e = std::get_if<RunError>(&out))
        ADD_FAILURE() << "run failed: " << errorName(*e);
    return std::move(std::get<Result>(out));
}

TEST(SolverChoice, AutoIsDenseInTheWindowAndIterativeBeyondForFewLevels)
{
    using K = LevelRequest::Kind;
    const struct {
        const char* name;
        Problem p;
        SolverChoice ran;
    } cases[] = {
        {"710 points: the window's dense run", morse(710), SolverChoice::Dense},
        {"710 points, bound levels: still dense", with(morse(710), SolverChoice::Auto, {K::Bound}), SolverChoice::Dense},
        {"712 points: the bound levels, iterative", morse(712), SolverChoice::Iterative},
        {"712 points, 89 levels = N/8: iterative", with(morse(712), SolverChoice::Auto, {K::Count, 89}),
         SolverChoice::Iterative},
        {"712 points, 90 levels: dense", with(morse(712), SolverChoice::Auto, {K::Count, 90}), SolverChoice::Dense},
        {"712 points, all levels: dense", with(morse(712), SolverChoice::Auto, {K::All}), SolverChoice::Dense},
        {"dense asked beyond the window", with(morse(712), SolverChoice::Dense), SolverChoice::Dense},
        {"iterative asked in the window", with(morse(100), SolverChoice::Iterative), SolverChoice::Iterative},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plan = runPlan(c.p);
        ASSERT_TRUE(std::holds_alternative<RunPlan>(plan));
        EXPECT_EQ(std::get<RunPlan>(plan).solver, c.ran);
        const Result r = solved(c.p);
        EXPECT_EQ(r.solver(), c.ran);
        EXPECT_EQ(r.levelCount(), c.ran == SolverChoice::Dense ? r.points() : std::get<RunPlan>(plan).levels);
    }
}

struct Pair {
    const char* name;
    Problem p;
    int levels;
};

// Beyond the window, where both solvers take the same matrix (pi to full precision).
std::vector<Pair> pairs()
{
    PointCurve list;
    for (int i = 0; i < 300; ++i) {
        const double x = -1.0 + 2.0 * i / 299;
        list.x.push_back(x);
        list.V.push_back(30000 * x * x + (x > 0.2 ? 20000 * (x - 0.2) : 0.0));
    }
    return {
        {"Morse", morse(800), 17},
        // -8000 x^2 + 4000 x^4: tunnelling pairs split by 1.4e-5 to 9 cm-1.
        {"double well", problem(DoubleWell{{-8000, 4000, 0, 0, 0, 0}}, 760, -2.0, 2.0), 10},
        // A threefold rotor on one period: degenerate pairs.
        {"cosine series", problem(CosSeries{{0, 0, 400, 0, 0, 0, 0}}, 720, 0, 2 * kPiFull * 719 / 720, 3.0), 15},
        {"point list", problem(list, 740, -1.0, 1.0, 2.0), 20},
        // A grid that runs downwards: the iterative solver works on it reversed.
        {"Morse downwards", problem(Morse{}, 720, 4.0, 0.5), 12},
    };
}

TEST(SolverChoice, IterativeAgreesWithDenseOnTheSameGrid)
{
    for (const Pair& c : pairs()) {
        SCOPED_TRACE(c.name);
        const Result dense = solved(with(c.p, SolverChoice::Dense));
        const Result it = solved(with(c.p, SolverChoice::Iterative, {LevelRequest::Kind::Count, c.levels}));
        ASSERT_EQ(it.levelCount(), c.levels);
        ASSERT_EQ(it.listed(), c.levels);
        EXPECT_EQ(it.vmin(), dense.vmin());
        const int n = dense.points();
        for (int first = 0; first < c.levels;) {
            // Levels closer than 1 cm-1 are compared as a subspace, the others vector by vector.
            int last = first;
            while (last + 1 < c.levels && dense.levels()[last + 1] - dense.levels()[last] < 1.0)
                ++last;
            double worst = 0;
            for (int v = first; v <= last; ++v) {
                EXPECT_NEAR(it.levels()[v], dense.levels()[v], 1e-8) << "level " << v;
                if (first == last) {
                    for (int k = 0; k < n; ++k)
                        worst = std::max(worst, std::abs(it.vector(v)[k] - dense.vector(v)[k]));
                    EXPECT_NEAR(it.xMean()[v], dense.xMean()[v], 1e-9);
                    continue;
                }
                // The iterative vector less its projection on the dense pair.
                std::vector<double> rest(it.vector(v).begin(), it.vector(v).end());
                for (int u = first; u <= last; ++u) {
                    double dot = 0;
                    for (int k = 0; k < n; ++k)
                        dot += dense.vector(u)[k] * it.vector(v)[k];
                    for (int k = 0; k < n; ++k)
                        rest[k] -= dot * dense.vector(u)[k];
                }
                for (double r : rest)
                    worst = std::max(worst, std::abs(r));
            }
            EXPECT_LT(worst, 1e-7) << "levels " << first << ".." << last;
            first = last + 1;
        }
    }
}

// The sign rule holds for the dense vectors beyond the window; the window's keep the signs
// of the rotations, which it draws and exports.
TEST(SolverChoice, SignRuleBeyondTheWindowOnly)
{
    const auto firstAboveRipple = [](std::span<const double> v) {
        double largest = 0;
        for (double c : v)
            largest = std::max(largest, std::abs(c));
        for (double c : v)
            if (std::abs(c) > 1e-6 * largest)
                return c;
        return 0.0;
    };
    const Result large = solved(with(morse(712), SolverChoice::Dense));
    for (int v = 0; v < large.levelCount(); ++v)
        ASSERT_GT(firstAboveRipple(large.vector(v)), 0) << "level " << v;
    const Result window = solved(morse(710));
    int negative = 0;
    for (int v = 0; v < window.levelCount(); ++v)
        negative += firstAboveRipple(window.vector(v)) < 0;
    EXPECT_GT(negative, 0); // untouched: the rotations leave some vectors negative first
}

TEST(SolverChoice, BeyondTheWindowTheBoundLevelsAreListed)
{
    const struct {
        const char* name;
        Problem p;
    } cases[] = {
        {"Morse, iterative", morse(1000)},
        {"Morse, dense", with(morse(1000), SolverChoice::Dense)},
        // The estimate counts 1; the run finds more and asks again.
        {"shallow well, iterative", problem(Morse{1.207, 2.3931, 3000}, 1200, 0.5, 6.0)},
        {"cosine series: below its maximum", problem(CosSeries{{0, 0, 400, 0, 0, 0, 0}}, 800, 0, 2 * kPiFull * 799 / 800, 3.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = solved(c.p);
        const double threshold = boundThreshold(r.V(), std::holds_alternative<CosSeries>(c.p.potential));
        const int bound = r.listed();
        EXPECT_EQ(bound, r.boundCount());
        EXPECT_LT(r.levels()[bound - 1], threshold);
        // The level above the last bound one was computed, and is not bound.
        ASSERT_GT(r.levelCount(), bound);
        EXPECT_GE(r.levels()[bound], threshold);
    }
    // In the window the default stays the lowest third.
    EXPECT_EQ(solved(morse(300)).listed(), 100);
}

TEST(SolverChoice, MemoryIsCheckedBeforeTheRun)
{
    const Problem huge = with(morse(2000000), SolverChoice::Dense);
    const auto plan = runPlan(huge);
    ASSERT_TRUE(std::holds_alternative<RunPlan>(plan));
    EXPECT_EQ(std::get<RunPlan>(plan).bytes, 8 * 2e6 * 2e6); // 32 TB
    test::PumpCounter observer;
    const SolveOutcome out = solve(huge, &observer);
    ASSERT_TRUE(std::holds_alternative<RunError>(out));
    EXPECT_EQ(std::get<RunError>(out), RunError::NotEnoughMemory);
    EXPECT_EQ(observer.stages.size(), 1u); // the potential, nothing after
    EXPECT_FALSE(isInputError(RunError::NotEnoughMemory));
    ASSERT_TRUE(availableMemoryBytes());
    EXPECT_GT(*availableMemoryBytes(), 0);
}

TEST(SolverChoice, IterativeRunStopsWhenAsked)
{
    test::PumpCounter stopper;
    stopper.stopAfter = 3;
    const SolveOutcome out = solve(morse(4000), &stopper);
    ASSERT_TRUE(std::holds_alternative<RunError>(out));
    EXPECT_EQ(std::get<RunError>(out), RunError::Cancelled);
    EXPECT_EQ(stopper.pumps, 3);
}

// The check of a 710-point run re-solves its bound levels at 1,420 points with the iterative
// solver; levels that are not bound on the run's grid need no re-solve.
TEST(SolverChoice, LevelCheckReSolvesOnlyWhatItJudges)
{
    const Result r = solved(morse(710));
    const auto plan = runPlan([&] {
        Problem q = doubledProblem(r.problem());
        q.levels = {LevelRequest::Kind::Count, r.boundCount()};
        return q;
    }());
    ASSERT_TRUE(std::holds_alternative<RunPlan>(plan));
    EXPECT_EQ(std::get<RunPlan>(plan).solver, SolverChoice::Iterative);

    const auto out = checkLevels(r, r.listed());
    ASSERT_TRUE(std::holds_alternative<LevelCheck>(out)) << errorName(std::get<RunError>(out));
    const LevelCheck& check = std::get<LevelCheck>(out);
    ASSERT_EQ(check.rows.size(), 236u);
    int converged = 0;
    for (std::size_t v = 0; v < check.rows.size(); ++v) {
        const bool bound = v < static_cast<std::size_t>(r.boundCount());
        EXPECT_EQ(check.hints.levels[v].kind != LevelClass::NotBound, bound) << v;
        EXPECT_EQ(check.rows[v].verdict == Verdict::Unbound, !bound) << v;
        EXPECT_EQ(check.rows[v].energy2N.has_value(), bound) << v;
        converged += check.rows[v].verdict == Verdict::Converged;
    }
    EXPECT_GE(converged, 10); // the lower levels of a 710-point grid
}

} // namespace
} // namespace quorin
