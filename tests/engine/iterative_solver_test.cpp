// The matrix-free solver against the dense Fourier grid Hamiltonian with true pi, solved by
// Eigen's own symmetric eigensolver (an independent code path): the FFT operator, the levels
// and vectors on a table of problems, the sign rule, the bound-level count and the stop.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "engine/fgh_operator.h"
#include "engine/iterative_solver.h"
#include "engine/potentials.h"
#include "engine/units.h"

namespace {

using namespace quorin;
using Mat = Eigen::MatrixXd;

constexpr double kTruePi = 3.14159265358979323846;

struct Curve {
    std::vector<double> x; // angstrom, 0-based
    std::vector<double> V; // cm-1, 0-based
};

// A kernel's 1-based grid arrays as 0-based vectors.
template <class Fill>
Curve onGrid(int n, Fill fill)
{
    std::vector<double> x(static_cast<std::size_t>(n) + 1), v(static_cast<std::size_t>(n) + 1);
    fill(x, v);
    return {{x.begin() + 1, x.end()}, {v.begin() + 1, v.end()}};
}

// The Fourier grid Hamiltonian written out element by element (hartree), true pi.
Mat denseH(const Curve& c, double mass)
{
    const int n = static_cast<int>(c.x.size());
    const double dx = (c.x[n - 1] - c.x[0]) / (n - 1);
    const double box = n * dx / kBohr;
    const double t0 = kTruePi * kTruePi / (kAmu * mass * box * box);
    Mat H(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int k = i - j;
            if (k == 0)
                H(i, i) = t0 * (double(n) * n + 2) / 6 + c.V[i] / kHartree;
            else
                H(i, j) = (k % 2 ? -1.0 : 1.0) * t0 / std::pow(std::sin(kTruePi * k / n), 2);
        }
    return H;
}

TEST(FghOperator, EqualsTheDenseMatrixOnRandomVectors)
{
    // Powers of two and sizes with odd factors (kissfft's mixed radices), light and heavy mass.
    const struct {
        int n;
        double mass;
    } cases[] = {{16, 1.00787}, {90, 1.00787}, {128, 35.0}, {250, 0.5}, {426, 1.00787}};
    std::mt19937 gen(7);
    std::normal_distribution<double> normal;
    for (const auto& tc : cases) {
        SCOPED_TRACE("N = " + std::to_string(tc.n));
        const Curve c = onGrid(tc.n, [&](auto& x, auto& v) { kernels::Morse({0.5, 3.0, double(tc.n)}, 1.207, 2.3931, 51707, x, v); });
        const Mat H = denseH(c, tc.mass);
        const FghOperator op(c.x, c.V, tc.mass);
        Mat in(tc.n, 3), out(tc.n, 3);
        for (Eigen::Index i = 0; i < in.size(); ++i)
            in.data()[i] = normal(gen);
        op.apply(in.data(), out.data(), 3);
        const Mat expected = H * in;
        EXPECT_LT((out - expected).norm(), 1e-13 * H.norm() * in.norm() / std::sqrt(double(tc.n)));
    }
}

TEST(FghOperator, SmoothVectorsKeepTheirEnergyOnPaddedGrids)
{
    // 1,420 = 4 x 5 x 71 points (the level check's doubled 710) go through the padded
    // convolution. A bound level's kinetic energy is ten thousand times below the grid's
    // largest; the energy of a smooth vector must not carry rounding of the largest.
    const int n = 1420;
    const double mass = 1.00787;
    const Curve c = onGrid(n, [&](auto& x, auto& v) { kernels::Morse({0.5, 3.0, double(n)}, 1.207, 2.3931, 51707, x, v); });
    const FghOperator op(c.x, c.V, mass);
    std::vector<double> v(static_cast<std::size_t>(n)), hv(v.size());
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = std::exp(-std::pow((c.x[static_cast<std::size_t>(i)] - 1.25) / 0.08, 2));
    op.apply(v.data(), hv.data(), 1);
    double energy = 0;
    for (int i = 0; i < n; ++i)
        energy += v[static_cast<std::size_t>(i)] * hv[static_cast<std::size_t>(i)];
    // The same quadratic form in extended precision, element by element.
    const long double pi = 3.141592653589793238462643383279502884L;
    long double exact = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int k = i - j;
            const long double t0 = op.t0();
            long double h = 0;
            if (k == 0) {
                h = t0 * ((static_cast<long double>(n) * n + 2) / 6) + static_cast<long double>(c.V[static_cast<std::size_t>(i)]) / kHartree;
            } else {
                const long double s = std::sin(pi * k / n);
                h = (k % 2 ? -t0 : t0) / (s * s);
            }
            exact += static_cast<long double>(v[static_cast<std::size_t>(i)]) * h * static_cast<long double>(v[static_cast<std::size_t>(j)]);
        }
    EXPECT_LT(std::abs(energy - static_cast<double>(exact)), 1e-12 * static_cast<double>(exact));
}

struct SolverCase {
    const char* name;
    Curve curve;
    double mass;
    int K;
};

std::vector<SolverCase> solverCases()
{
    std::vector<SolverCase> cases;
    // Morse, the program's default curve on a grid beyond the window's.
    cases.push_back({"Morse", onGrid(800, [](auto& x, auto& v) { kernels::Morse({0.5, 3.0, 800}, 1.207, 2.3931, 51707, x, v); }),
                     1.00787, 22});
    // Double well -8000 x^2 + 4000 x^4, a 4000 cm-1 barrier: tunnelling pairs split by
    // 1.4e-5, 0.003, 0.2 and 9 cm-1 against spacings of about 900 cm-1.
    cases.push_back({"DoubleWell", onGrid(600, [](auto& x, auto& v) { kernels::DoubleWell({-2.0, 2.0, 600}, {-8000, 4000, 0, 0, 0, 0}, x, v); }),
                     1.00787, 10});
    // Threefold hindered rotor on a periodic grid (0 .. 2 pi (N-1)/N): its E levels come in
    // degenerate pairs.
    cases.push_back({"CosineSeries", onGrid(510, [](auto& x, auto& v) {
                         kernels::sinpot({0, 2 * kTruePi * 509 / 510, 510}, {0, 0, 400, 0, 0, 0, 0}, x, v);
                     }), 3.0, 15});
    // A point list: an anharmonic curve given point by point, with a kink.
    Curve list;
    for (int i = 0; i < 700; ++i) {
        const double x = -1.0 + 2.0 * i / 699;
        list.x.push_back(x);
        list.V.push_back(30000 * x * x + (x > 0.2 ? 20000 * (x - 0.2) : 0.0));
    }
    cases.push_back({"PointList", list, 2.0, 20});
    return cases;
}

TEST(SolveLowest, AgreesWithTheDenseSolver)
{
    for (const SolverCase& tc : solverCases()) {
        SCOPED_TRACE(tc.name);
        const int n = static_cast<int>(tc.curve.x.size());
        const Eigen::SelfAdjointEigenSolver<Mat> dense(denseH(tc.curve, tc.mass));
        const auto out = solveLowest(tc.curve.x, tc.curve.V, tc.mass, tc.K);
        ASSERT_TRUE(std::holds_alternative<IterativeLevels>(out));
        const IterativeLevels& it = std::get<IterativeLevels>(out);
        ASSERT_EQ(it.levels.size(), std::size_t(tc.K));
        for (int v = 0; v < tc.K; ++v)
            EXPECT_NEAR(it.levels[v], kHartree * dense.eigenvalues()(v), 1e-8) << "level " << v;
        // Asked for the levels alone, the solver stops once each level's error bound is met:
        // the levels keep their accuracy (the tunnelling pairs need the full tolerance).
        const auto levelsOnly = solveLowest(tc.curve.x, tc.curve.V, tc.mass, tc.K, nullptr, true);
        ASSERT_TRUE(std::holds_alternative<IterativeLevels>(levelsOnly));
        for (int v = 0; v < tc.K; ++v)
            EXPECT_NEAR(std::get<IterativeLevels>(levelsOnly).levels[v], kHartree * dense.eigenvalues()(v), 1e-8) << "level " << v;

        // Levels closer than 1 cm-1 are compared as a subspace, the others vector by vector.
        const Eigen::Map<const Mat> U(it.vectors.data(), n, tc.K);
        for (int first = 0; first < tc.K;) {
            int last = first;
            while (last + 1 < tc.K && kHartree * (dense.eigenvalues()(last + 1) - dense.eigenvalues()(last)) < 1.0)
                ++last;
            const int width = last - first + 1;
            Mat D = dense.eigenvectors().middleCols(first, width);
            if (width == 1) {
                std::vector<double> d(D.data(), D.data() + n);
                fixSign(d);
                EXPECT_LT((U.col(first) - Eigen::Map<Eigen::VectorXd>(d.data(), n)).cwiseAbs().maxCoeff(), 1e-7)
                    << "vector " << first;
            } else {
                const Mat Ui = U.middleCols(first, width);
                EXPECT_LT((Ui - D * (D.transpose() * Ui)).cwiseAbs().maxCoeff(), 1e-7) << "levels " << first << ".." << last;
            }
            first = last + 1;
        }
    }
}

TEST(SolveLowest, RefusesBadInput)
{
    const Curve c = onGrid(40, [](auto& x, auto& v) { kernels::Morse({0.5, 3.0, 40}, 1.207, 2.3931, 51707, x, v); });
    Curve odd = c;
    odd.x.pop_back();
    odd.V.pop_back();
    Curve infinite = c;
    infinite.V[3] = INFINITY;
    const struct {
        const char* name;
        Curve curve;
        double mass;
        int K;
        RunError error;
    } cases[] = {
        {"odd N", odd, 1.0, 3, RunError::OddCount},
        {"mass 0", c, 0.0, 3, RunError::Mass},
        {"K 0", c, 1.0, 0, RunError::BadList},
        {"K above N", c, 1.0, 41, RunError::BadList},
        {"V infinite", infinite, 1.0, 3, RunError::PotentialNotFinite},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        const auto out = solveLowest(tc.curve.x, tc.curve.V, tc.mass, tc.K);
        ASSERT_TRUE(std::holds_alternative<RunError>(out));
        EXPECT_EQ(std::get<RunError>(out), tc.error);
    }
}

TEST(SolveLowest, StopsWhenTheObserverAsks)
{
    struct Stopper : RunObserver {
        int pumps = 0;
        void pump() override { ++pumps; }
        bool stopRequested() override { return pumps >= 2; }
    } stopper;
    const Curve c = onGrid(2000, [](auto& x, auto& v) { kernels::Morse({0.5, 3.0, 2000}, 1.207, 2.3931, 51707, x, v); });
    const auto out = solveLowest(c.x, c.V, 1.00787, 20, &stopper);
    ASSERT_TRUE(std::holds_alternative<RunError>(out));
    EXPECT_EQ(std::get<RunError>(out), RunError::Cancelled);
    EXPECT_EQ(stopper.pumps, 2);
}

TEST(FixSign, FirstComponentAboveTheRippleDecides)
{
    const struct {
        std::vector<double> in, out;
    } cases[] = {
        {{-1e-9, -0.5, 1.0}, {1e-9, 0.5, -1.0}}, // ripple below 1e-6 of the largest is skipped
        {{2e-6, -0.5, 1.0}, {2e-6, -0.5, 1.0}},  // above it, it decides
        {{0.0, -3.0, 1.0}, {-0.0, 3.0, -1.0}},
        {{0.0, 0.0}, {0.0, 0.0}},                // a zero vector stays
    };
    for (const auto& tc : cases) {
        std::vector<double> v = tc.in;
        fixSign(v);
        EXPECT_EQ(v, tc.out);
    }
}

TEST(BoundLevels, CountBelowTheLowerEndOrThePeriodicMaximum)
{
    const std::vector<double> V{5000, 0, 300, 800, 4000};
    EXPECT_EQ(boundThreshold(V, false), 4000);
    EXPECT_EQ(boundThreshold(V, true), 5000);
    const std::vector<double> levels{100, 900, 3999, 4000, 4500};
    EXPECT_EQ(boundLevelCount(levels, 4000), 3);
    EXPECT_EQ(boundLevelCount(levels, 50), 1); // at least one
}

TEST(BoundLevels, SemiclassicalCountOfTheHarmonicOscillator)
{
    // Harmonic well cut at E = 20,250 cm-1 with omega = 1000 cm-1: the levels (v + 1/2) omega
    // below E are v = 0 .. 19, and the rule's E / omega + 1/2 = 20.75 rounds down to 20.
    const double mass = 1.0;
    const double m = kAmu * mass;
    const double omega = 1000 / kHartree;
    const double k = m * omega * omega; // hartree / bohr^2
    Curve c;
    for (int i = 0; i < 4000; ++i) {
        const double x = -2.0 + 4.0 * i / 3999; // angstrom
        const double xb = x / kBohr;
        c.x.push_back(x);
        c.V.push_back(0.5 * k * xb * xb * kHartree);
    }
    EXPECT_EQ(semiclassicalLevelCount(c.x, c.V, mass, 20250), 20);
}

TEST(Memory, DenseAndIterativeEstimates)
{
    // The matrix alone is 3.2 GB at 20,000 points; the eigenvectors' packed reflections add
    // half as much again.
    EXPECT_GE(denseMemoryBytes(20000, false), 3.2e9);
    EXPECT_LT(denseMemoryBytes(20000, false), 3.21e9);
    EXPECT_GE(denseMemoryBytes(20000), 4.8e9);
    EXPECT_LT(denseMemoryBytes(20000), 4.81e9);
    // 100,000 points and 30 levels stay well under half a gigabyte.
    EXPECT_LT(iterativeMemoryBytes(100000, 30), 5e8);
    EXPECT_GT(iterativeMemoryBytes(100000, 30), 8.0 * 100000 * 30);
}

} // namespace
