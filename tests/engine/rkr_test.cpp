#include "engine/rkr.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>

#include "engine/units.h"

namespace quorin {
namespace {

// H-35Cl as a Morse oscillator, as in the rotation tests.
constexpr double kRe = 1.2746, kBeta = 1.8677, kDe = 42357, kMass = 0.979593;

// hbar^2 / (2 mu) in cm-1 A^2 by hand from the program's constants.
double kineticK() { return kHartree * (kBohr * kBohr) / (2 * kMass * kAmu); }

double morse(double r) { return kDe * std::pow(1 - std::exp(-kBeta * (r - kRe)), 2); }

// Closed-form turning points of the Morse curve at energy E.
std::pair<double, double> morseTurningPoints(double E)
{
    const double s = std::sqrt(E / kDe);
    return {kRe - std::log(1 + s) / kBeta, kRe - std::log(1 - s) / kBeta};
}

// The Morse levels G(u) = we u - wexe u^2 with we = 2 beta sqrt(K De) and wexe = beta^2 K.
RkrConstants morseConstants()
{
    const double K = kineticK();
    RkrConstants c;
    c.mass = kMass;
    c.G = {0, 2 * kBeta * std::sqrt(K * kDe), -kBeta * kBeta * K};
    c.B = {K / (kRe * kRe)};
    return c;
}

// The classical time average of K / r^2 at energy E, the semiclassical B(v), by Gauss-Chebyshev
// quadrature in r between the closed-form turning points: r = m + h cos(theta) takes up the
// 1 / sqrt((r - r-)(r+ - r)) of the period integral exactly.
double classicalB(double E)
{
    const auto [a, b] = morseTurningPoints(E);
    const double m = (a + b) / 2, h = (b - a) / 2;
    double num = 0, den = 0;
    const int n = 400;
    for (int i = 1; i <= n; ++i) {
        const double r = m + h * std::cos(std::numbers::pi * (i - 0.5) / n);
        const double w = std::sqrt((r - a) * (b - r) / (E - morse(r)));
        num += kineticK() / (r * r) * w;
        den += w;
    }
    return num / den;
}

TEST(Rkr, MorseWidthIsTheClosedForm)
{
    const RkrConstants c = morseConstants();
    for (double v : {0.0, 3.5, 10.0, 20.0}) {
        SCOPED_TRACE(v);
        const auto [lo, hi] = morseTurningPoints(rkrG(c, v));
        EXPECT_NEAR(kleinIntegrals(c, v).first, (hi - lo) / 2, 1e-11);
    }
}

// The Morse constants with B(v) the curve's own: its classical averages at 40 energies up to
// v = 20, fitted by a polynomial of degree 12 in v + 1/2.
RkrConstants morseWithItsOwnB()
{
    RkrConstants c = morseConstants();
    const double Umax = 20.5;
    const int degree = 12, samples = 40;
    Eigen::MatrixXd A(samples, degree + 1);
    Eigen::VectorXd y(samples);
    for (int i = 0; i < samples; ++i) {
        const double s = 0.5 * (1 - std::cos(std::numbers::pi * (i + 0.5) / samples)); // in (0, 1)
        for (int k = 0; k <= degree; ++k)
            A(i, k) = std::pow(s, k);
        y(i) = classicalB(rkrG(c, s * Umax - 0.5));
    }
    const Eigen::VectorXd scaled = A.colPivHouseholderQr().solve(y);
    c.B.clear();
    for (int k = 0; k <= degree; ++k)
        c.B.push_back(scaled(k) / std::pow(Umax, k));
    c.vmax = Umax - 0.5;
    return c;
}

// With B(v) the Morse curve's own, RKR gives back the Morse turning points themselves.
TEST(Rkr, MorseTurningPointsAreTheClosedForm)
{
    const RkrOutcome out = rkr(morseWithItsOwnB());
    ASSERT_TRUE(std::holds_alternative<RkrCurve>(out));
    const RkrCurve& curve = std::get<RkrCurve>(out);
    EXPECT_NEAR(curve.re, kRe, 1e-7);
    ASSERT_EQ(curve.turning.size(), static_cast<std::size_t>(kRkrSteps + 1));
    for (const RkrTurningPoint& t : curve.turning) {
        if (t.v < -0.4)
            continue;
        SCOPED_TRACE(t.v);
        const auto [lo, hi] = morseTurningPoints(t.energy);
        EXPECT_NEAR(t.inner, lo, 2e-7);
        EXPECT_NEAR(t.outer, hi, 2e-7);
    }
}

// The levels of the RKR curve (its point list solved by the program) give G(v) - G(0) back
// within 0.01 cm-1 over the lower third of the well, and <K/x^2> gives B(v). With vmax = 20
// (G = 38571 of De = 42357) it holds up to v = 13, G = 30534: above that the wavefunctions
// reach into the walls extrapolated beyond the last turning points.
TEST(Rkr, LevelsOfTheCurveReproduceG)
{
    const RkrConstants c = morseWithItsOwnB();
    const RkrOutcome out = rkr(c);
    ASSERT_TRUE(std::holds_alternative<RkrCurve>(out));
    const auto check = rkrCheck(std::get<RkrCurve>(out), c, 700);
    ASSERT_TRUE(std::holds_alternative<RkrCheck>(check));
    const RkrCheck& k = std::get<RkrCheck>(check);
    int third = 0;
    while (rkrG(c, third + 1) <= kDe / 3)
        ++third;
    ASSERT_EQ(third, 4);
    EXPECT_GE(k.heldTo, 13);
    for (int v = 0; v <= 13; ++v) {
        SCOPED_TRACE(v);
        const RkrCheckRow& row = k.rows[static_cast<std::size_t>(v)];
        EXPECT_NEAR(row.E, row.G, 0.01);
        EXPECT_NEAR(row.Bcalc, row.B, 1e-4);
    }
}

TEST(Rkr, RefusesConstantsThatGiveNoCurve)
{
    struct Case {
        const char* name;
        RkrConstants c;
        RkrError::Kind kind;
    };
    const Case cases[] = {
        {"no mass", {0, 0, {0, 2000, -10}, {2}, {}}, RkrError::Kind::Mass},
        {"no vibration", {1, 0, {0}, {2}, {}}, RkrError::Kind::NoVibration},
        {"no rotation", {1, 0, {0, 2000, -10}, {0}, {}}, RkrError::Kind::NoRotation},
        {"harmonic without vmax", {1, 0, {0, 2000}, {2}, {}}, RkrError::Kind::NoLimit},
        {"vmax beyond the top", {1, 0, {0, 2000, -10}, {2}, 150.0}, RkrError::Kind::BeyondTop},
        {"B reaches 0", {1, 0, {0, 2000, -10}, {2, -0.1}, 30.0}, RkrError::Kind::BeyondTop},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const RkrOutcome out = rkr(k.c);
        ASSERT_TRUE(std::holds_alternative<RkrError>(out));
        EXPECT_EQ(std::get<RkrError>(out).kind, k.kind);
    }
    // A Morse well's default top: one level below where dG/dv = 0 (v = 99.5 for 2000 / 10).
    const RkrOutcome ok = rkr({1, 0, {0, 2000, -10}, {2}, {}});
    ASSERT_TRUE(std::holds_alternative<RkrCurve>(ok));
    EXPECT_NEAR(*std::get<RkrCurve>(ok).vDissociation, 99.5, 1e-9);
    EXPECT_EQ(std::get<RkrCurve>(ok).vmax, 98);
}

TEST(Rkr, PointListIsOrderedAndTheWallsMatch)
{
    RkrConstants c = morseConstants();
    c.Te = 100;
    c.vmax = 15;
    const RkrOutcome out = rkr(c);
    ASSERT_TRUE(std::holds_alternative<RkrCurve>(out));
    const RkrCurve& curve = std::get<RkrCurve>(out);
    const std::vector<double>& x = curve.points.x;
    for (std::size_t i = 1; i < x.size(); ++i)
        ASSERT_LT(x[i - 1], x[i]) << i;
    // The lowest point is the bottom at re, Te; the walls rise away from the turning points.
    const auto lowest = std::min_element(curve.points.V.begin(), curve.points.V.end());
    EXPECT_EQ(*lowest, 100);
    EXPECT_EQ(x[static_cast<std::size_t>(lowest - curve.points.V.begin())], curve.re);
    EXPECT_GT(curve.points.V.front(), curve.turning.back().energy);
    EXPECT_GT(curve.points.V.back(), curve.turning.back().energy);
    EXPECT_LT(curve.points.V.back(), curve.outerD);
}

} // namespace
} // namespace quorin
