// The choice of eigensolver in solve(): auto's rule at the window's edge, the two solvers on
// the same grid (levels, vectors after the sign rule, expectation values), the bound levels
// listed beyond the window, the memory refusal and the stop.
#include "engine/solve.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include "engine/iterative_solver.h"
#include "engine/level_check.h"
#include "engine/problem_warnings.h"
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

TEST(SolverChoice, MemoryIsCheckedBeforeTheGridIsFilled)
{
    // The dense solver's working set: the matrix and the packed reflections of its
    // eigenvectors, 8 N^2 + 4 N^2 bytes at least.
    const Problem huge = with(morse(2000000), SolverChoice::Dense);
    const auto plan = runPlan(huge);
    ASSERT_TRUE(std::holds_alternative<RunPlan>(plan));
    EXPECT_GE(std::get<RunPlan>(plan).bytes, 12 * 2e6 * 2e6); // 48 TB
    EXPECT_LT(std::get<RunPlan>(plan).bytes, 12.01 * 2e6 * 2e6);
    ASSERT_TRUE(availableMemoryBytes());
    EXPECT_GT(*availableMemoryBytes(), 0);
    EXPECT_FALSE(isInputError(RunError::NotEnoughMemory));

    // Refused before the potential is on the grid: the grid's own arrays (0.7 GB at 30 million
    // points) are never allocated. The iterative plan of the bound levels is known from a
    // sample of the potential.
    for (const Problem& p : {huge, morse(30000000), with(morse(30000000), SolverChoice::Iterative, {LevelRequest::Kind::Count, 20})}) {
        SCOPED_TRACE(std::to_string(p.grid.points) + " points");
        const auto need = runPlan(p);
        ASSERT_TRUE(std::holds_alternative<RunPlan>(need));
        if (std::get<RunPlan>(need).bytes <= *availableMemoryBytes())
            continue; // a machine with room for it
        test::PumpCounter observer;
        const SolveOutcome out = solve(p, &observer);
        ASSERT_TRUE(std::holds_alternative<RunError>(out));
        EXPECT_EQ(std::get<RunError>(out), RunError::NotEnoughMemory);
        EXPECT_TRUE(observer.stages.empty());
    }
}

// An iterative run that does not converge (here: allowed no block iteration on its grid) is
// done again by the dense solver on the same grid, bit for bit its levels, and says so.
TEST(SolverChoice, IterativeRunThatDoesNotConvergeFallsBackToDense)
{
    const Problem p = with(morse(1000), SolverChoice::Iterative, {LevelRequest::Kind::Count, 10});
    Workspace w;
    SolveOutcome out = solve(p, w, nullptr, kEngineMaxPoints, 0);
    ASSERT_TRUE(std::holds_alternative<Result>(out)) << errorName(std::get<RunError>(out));
    const Result& fell = std::get<Result>(out);
    EXPECT_EQ(fell.solver(), SolverChoice::Dense);
    EXPECT_TRUE(fell.fellBack());
    const Result dense = solved(with(p, SolverChoice::Dense, p.levels));
    ASSERT_EQ(fell.levelCount(), dense.levelCount());
    for (int v = 0; v < dense.levelCount(); ++v)
        EXPECT_EQ(fell.levels()[v], dense.levels()[v]) << "v = " << v;
    const std::vector<ProblemWarning> warnings = problemWarnings(fell, 10);
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(),
                            [](const ProblemWarning& w) { return std::holds_alternative<SolverFallbackWarning>(w); }));
    EXPECT_FALSE(dense.fellBack());
    EXPECT_FALSE(solved(p).fellBack()); // with its iterations it converges
}

// Lennard-Jones walls of argon-like parameters rise to 1e24 cm-1 at x = 0.05 A. The levels on
// the same grid come from the grid Hamiltonian written out element by element and solved by
// Eigen on the points where V is below 1e12 cm-1: beyond those, a vector is below e^-1000 and
// V changes no level by 1e-9 cm-1.
TEST(SolverChoice, SteepWallsGiveTheLevelsOfTheirGrid)
{
    const Formula lj{"4*eps*((s/x)^12-(s/x)^6)", {{"eps", 99.5}, {"s", 3.4}}};
    const double mass = 19.98;
    const struct {
        double xmin;
        int points;
    } cases[] = {{0.05, 800}, {0.05, 1200}, {0.3, 900}};
    for (const auto& c : cases) {
        SCOPED_TRACE("xmin " + std::to_string(c.xmin) + ", " + std::to_string(c.points) + " points");
        const Problem p = with(problem(lj, c.points, c.xmin, 12, mass), SolverChoice::Auto, {LevelRequest::Kind::Count, 5});
        const Result r = solved(p);
        EXPECT_EQ(r.solver(), SolverChoice::Iterative);
        const int n = r.points();
        const double dx = (r.x()[n - 1] - r.x()[0]) / (n - 1);
        const double t0 = kPiFull * kPiFull / (kAmu * mass * std::pow(n * dx / kBohr, 2));
        std::vector<int> kept;
        for (int i = 0; i < n; ++i)
            if (r.V()[i] < 1e12)
                kept.push_back(i);
        const auto m = static_cast<Eigen::Index>(kept.size());
        Eigen::MatrixXd H(m, m);
        for (Eigen::Index a = 0; a < m; ++a)
            for (Eigen::Index b = 0; b < m; ++b) {
                const int k = kept[a] - kept[b];
                H(a, b) = k == 0 ? t0 * (double(n) * n + 2) / 6 + r.V()[kept[a]] / kHartree
                                 : (k % 2 ? -t0 : t0) / std::pow(std::sin(kPiFull * k / n), 2);
            }
        const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> es(H, Eigen::EigenvaluesOnly);
        for (int v = 0; v < 5; ++v)
            EXPECT_NEAR(r.levels()[v], es.eigenvalues()(v) * kHartree, 1e-7) << "v = " << v;
        // Converged in x as well: the levels of the reference, from 0.1 A at 800 to
        // 4,000 points.
        EXPECT_NEAR(r.levels()[0], -85.70, 0.005);
        EXPECT_NEAR(r.levels()[2], -42.89, 0.005);
    }
}

// Where both solvers fail on a wall, the wall is named with a range that the dense solver
// then solves.
TEST(SolverChoice, AWallTheGridCannotResolveNamesARangeThatWorks)
{
    const Formula lj{"4*eps*((s/x)^12-(s/x)^6)", {{"eps", 99.5}, {"s", 3.4}}};
    const Problem p = with(problem(lj, 800, 0.05, 12, 19.98), SolverChoice::Dense);
    const SolveOutcome out = solve(p);
    ASSERT_TRUE(std::holds_alternative<RunError>(out));
    const std::optional<SteepWall> wall = steepWall(p);
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall->x, 0.05);
    EXPECT_TRUE(wall->lowEnd && wall->atEnd);
    ASSERT_TRUE(wall->edge);
    EXPECT_GT(*wall->edge, 0.05);
    EXPECT_LT(*wall->edge, 3.4);
    const Result moved = solved(with(problem(lj, 800, *wall->edge, 12, 19.98), SolverChoice::Dense));
    EXPECT_NEAR(moved.levels()[0], -85.70, 0.005);
    EXPECT_FALSE(steepWall(moved.problem()));
    // A wall of finite but enormous values (1e300 cm-1) is one too, whichever solver fails on it.
    const Problem huge = with(problem(Formula{"min(1e300, 1000*(x-1)^2 + exp(2000*(0.6-x)))", {}}, 600, 0.2, 1.5, 1.0),
                              SolverChoice::Dense);
    ASSERT_TRUE(steepWall(huge));
    EXPECT_EQ(steepWall(huge)->V, 1e300);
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
