#include "engine/rotation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/units.h"

namespace quorin {
namespace {

// H-35Cl as a Morse oscillator: Re 1.2746 A, beta 1.8677 1/A, De 42357 cm-1, mu 0.979593 amu,
// on a grid that holds the lowest levels well inside it.
Problem hcl(int J = 0, double points = 256)
{
    Problem p;
    p.mass = 0.979593;
    p.potential = Morse{1.2746, 1.8677, 42357};
    p.grid = {0.8, 3.0, points};
    p.J = J;
    return p;
}

Result solved(const Problem& p)
{
    SolveOutcome out = solve(p);
    if (!std::holds_alternative<Result>(out))
        throw std::runtime_error(std::string(errorName(std::get<RunError>(out))));
    return std::move(std::get<Result>(out));
}

RotationalConstants constantsOf(const Result& r, int count)
{
    auto c = rotationalConstants(r, count);
    if (!std::holds_alternative<RotationalConstants>(c))
        throw std::runtime_error("refused");
    return std::get<RotationalConstants>(c);
}

// hbar^2 / (2 amu A^2) by hand from the program's constants: 219474.63 0.529177^2 /
// (2 1822.888506) = 16.85761546674985 cm-1.
TEST(Rotation, RotationalFunctionInProgramUnits)
{
    EXPECT_NEAR(rotationalFunction(1.0, 1.0), 16.85761546674985, 1e-12);
    EXPECT_NEAR(rotationalFunction(2.0, 0.5), 16.85761546674985 / 2, 1e-12);
}

// B_v against the Pekeris formulas and D_0 against Kratzer's, in the program's constants:
// we = beta sqrt(2 De / mu), wexe = we^2 / (4 De), Be = hbar^2 / (2 mu Re^2),
// alpha_e = 6 sqrt(wexe Be^3) / we - 6 Be^2 / we, D = 4 Be^3 / we^2.
// Pekeris stops at first order in (v + 1/2); the next term, gamma_e (v + 1/2)^2, is of order
// alpha_e^2 / Be (0.008 cm-1 here), which bounds each comparison. Kratzer's D is the
// v-independent part of D_v = De + beta_e (v + 1/2); for this Morse beta_e / 2 is 0.2 % of it.
TEST(Rotation, MorseAgainstPekerisAndKratzer)
{
    const Problem p = hcl();
    const Morse& m = std::get<Morse>(p.potential);
    const double mu = p.mass * kAmu, de = m.de / kHartree, beta = m.beta * kBohr, re = m.re / kBohr;
    const double we = beta * std::sqrt(2 * de / mu) * kHartree;
    const double wexe = we * we / (4 * m.de);
    const double Be = kHartree / (2 * mu * re * re);
    const double alpha = 6 * std::sqrt(wexe * Be * Be * Be) / we - 6 * Be * Be / we;
    const double kratzer = 4 * Be * Be * Be / (we * we);
    const double order2 = alpha * alpha / Be;

    const Result r = solved(p);
    const RotationalConstants c = constantsOf(r, 12);
    ASSERT_EQ(c.levels.size(), 12u);
    for (int v = 0; v < 3; ++v) {
        SCOPED_TRACE(v);
        const RotationalLevel& l = c.levels[static_cast<std::size_t>(v)];
        const double s = v + 0.5;
        EXPECT_NEAR(l.B, Be - alpha * s, order2 * s * s);
        EXPECT_DOUBLE_EQ(l.BMHz, l.B * 29979.2458);
        EXPECT_TRUE(l.confined);
    }
    ASSERT_TRUE(c.levels[0].D.has_value());
    EXPECT_GT(*c.levels[0].D, 0);
    EXPECT_NEAR(*c.levels[0].D, kratzer, 0.005 * kratzer);

    // The default range, the lowest levels one line describes, gives Be within 1e-4 cm-1 of the
    // rigid value and alpha_e within 0.1 % of Pekeris'. Every confined level (here 12), as the
    // fit took before, pulls Be down by 4e-4 cm-1 and alpha_e by 0.1 %.
    ASSERT_TRUE(c.fit.has_value());
    EXPECT_FALSE(c.fit->chosen);
    EXPECT_EQ(c.fit->range.first, 0);
    EXPECT_GE(c.fit->levels, 3);
    EXPECT_NEAR(c.fit->Be, Be, 1e-4);
    EXPECT_NEAR(c.fit->alphaE, alpha, 1e-3 * alpha);
    ASSERT_TRUE(c.fit->gammaE.has_value());
    EXPECT_LT(std::fabs(*c.fit->gammaE), order2);
    const std::optional<RotationalFit> all = fitRotational(c.levels, LevelRange{0, 11});
    ASSERT_TRUE(all.has_value());
    EXPECT_TRUE(all->chosen);
    EXPECT_GT(std::fabs(all->Be - Be), std::fabs(c.fit->Be - Be));
}

// The default range on B_v made by hand: a straight line is taken whole; a curvature stops it
// where a level lies 1 % of alpha_e off the line through v = 0..k; a level that is not confined
// ends it; without two confined levels from v = 0 there is none. A chosen range must be two or
// more of the levels.
TEST(Rotation, DefaultFitRangeTakesWhatOneLineDescribes)
{
    const auto levels = [](double gamma, int notConfined) {
        std::vector<RotationalLevel> out(10);
        for (int v = 0; v < 10; ++v) {
            const double s = v + 0.5;
            out[static_cast<std::size_t>(v)].B = 10 - 0.3 * s + gamma * s * s;
            out[static_cast<std::size_t>(v)].confined = v < notConfined;
        }
        return out;
    };
    // The least-squares line through v = 0..k of gamma s^2 misses its end points by
    // gamma k (k - 1) / 6 (by hand; for k = 2 the middle one, by 2 gamma / 3): with gamma = 1e-3
    // and a slope near 0.3 (tolerance 2.95e-3) k = 4 leaves 2e-3 and k = 5 3.3e-3, over.
    const struct {
        const char* name;
        double gamma;
        int notConfined;
        std::optional<int> last;
    } cases[] = {
        {"a line", 0, 10, 9},
        {"a curve", 1e-3, 10, 4},
        {"v = 3 not confined", 0, 3, 2},
        {"v = 1 not confined", 0, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto range = defaultFitRange(levels(c.gamma, c.notConfined));
        ASSERT_EQ(range.has_value(), c.last.has_value());
        if (range) {
            EXPECT_EQ(range->first, 0);
            EXPECT_EQ(range->last, *c.last);
        }
    }
    // On the line every range gives its Be and alpha_e back.
    const auto fit = fitRotational(levels(0, 10), LevelRange{3, 7});
    ASSERT_TRUE(fit.has_value());
    EXPECT_NEAR(fit->Be, 10, 1e-12);
    EXPECT_NEAR(fit->alphaE, 0.3, 1e-12);
    EXPECT_NEAR(*fit->gammaE, 0, 1e-12);
    EXPECT_FALSE(fitRotational(levels(0, 10), LevelRange{8, 10}).has_value());
    EXPECT_FALSE(fitRotational(levels(0, 10), LevelRange{4, 4}).has_value());
    const Result r = solved(hcl(0, 40));
    EXPECT_EQ(std::get<RotationRefusal>(rotationalConstants(r, 6, LevelRange{2, 6})), RotationRefusal::FitRange);
}

// The rotating molecule's levels E(v, J), solved with the centrifugal term on the grid, follow
// E(v, 0) + B_v J(J+1) - D_v [J(J+1)]^2 up to the next order, H_v [J(J+1)]^3 (about 1e-8 cm-1
// for this molecule, so 3e-6 cm-1 at J = 2, while the D_v term is 0.017 cm-1 there).
TEST(Rotation, RotatingLevelsFollowBvAndDv)
{
    const Result r0 = solved(hcl());
    const RotationalConstants c = constantsOf(r0, 3);
    for (int J : {1, 2}) {
        const Result rj = solved(hcl(J));
        const double jj = J * (J + 1.0);
        for (int v = 0; v < 3; ++v) {
            SCOPED_TRACE("J " + std::to_string(J) + ", v " + std::to_string(v));
            const RotationalLevel& l = c.levels[static_cast<std::size_t>(v)];
            const double shift = rj.levels()[static_cast<std::size_t>(v)] - r0.levels()[static_cast<std::size_t>(v)];
            EXPECT_NEAR(shift, l.B * jj - *l.D * jj * jj, 1e-5);
        }
    }
}

// J = 1 adds 2 B(x) to the potential at each grid point, nothing else.
TEST(Rotation, CentrifugalTermOnTheGrid)
{
    const Result a = solved(hcl(0, 40));
    Problem p = hcl(0, 40);
    p.J = 1;
    const Result b = solved(p);
    for (int i = 0; i < 40; ++i) {
        const double x = a.x()[static_cast<std::size_t>(i)];
        EXPECT_EQ(b.V()[static_cast<std::size_t>(i)], a.V()[static_cast<std::size_t>(i)] + 2 * rotationalFunction(x, p.mass));
    }
}

// A rotating problem is refused where x is no distance above 0, and the constants of a run
// are refused there too.
TEST(Rotation, Refusals)
{
    const struct {
        const char* name;
        int J;
        Potential potential;
        Grid grid;
        std::optional<RunError> error;
    } cases[] = {
        {"negative J", -1, Morse{}, {0.9, 1.8, 20}, RunError::RotationNumber},
        {"cosine series", 1, CosSeries{{100, 0, 0, 0, 0, 0, 0}}, {0.1, 6.2, 20}, RunError::RotationOfAngle},
        {"grid from 0", 1, Morse{}, {0.0, 1.8, 20}, RunError::RotationNeedsPositiveX},
        {"grid down to -1", 1, Morse{}, {1.8, -1.0, 20}, RunError::RotationNeedsPositiveX},
        {"J = 0 through 0", 0, Morse{}, {-0.5, 1.8, 20}, std::nullopt},
        {"J = 0, cosine series", 0, CosSeries{{100, 0, 0, 0, 0, 0, 0}}, {0.1, 6.2, 20}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Problem p;
        p.J = c.J;
        p.potential = c.potential;
        p.grid = c.grid;
        EXPECT_EQ(validate(p), c.error);
        const SolveOutcome out = solve(p);
        if (c.error) {
            ASSERT_TRUE(std::holds_alternative<RunError>(out));
            EXPECT_EQ(std::get<RunError>(out), *c.error);
            EXPECT_TRUE(isInputError(*c.error));
        } else {
            ASSERT_TRUE(std::holds_alternative<Result>(out));
            const auto refusal = rotationalConstants(std::get<Result>(out), 6);
            ASSERT_TRUE(std::holds_alternative<RotationRefusal>(refusal));
            EXPECT_EQ(std::get<RotationRefusal>(refusal), std::holds_alternative<CosSeries>(c.potential)
                                                              ? RotationRefusal::Angle
                                                              : RotationRefusal::NonPositiveX);
        }
    }
}

// No fit when the lowest level is not confined: a grid that cuts into the ground state.
TEST(Rotation, NoFitWithoutConfinedLevels)
{
    Problem p = hcl();
    p.grid = {1.15, 1.45, 40};
    const RotationalConstants c = constantsOf(solved(p), 6);
    EXPECT_FALSE(c.levels[0].confined);
    EXPECT_FALSE(c.fit.has_value());
}

} // namespace
} // namespace quorin
