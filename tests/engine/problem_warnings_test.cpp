// The statements a run makes about its levels against exact or converged answers: the hint and
// the check agree, the check compares on one zero of energy, large grids converge, and the
// warnings name what is wrong with the problem.
#include "engine/problem_warnings.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "engine/level_check.h"
#include "engine/thermo_table.h"
#include "engine/units.h"

namespace quorin {
namespace {

Result solved(const Problem& p)
{
    SolveOutcome out = solve(p);
    EXPECT_TRUE(std::holds_alternative<Result>(out));
    return std::move(std::get<Result>(out));
}

// H2 as a Morse oscillator: Re 0.7416 A, beta 1.9426 1/A, De 38297 cm-1, 0.50391 amu.
Problem hydrogen(double xmin, double xmax, int points, int j = 0)
{
    Problem p{Grid{xmin, xmax, double(points)}, 0.50391, Morse{0.7416, 1.9426, 38297}};
    p.J = j;
    return p;
}

// The Morse levels in the program's constants, from the textbook formula.
double morseLevel(const Morse& m, double mass, int v)
{
    const double de = m.de / kHartree;
    const double beta = m.beta * kBohr;
    const double we = beta * std::sqrt(2 * de / (mass * kAmu));
    const double s = v + 0.5;
    return (we * s - we * we / (4 * de) * s * s) * kHartree;
}

// Eigenvalues of a small symmetric matrix by cyclic Jacobi rotations, ascending.
std::vector<double> jacobiEigenvalues(std::vector<std::vector<double>> a)
{
    const std::size_t n = a.size();
    for (int sweep = 0; sweep < 100; ++sweep) {
        double off = 0;
        for (std::size_t p = 0; p < n; ++p)
            for (std::size_t q = p + 1; q < n; ++q)
                off += a[p][q] * a[p][q];
        if (off < 1e-26)
            break;
        for (std::size_t p = 0; p < n; ++p)
            for (std::size_t q = p + 1; q < n; ++q) {
                if (a[p][q] == 0)
                    continue;
                const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
                const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1), s = t * c;
                for (std::size_t k = 0; k < n; ++k) {
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (std::size_t k = 0; k < n; ++k) {
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
            }
    }
    std::vector<double> e(n);
    for (std::size_t i = 0; i < n; ++i)
        e[i] = a[i][i];
    std::sort(e.begin(), e.end());
    return e;
}

// The cases, each with the hint, the check's verdicts or the warning it must give.
TEST(HonestVerdicts, TheHintAndTheCheckAgree)
{
    const struct Case {
        const char* name;
        Problem problem;
        int listed;
        int firstConfined, lastConfined;  // the hint calls v in this range confined (-1: none asked)
        int firstNotConfined;             // and this level not confined (-1: none asked)
    } cases[] = {
        // v = 0 is 0.99 cm-1 below its converged value: the range check sees it, and the hint
        // may not call it confined.
        {"H2 on 0.45 to 1.3 A", hydrogen(0.45, 1.3, 200), 5, -1, -1, 0},
        // The wall at 0.1 A lies 200,000 cm-1 up: v = 7..15 do not feel it; v = 16 reaches 6 A.
        {"H2 on 0.1 to 6.0 A", hydrogen(0.1, 6.0, 200), 17, 0, 15, 16},
        // The harmonic oscillator: the levels far below V at the ends confined (the top ones,
        // near 30,000 cm-1 = V(1.5 A), are left to the check).
        {"harmonic double well", Problem{Grid{-1.5, 1.5, 300}, 10, DoubleWell{{13340, 0, 0, 0, 0, 0}}}, 100, 0, 79, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = solved(c.problem);
        const auto out = checkLevels(r, c.listed);
        ASSERT_TRUE(std::holds_alternative<LevelCheck>(out));
        const LevelCheck& check = std::get<LevelCheck>(out);
        for (int v = 0; v < c.listed; ++v) {
            SCOPED_TRACE(v);
            const LevelHint& hint = check.hints.levels[static_cast<std::size_t>(v)];
            const LevelCheckRow& row = check.rows[static_cast<std::size_t>(v)];
            // The rule itself: confined means the range check moves it by less than the
            // tolerance, and feeling an end means it moves it by the tolerance or more.
            if (hint.kind == LevelClass::Confined) {
                EXPECT_LT(std::fabs(*row.dRange()), kCheckTolerance);
            }
            if (hint.kind == LevelClass::TouchesEdge && hint.feelsEnd) {
                EXPECT_GE(std::fabs(*row.dRange()), kCheckTolerance);
            }
            if (v >= c.firstConfined && v <= c.lastConfined) {
                EXPECT_EQ(hint.kind, LevelClass::Confined);
            }
            if (v == c.firstNotConfined) {
                EXPECT_NE(hint.kind, LevelClass::Confined);
                EXPECT_EQ(row.verdict, Verdict::NotConverged);
                EXPECT_TRUE(row.rangeChanged);
            }
        }
    }
}

// The double well is shifted to its lowest grid value, which moves when the grid doubles
// (0.336 cm-1 at 300 points, 0.084 at 600): on one zero no level reads as not converged in
// points, and every verdict agrees with the exact (v + 1/2) w: converged exactly where the level
// is within the tolerance of it (up to v = 85; the top levels reach V at the ends).
TEST(HonestVerdicts, HarmonicDoubleWellIsConvergedOnOneZero)
{
    const Problem p{Grid{-1.5, 1.5, 300}, 10, DoubleWell{{13340, 0, 0, 0, 0, 0}}};
    const Result r = solved(p);
    const LevelCheck check = std::get<LevelCheck>(checkLevels(r, 100));
    const double w = std::sqrt(2 * 13340 / kHartree * kBohr * kBohr / (10 * kAmu)) * kHartree;
    EXPECT_NEAR(check.zero, 13340 * std::pow(1.5 / 299, 2), 1e-9);
    for (int v = 0; v < 100; ++v) {
        SCOPED_TRACE(v);
        const LevelCheckRow& row = check.rows[static_cast<std::size_t>(v)];
        const double error = row.energy + check.zero - w * (v + 0.5);
        EXPECT_NEAR(*row.error(), error, 1e-9);
        EXPECT_EQ(row.verdict == Verdict::Converged, std::fabs(error) < kCheckTolerance) << error;
        // The ten-digit pi shifts every level of this grid alike, by 1.4e-5 cm-1.
        if (v < 70) {
            EXPECT_NEAR(error, 0, 1e-4);
            EXPECT_NEAR(*row.dGrid(), 0, 1e-4);
        }
    }
    const LevelVerdicts verdicts = levelVerdicts(check);
    EXPECT_EQ(verdicts.levels[0].verdict, Verdict::Converged);
    EXPECT_TRUE(verdicts.levels[99].byRange);
}

// With the ten-digit pi the periodic grid's constant mode keeps a kinetic energy that grows as
// N^2, and the lowest level moved away from the formula as the grid grew (7.4e-3 cm-1 at 3,000
// points); the full pi above the window's grids converges.
TEST(HonestVerdicts, MorseConvergesOnLargeGrids)
{
    const Problem p = hydrogen(0.1, 6.0, 3000);
    const auto levels = solveLevels(p);
    ASSERT_TRUE(std::holds_alternative<std::vector<double>>(levels));
    const Morse& m = std::get<Morse>(p.potential);
    for (int v = 0; v < 3; ++v)
        EXPECT_NEAR(std::get<std::vector<double>>(levels)[static_cast<std::size_t>(v)], morseLevel(m, p.mass, v), 1e-6) << v;
}

// A cosine series with no range runs on one period; its levels are the Mathieu-type levels of
// the rotor, computed here in a plane-wave basis e^{imx}: <m|H|m> = B m^2 + V0 + Sum Vk/2,
// <m|H|m +- k> = -Vk/4.
TEST(HonestVerdicts, RotorOnOnePeriodMatchesThePlaneWaveLevels)
{
    const double mass = 3.2, v3 = 1000;
    const Result r = solved(Problem{onePeriodGrid(60), mass, CosSeries{{0, 0, v3, 0, 0, 0, 0}}});
    EXPECT_TRUE(problemWarnings(r, 20).empty());

    const double b = rotorConstant(mass);
    const int top = 40;
    std::vector<std::vector<double>> h(2 * top + 1, std::vector<double>(2 * top + 1, 0));
    for (int i = 0; i <= 2 * top; ++i) {
        const double m = i - top;
        h[i][i] = b * m * m + v3 / 2;
        if (i + 3 <= 2 * top)
            h[i][i + 3] = h[i + 3][i] = -v3 / 4;
    }
    const std::vector<double> exact = jacobiEigenvalues(h);
    for (int v = 0; v < 20; ++v)
        EXPECT_NEAR(r.levels()[static_cast<std::size_t>(v)], exact[static_cast<std::size_t>(v)], 1e-4) << v;

    // The range 0..2 pi instead repeats after 2 pi N / (N - 1): warned, with the right xmax.
    const Result wrong = solved(Problem{Grid{0, kTwoPi, 60}, mass, CosSeries{{0, 0, v3, 0, 0, 0, 0}}});
    const auto warnings = problemWarnings(wrong, 20);
    ASSERT_EQ(warnings.size(), 1u);
    const auto* period = std::get_if<NotWholePeriodWarning>(&warnings[0]);
    ASSERT_TRUE(period);
    EXPECT_NEAR(period->onePeriodXmax, 2 * std::numbers::pi * 59 / 60, 1e-8);
}

// A rotating molecule: no closed form, and the wider range stops above x = 0 instead of
// failing the check.
TEST(HonestVerdicts, RotatingMoleculeHasNoExactLevelsAndAClippedRange)
{
    for (const int j : {1, 10}) {
        SCOPED_TRACE(j);
        const Result r = solved(hydrogen(0.5, 3.0, 100, j));
        const auto out = checkLevels(r, 5);
        ASSERT_TRUE(std::holds_alternative<LevelCheck>(out));
        const LevelCheck& check = std::get<LevelCheck>(out);
        EXPECT_TRUE(check.clipped);
        ASSERT_TRUE(check.widened);
        EXPECT_GT(check.widened->grid.xmin, 0);
        EXPECT_LT(check.widened->grid.xmin, 2.5 / 99); // its smallest positive point
        EXPECT_EQ(static_cast<int>(check.widened->grid.points) % 2, 0);
        for (const LevelCheckRow& row : check.rows)
            EXPECT_FALSE(row.exact);
    }
}

// Data from 0.8 to 2.78 A on a grid from 0.5 to 4 A: the spline extrapolates at both sides.
TEST(HonestVerdicts, ExtrapolatedPointListWarns)
{
    PointCurve curve;
    const Morse m{1.207, 2.3931, 51707};
    for (int i = 0; i <= 99; ++i) {
        const double x = 0.8 + 0.02 * i;
        const double t = 1 - std::exp(-m.beta * (x - m.re));
        curve.x.push_back(x);
        curve.V.push_back(m.de * t * t);
    }
    const Result r = solved(Problem{Grid{0.5, 4.0, 100}, 1.00787, curve});
    const auto warnings = problemWarnings(r, 33);
    const auto beyond = std::find_if(warnings.begin(), warnings.end(),
                                     [](const ProblemWarning& w) { return std::holds_alternative<BeyondDataWarning>(w); });
    ASSERT_NE(beyond, warnings.end());
    const auto& w = std::get<BeyondDataWarning>(*beyond);
    EXPECT_NEAR(w.below, 0.3, 1e-12);
    EXPECT_NEAR(w.above, 1.22, 1e-12);
    EXPECT_EQ(w.dataMax, curve.x.back());

    // Within the data nothing is said; the start-up range with Re below it has its minimum at
    // an end.
    EXPECT_TRUE(problemWarnings(solved(Problem{Grid{curve.x.front(), curve.x.back(), 100}, 1.00787, curve}), 10).empty());
    const auto edge = problemWarnings(solved(hydrogen(0.9, 1.8, 20)), 6);
    ASSERT_EQ(edge.size(), 2u);
    EXPECT_EQ(std::get<UnboundLevelsWarning>(edge[0]).count, 6);
    EXPECT_EQ(std::get<MinimumAtEndWarning>(edge[1]).x, 0.9);
}

// The harmonic reference of the thermo table: the curvature at the lowest minimum, not E(1) -
// E(0), which in a hindered rotor or a double well is a tunnelling splitting.
TEST(HonestVerdicts, HarmonicFrequencyFromTheCurvature)
{
    auto w = [](double curvature, double mass) { // cm-1 / A^2 -> cm-1
        return std::sqrt(curvature / kHartree * kBohr * kBohr / (mass * kAmu)) * kHartree;
    };
    const double b = rotorConstant(3.2);
    const struct Case {
        const char* name;
        Problem problem;
        std::optional<double> frequency;
    } cases[] = {
        {"Morse", hydrogen(0.3, 3.0, 150), w(2 * 38297 * 1.9426 * 1.9426, 0.50391)},
        {"double well with a barrier", Problem{Grid{-1.5, 1.5, 100}, 2.0, DoubleWell{{-3000, 2000, 0, 0, 0, 0}}},
         w(4 * 3000, 2.0)},
        {"threefold rotor", Problem{onePeriodGrid(60), 3.2, CosSeries{{0, 0, 1000, 0, 0, 0, 0}}}, 3 * std::sqrt(b * 1000)},
        {"Re below the grid", hydrogen(0.9, 1.8, 20), std::nullopt},
        {"square well", Problem{Grid{0, 2, 40}, 1.0, SquareWell{0.5, 1.5}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = harmonicFrequency(c.problem);
        ASSERT_EQ(got.has_value(), c.frequency.has_value());
        if (got) {
            EXPECT_NEAR(*got, *c.frequency, 1e-6 * *c.frequency);
        }
    }

    // V3 = 1000 cm-1: E(1) - E(0) is a splitting of 1e-5 cm-1; the table's oscillator is the
    // torsion of 218 cm-1, so its Q at 300 K is about 1.6, not 1e6.
    const Result rotor = solved(cases[2].problem);
    const ThermoModels models = thermoModels(rotor.problem(), rotor.levels());
    EXPECT_LT(models.spacing, 1e-3);
    const std::vector<double> t{300};
    const auto table = thermoTable(rotor.levels().first(30), models, t, 3);
    ASSERT_TRUE(std::holds_alternative<std::vector<ThermoRow>>(table));
    const ThermoRow& row = std::get<std::vector<ThermoRow>>(table)[0];
    ASSERT_TRUE(row.harmonic);
    EXPECT_NEAR(row.harmonic->Q, 1 / (1 - std::exp(-*cases[2].frequency / kTWavenumbers(300))), 1e-6);
}

} // namespace
} // namespace quorin
