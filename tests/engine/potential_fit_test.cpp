#include "engine/potential_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/formula.h"
#include "engine/solve.h"

namespace quorin {
namespace {

// H-35Cl-like Morse curve on a grid that holds the lowest levels well inside it.
constexpr Morse kTrue{1.2746, 1.8677, 42357};

Problem problem(const Potential& potential, int J = 0)
{
    Problem p;
    p.mass = 0.979593;
    p.grid = {0.7, 3.2, 160};
    p.potential = potential;
    p.J = J;
    return p;
}

// E(v, J) of a plain run of the problem, on the potential's own scale.
double level(const Problem& p, int v)
{
    SolveOutcome out = solve(p);
    const Result& r = std::get<Result>(out);
    return r.levels()[static_cast<std::size_t>(v)];
}

// Uniform deviates of a small linear congruential generator, made normal by Box-Muller: the
// same noise on every platform.
struct Noise {
    std::uint64_t state = 12345;
    double uniform()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (static_cast<double>(state >> 11) + 0.5) / 9007199254740992.0;
    }
    double normal() { return std::sqrt(-2 * std::log(uniform())) * std::cos(2 * 3.141592653589793 * uniform()); }
};

std::vector<Observation> someLevelsAndLines()
{
    std::vector<Observation> data;
    data.push_back({{0, 0}, std::nullopt, 0, 0.01, 1});
    data.push_back({{4, 0}, std::nullopt, 0, 0.01, 2});
    data.push_back({{2, 7}, std::nullopt, 0, 0.01, 3});
    data.push_back({{1, 5}, LevelLabel{0, 6}, 0, 0.01, 4}); // a P line of the fundamental
    data.push_back({{3, 10}, LevelLabel{1, 9}, 0, 0.01, 5});
    return data;
}

// <psi| dV/dp |psi> against finite differences of whole solves at p +- h.
TEST(PotentialFit, HellmannFeynmanDerivativesMatchDifferencesOfSolves)
{
    const Formula start = morseFormula(kTrue);
    const std::vector<Observation> data = someLevelsAndLines();
    const std::vector<std::string> names = {"Re", "beta", "De"};
    const auto rows = levelDerivatives(problem(start), data, names);
    ASSERT_TRUE((std::holds_alternative<std::vector<std::vector<double>>>(rows)));
    const auto& d = std::get<std::vector<std::vector<double>>>(rows);
    for (std::size_t j = 0; j < names.size(); ++j) {
        const double h = 1e-5 * start.params[j].second;
        Formula up = start, down = start;
        up.params[j].second += h;
        down.params[j].second -= h;
        for (std::size_t i = 0; i < data.size(); ++i) {
            SCOPED_TRACE(names[j] + " datum " + std::to_string(i));
            const Observation& o = data[i];
            auto value = [&](const Formula& f) {
                double e = level(problem(f, o.upper.J), o.upper.v);
                if (o.lower)
                    e -= level(problem(f, o.lower->J), o.lower->v);
                return e;
            };
            const double difference = (value(up) - value(down)) / (2 * h);
            EXPECT_NEAR(d[i][j], difference, 1e-5 * std::abs(difference) + 1e-4);
        }
    }
}

// Levels v = 0..7 at J = 0, 5, 10, 15 of the Morse curve, as a plain run gives them, with
// Gaussian noise of 0.05 cm-1: the fit from a start well away recovers the curve within 2 sigma
// and its standard error is near 1.
TEST(PotentialFit, RecoversTheParametersFromNoisyLevels)
{
    Noise noise;
    std::vector<Observation> data;
    const double sigma = 0.05;
    for (int J : {0, 5, 10, 15}) {
        SolveOutcome out = solve(problem(kTrue, J));
        const Result& r = std::get<Result>(out);
        for (int v = 0; v <= 7; ++v)
            data.push_back({{v, J}, std::nullopt, r.levels()[static_cast<std::size_t>(v)] + sigma * noise.normal(),
                            sigma, static_cast<int>(data.size()) + 1});
    }
    const Formula start = morseFormula({1.29, 1.80, 40000});
    const PotentialFitOutcome out = fitPotential(problem(start), data, {"Re", "beta", "De"});
    ASSERT_TRUE(std::holds_alternative<PotentialFit>(out));
    const PotentialFit& fit = std::get<PotentialFit>(out);
    EXPECT_TRUE(fit.converged);
    ASSERT_EQ(fit.parameters.size(), 3u);
    const double truth[] = {kTrue.re, kTrue.beta, kTrue.de};
    for (std::size_t j = 0; j < 3; ++j) {
        SCOPED_TRACE(fit.parameters[j].name);
        EXPECT_TRUE(fit.parameters[j].free);
        EXPECT_GT(fit.parameters[j].uncertainty, 0);
        EXPECT_LT(std::abs(fit.parameters[j].value - truth[j]), 2 * fit.parameters[j].uncertainty);
    }
    ASSERT_TRUE(fit.standardError);
    EXPECT_GT(*fit.standardError, 0.7);
    EXPECT_LT(*fit.standardError, 1.3);
    // The correlation matrix: ones on the diagonal, symmetric, entries within [-1, 1].
    ASSERT_EQ(fit.correlation.size(), 9u);
    for (std::size_t a = 0; a < 3; ++a)
        for (std::size_t b = 0; b < 3; ++b) {
            EXPECT_NEAR(fit.correlation[a * 3 + b], fit.correlation[b * 3 + a], 1e-12);
            EXPECT_LE(std::abs(fit.correlation[a * 3 + b]), 1 + 1e-12);
        }
    EXPECT_NEAR(fit.correlation[0], 1, 1e-12);
    for (const FitResidual& r : fit.residuals)
        EXPECT_NEAR(r.normalized, r.residual / sigma, 1e-9);
}

TEST(PotentialFit, RefusalsSayWhat)
{
    const Problem p = problem(morseFormula(kTrue));
    const std::vector<Observation> one = {{{0, 0}, std::nullopt, 1500, 0.1, 7}};
    struct Case {
        const char* name;
        Problem problem;
        std::vector<Observation> data;
        std::vector<std::string> free;
        PotentialFitError::Kind kind;
    };
    Problem square = p;
    square.potential = SquareWell{1, 2};
    const Case cases[] = {
        {"square well", square, one, {"Re"}, PotentialFitError::Kind::NotFittable},
        {"no data", p, {}, {"Re"}, PotentialFitError::Kind::NoData},
        {"no free", p, one, {}, PotentialFitError::Kind::NoFree},
        {"unknown", p, one, {"re"}, PotentialFitError::Kind::UnknownFree},
        {"too few", p, one, {"Re", "De"}, PotentialFitError::Kind::TooFewData},
        {"uncertainty", p, {{{0, 0}, std::nullopt, 1500, 0, 7}}, {"Re"}, PotentialFitError::Kind::Uncertainty},
        {"not bound", p, {{{150, 0}, std::nullopt, 1500, 1, 7}}, {"Re"}, PotentialFitError::Kind::NotBound},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const PotentialFitOutcome out = fitPotential(k.problem, k.data, k.free);
        ASSERT_TRUE(std::holds_alternative<PotentialFitError>(out));
        EXPECT_EQ(std::get<PotentialFitError>(out).kind, k.kind);
    }
}

// The built-in EMO and MLR forms have their minimum De below the asymptote at re.
TEST(PotentialFit, BuiltInFormsHaveTheirWellAtRe)
{
    for (const Formula& f : {emoFormula(3, 2, 40000, 1.3, {1.8, 0.1, 0.05}),
                             mlrFormula(5, 3, 2, 40000, 1.3, 2e5, {1.8, 0.1, 0.05})}) {
        SCOPED_TRACE(f.expr);
        const FormulaEvaluator V(f);
        ASSERT_FALSE(V.error());
        EXPECT_NEAR(V(1.3), 0, 1e-9);
        EXPECT_GT(V(1.25), 0);
        EXPECT_GT(V(1.35), 0);
        EXPECT_NEAR(V(200.0), 40000, 1);
    }
}

} // namespace
} // namespace quorin

namespace quorin {
namespace {

// Sequential rounding leaves each free parameter with fewer digits and the standard error
// within a few per cent of the unrounded fit's.
TEST(PotentialFit, SequentialRoundingKeepsTheStandardError)
{
    Noise noise;
    std::vector<Observation> data;
    for (int J : {0, 8}) {
        SolveOutcome out = solve(problem(kTrue, J));
        const Result& r = std::get<Result>(out);
        for (int v = 0; v <= 6; ++v)
            data.push_back({{v, J}, std::nullopt, r.levels()[static_cast<std::size_t>(v)] + 0.05 * noise.normal(), 0.05,
                            static_cast<int>(data.size()) + 1});
    }
    const Problem start = problem(morseFormula({1.28, 1.85, 42000}));
    const PotentialFitOutcome out = fitPotential(start, data, {"Re", "beta", "De"});
    ASSERT_TRUE(std::holds_alternative<PotentialFit>(out));
    const PotentialFit& fit = std::get<PotentialFit>(out);
    const PotentialFitOutcome roundedOut = roundSequentially(start, data, fit);
    ASSERT_TRUE(std::holds_alternative<PotentialFit>(roundedOut));
    const PotentialFit& rounded = std::get<PotentialFit>(roundedOut);
    for (std::size_t j = 0; j < 3; ++j) {
        SCOPED_TRACE(rounded.parameters[j].name);
        const double value = rounded.parameters[j].value;
        EXPECT_NE(value, fit.parameters[j].value);
        EXPECT_LT(std::abs(value - fit.parameters[j].value), fit.parameters[j].uncertainty);
        // Fewer significant digits: at most 12 survive in the shortest text of the value.
        char text[40];
        std::snprintf(text, sizeof text, "%.12g", value);
        EXPECT_EQ(std::strtod(text, nullptr), value);
        EXPECT_EQ(rounded.parameters[j].uncertainty, fit.parameters[j].uncertainty);
    }
    ASSERT_TRUE(rounded.standardError);
    EXPECT_NEAR(*rounded.standardError, *fit.standardError, 0.02 * *fit.standardError);
}

} // namespace
} // namespace quorin
