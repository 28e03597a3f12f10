// The periodic fits of a torsion: a Fourier fit that gives back an exact series (and its
// origin), a spline through the points, the equivalent minima, and the levels of an exact V3
// potential against Mathieu values from a plane-wave basis.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/solve.h"
#include "engine/torsion.h"
#include "engine/units.h"

namespace quorin {
namespace {

constexpr double kDeg = std::numbers::pi / 180;

struct Points {
    std::vector<double> phi, v;
};

template <class F>
Points sample(int count, double start, F f)
{
    Points p;
    for (int i = 0; i < count; ++i) {
        const double phi = (start + 360.0 * i / count) * kDeg;
        p.phi.push_back(phi);
        p.v.push_back(f(phi));
    }
    return p;
}

TEST(FourierFit, GivesBackAnExactCosineSeriesAndItsOrigin)
{
    // V3 and V6 about a minimum at 40 degrees, sampled every 10 degrees from 118.87 (as a scan starts).
    const double v3 = 1000, v6 = -80, delta = 40 * kDeg;
    const Points p = sample(36, 118.87, [&](double phi) {
        return v3 / 2 * (1 - std::cos(3 * (phi - delta))) + v6 / 2 * (1 - std::cos(6 * (phi - delta)));
    });
    const auto fit = fourierFit(p.phi, p.v);
    ASSERT_TRUE(fit);
    EXPECT_TRUE(onlyCosineSeriesTerms(*fit));
    const CosSeries c = cosineSeriesOf(*fit);
    const double expected[7] = {0, 0, v3, 0, v6, 0, 0};
    for (int k = 0; k < 7; ++k)
        EXPECT_NEAR(c.v[k], expected[k], 1e-7) << "term " << k;
    // The three minima are equal; the origin is one of them.
    EXPECT_NEAR(std::remainder(fit->origin - delta, 120 * kDeg), 0, 1e-9);
    EXPECT_LT(fit->rms, 1e-9);
}

TEST(FourierFit, KeepsSineTermsOfAPotentialWithoutAMirror)
{
    // No point about which V is even: cos phi beside sin 2 phi and cos 3 phi.
    auto v = [](double phi) { return 300 * std::cos(phi) + 120 * std::sin(2 * phi) + 500 * std::cos(3 * phi); };
    const Points p = sample(24, 0, v);
    const auto fit = fourierFit(p.phi, p.v);
    ASSERT_TRUE(fit);
    EXPECT_FALSE(onlyCosineSeriesTerms(*fit));
    for (double phi = 0.05; phi < 6.3; phi += 0.37)
        EXPECT_NEAR(periodicValue(*fit, phi - fit->origin), v(phi), 1e-8);
}

TEST(SplineFit, PassesThroughThePointsAndIsSmoothAcrossTheSeam)
{
    const Points p = sample(72, 3, [](double phi) { return 500 * std::cos(phi); });
    const auto fit = splineFit(p.phi, p.v, 0.0);
    ASSERT_TRUE(fit);
    for (std::size_t i = 0; i < p.phi.size(); ++i)
        EXPECT_NEAR(periodicValue(*fit, p.phi[i]), p.v[i], 1e-9);
    EXPECT_NEAR(periodicSlope(*fit, 2 * std::numbers::pi - 1e-9), periodicSlope(*fit, 1e-9), 1e-5);
    EXPECT_NEAR(periodicCurvature(*fit, 2 * std::numbers::pi - 1e-9), periodicCurvature(*fit, 1e-9), 1e-5);
    // Between the points a cubic through a 5-degree grid of cos is good to (h^4/384) V'''' ~ 0.0006 cm-1.
    for (double phi = 0.01; phi < 6.28; phi += 0.1)
        EXPECT_NEAR(periodicValue(*fit, phi), 500 * std::cos(phi), 1e-3);
}

TEST(TorsionSymmetry, CountsEquivalentMinima)
{
    struct Case {
        const char* name;
        double v1, v2, v3;
        int minima;
    };
    const Case cases[] = {{"methyl V3", 0, 0, 1000, 3}, {"two-fold V2", 0, 1500, 0, 2}, {"V1 + V3", 400, 0, 1000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Points p = sample(36, 0, [&](double phi) {
            return c.v1 / 2 * (1 - std::cos(phi)) + c.v2 / 2 * (1 - std::cos(2 * phi)) + c.v3 / 2 * (1 - std::cos(3 * phi));
        });
        const auto fit = fourierFit(p.phi, p.v);
        ASSERT_TRUE(fit);
        EXPECT_EQ(equivalentMinima(periodicExtrema(*fit), 5.0), c.minima);
    }
}

// The rotor -B d2/dtheta2 + V0 + (V3/2)(1 - cos 3 theta) in the basis e^{i m theta}, |m| <= 90:
// B m^2 + V0 + V3/2 on the diagonal, -V3/4 between m and m +- 3 (Mathieu's equation).
std::vector<double> planeWaveLevels(double b, double v3, int count)
{
    const int mMax = 90;
    const int size = 2 * mMax + 1;
    Eigen::MatrixXd h = Eigen::MatrixXd::Zero(size, size);
    for (int i = 0; i < size; ++i) {
        const int m = i - mMax;
        h(i, i) = b * m * m + v3 / 2;
        if (i + 3 < size) {
            h(i, i + 3) = -v3 / 4;
            h(i + 3, i) = -v3 / 4;
        }
    }
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(h);
    std::vector<double> levels;
    for (int i = 0; i < count; ++i)
        levels.push_back(solver.eigenvalues()(i));
    return levels;
}

TEST(TorsionProblem, LevelsOfAnExactV3MatchMathieu)
{
    const double v3 = 1000, inertia = 3.0;
    const Points p = sample(36, 0, [&](double phi) { return v3 / 2 * (1 - std::cos(3 * phi)); });
    const auto fit = fourierFit(p.phi, p.v);
    ASSERT_TRUE(fit);
    const Problem problem = torsionProblem(*fit, inertia, 240);
    ASSERT_TRUE(std::holds_alternative<CosSeries>(problem.potential));
    const SolveOutcome outcome = solve(problem);
    ASSERT_TRUE(std::holds_alternative<Result>(outcome));
    const Result& r = std::get<Result>(outcome);
    // B = hbar^2 / (2 I) in cm-1 with the program's bohr, amu and hartree.
    const double b = kHartree * kBohr * kBohr / (2 * kAmu * inertia);
    const std::vector<double> exact = planeWaveLevels(b, v3, 30);
    // Grids of up to 710 points take the ten-digit pi (README: "Pi in the kinetic energy"), 1e-10
    // off, which moves these levels by some 1e-5 cm-1; a wrong mass or period would move them by
    // whole cm-1.
    for (int v = 0; v < 30; ++v)
        EXPECT_NEAR(r.levels()[static_cast<std::size_t>(v)] + r.vmin(), exact[static_cast<std::size_t>(v)], 2e-4)
            << "level " << v;
}

TEST(TorsionProblem, AFitWithSineTermsRunsAsPointsOnOnePeriod)
{
    auto v = [](double phi) { return 300 * std::cos(phi) + 120 * std::sin(2 * phi) + 500 * std::cos(3 * phi); };
    const Points p = sample(24, 0, v);
    const auto fit = fourierFit(p.phi, p.v);
    ASSERT_TRUE(fit);
    const Problem problem = torsionProblem(*fit, 2.0, 200);
    const PointCurve* curve = std::get_if<PointCurve>(&problem.potential);
    ASSERT_TRUE(curve);
    ASSERT_EQ(curve->x.size(), 200u);
    EXPECT_EQ(curve->x.front(), 0.0);
    EXPECT_NEAR(curve->x.back() + (curve->x[1] - curve->x[0]), 2 * kPi, 1e-12); // one period: the next point is 2 pi
    for (std::size_t i = 0; i < curve->x.size(); i += 17)
        EXPECT_NEAR(curve->V[i], v(curve->x[i] + torsionGridStart(*fit) + fit->origin), 1e-7);
    // The grid starts on the highest point, so the lowest lies inside it.
    EXPECT_EQ(*std::max_element(curve->V.begin(), curve->V.end()), curve->V.front());
}

} // namespace
} // namespace quorin
