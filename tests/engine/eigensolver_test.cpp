#include "engine/eigensolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "engine/potentials.h"
#include "engine/grid_hamiltonian.h"
#include "engine/units.h"
#include "engine/eigen_reference.h"
#include "support/pump_counter.h"

namespace quorin {
namespace {

constexpr double kMass = 1.00787; // amu

// Default Morse oscillator (Re 1.207 A, beta 2.3931 1/A, De 51707 cm-1, 1.00787 amu).
std::unique_ptr<Workspace> morseState(int n, double xmin, double xmax)
{
    auto s = std::make_unique<Workspace>(n);
    kernels::Morse({xmin, xmax, double(n)}, 1.207, 2.3931, 51707, s->xgrid, s->vgrid);
    Hamiltonian(*s, n, kMass);
    return s;
}

TEST(Sign, TransfersTheSignOfTheSecondArgument)
{
    struct Case {
        double a, b, expected;
    };
    const Case cases[] = {
        {-2, 0, 2}, {2, -0.5, -2}, {-2, 3, 2}, {-2, -0.0, 2}, {0, -1, 0}, {5, -1e-300, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        EXPECT_EQ(sign(c.a, c.b), c.expected);
    }
    EXPECT_TRUE(std::signbit(sign(0, -1)));
}

// No off-diagonal element: tridiag reflects nothing and eigen only orders. Equal values
// swap places (the comparison is <=) and take their columns with them.
TEST(Eigen, DiagonalMatrixIsOnlyOrdered)
{
    const int n = 5;
    const double diagonal[] = {0, 0.5, 0.25, 0.75, 0.25, -0.125};
    Workspace s(n);
    for (int i = 1; i <= n; ++i)
        s.hmat(i, i) = diagonal[i];

    tridiag(s, n);
    for (int i = 1; i <= n; ++i) {
        EXPECT_EQ(s.d[i], diagonal[i]);
        for (int k = 1; k <= n; ++k)
            EXPECT_EQ(s.hmat(k, i), k == i ? 1.0 : 0.0);
    }

    test::PumpCounter observer;
    ASSERT_EQ(eigen(s, n, &observer), EigenStatus::Success);
    EXPECT_EQ(observer.pumps, n);
    // Ascending: -0.125 (row 5), then the two 0.25 with the later one (row 4) first.
    const double levels[] = {0, -0.125, 0.25, 0.25, 0.5, 0.75};
    const int unitRow[] = {0, 5, 4, 2, 1, 3};
    for (int j = 1; j <= n; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(s.d[j], levels[j] * kHartree);
        for (int k = 1; k <= n; ++k)
            EXPECT_EQ(s.hmat(k, j), k == unitRow[j] ? 1.0 : 0.0);
    }
}

// A V = V D for a Morse run: unit, mutually orthogonal eigenvectors, small residuals and
// ascending levels.
TEST(Eigen, MorseEigenvectorsAreOrthonormalWithSmallResiduals)
{
    const int n = 60;
    auto s = morseState(n, 0.5, 3.0);
    const Matrix h = s->hmat;
    tridiag(*s, n);
    test::PumpCounter observer;
    ASSERT_EQ(eigen(*s, n, &observer), EigenStatus::Success);
    EXPECT_EQ(observer.pumps, n);

    const Matrix& z = s->hmat;
    double scaleOfH = 0;
    for (int i = 1; i <= n; ++i)
        scaleOfH = std::max(scaleOfH, std::fabs(h(i, i)));
    for (int j = 1; j <= n; ++j) {
        SCOPED_TRACE(j);
        if (j > 1) {
            EXPECT_LE(s->d[j - 1], s->d[j]);
        }
        const double lambda = s->d[j] / kHartree;
        double residual = 0;
        for (int i = 1; i <= n; ++i) {
            double hv = 0;
            for (int k = 1; k <= n; ++k)
                hv += h(i, k) * z(k, j);
            residual += (hv - lambda * z(i, j)) * (hv - lambda * z(i, j));
        }
        EXPECT_LT(std::sqrt(residual), 1e-12 * scaleOfH);
        for (int m = j; m <= n; ++m) {
            double dot = 0;
            for (int k = 1; k <= n; ++k)
                dot += z(k, j) * z(k, m);
            EXPECT_NEAR(dot, m == j ? 1.0 : 0.0, 1e-13) << "columns " << j << ", " << m;
        }
    }
}

// The reorganised loops must give the textbook's results to the last bit, after each stage,
// in every build of the inner loops the run-time choice can take. The inputs cover the
// window's largest grid, sizes that leave partial vectors, column blocks and row blocks, and
// a random symmetric matrix of two blocks: the first row of the second block is already
// reduced (no reflection there), and the QL sweeps stop short of the last row.
struct BitCase {
    const char* name;
    int n;
    double xmin, xmax; // Morse grid; xmin > xmax marks the random matrix
};

const BitCase kBitCases[] = {
    {"Morse N = 12", 12, 0.9, 1.8},   {"Morse N = 40", 40, 0.9, 1.8},    {"Morse N = 40 wide", 40, 0.5, 3.0},
    {"Morse N = 150", 150, 0.5, 3.0}, {"Morse N = 710", 710, 0.5, 3.0}, {"random N = 97", 97, 1, 0},
};

std::unique_ptr<Workspace> bitCaseInput(const BitCase& c)
{
    if (c.xmin < c.xmax)
        return morseState(c.n, c.xmin, c.xmax);
    const int firstBlock = 40;
    auto s = std::make_unique<Workspace>(c.n);
    std::mt19937_64 random(15);
    std::uniform_real_distribution<double> entry(-1, 1);
    for (int i = 1; i <= c.n; ++i)
        for (int k = 1; k <= i; ++k)
            if ((i <= firstBlock) == (k <= firstBlock))
                s->hmat(i, k) = s->hmat(k, i) = entry(random);
    return s;
}

// The transcription's d, e and matrix after each stage, worked out once per case.
struct ReferenceRun {
    std::vector<double> dTridiag, eTridiag, dEigen;
    test::RefMatrix q{1}, z{1};
};

const ReferenceRun& referenceRun(const BitCase& c)
{
    static std::map<const BitCase*, ReferenceRun> runs;
    auto [it, fresh] = runs.try_emplace(&c);
    ReferenceRun& run = it->second;
    if (fresh) {
        const int n = c.n;
        auto s = bitCaseInput(c);
        test::RefMatrix a(n + 1);
        for (int i = 1; i <= n; ++i)
            for (int k = 1; k <= n; ++k)
                a(i, k) = s->hmat(i, k);
        std::vector<double> d(n + 1, 0.0), e(n + 1, 0.0);
        test::tridiagReference(a, n, d.data(), e.data());
        run.dTridiag = d;
        run.eTridiag = e;
        run.q = a;
        EXPECT_TRUE(test::eigenReference(a, n, d.data(), e.data()));
        run.dEigen = d;
        run.z = a;
    }
    return run;
}

class EigenPath : public testing::TestWithParam<SolverPath> {};

TEST_P(EigenPath, BitIdenticalToStraightforwardTranscription)
{
    if (!solverPathAvailable(GetParam()))
        GTEST_SKIP() << "this processor cannot run the path";
    for (const BitCase& c : kBitCases) {
        SCOPED_TRACE(c.name);
        const int n = c.n;
        const ReferenceRun& ref = referenceRun(c);
        auto s = bitCaseInput(c);

        auto sameBits = [&](const char* stage, const std::vector<double>& d, const test::RefMatrix& m) {
            SCOPED_TRACE(stage);
            EXPECT_EQ(0, std::memcmp(&d[1], &s->d[1], sizeof(double) * n));
            int mismatches = 0;
            for (int j = 1; j <= n; ++j)
                for (int k = 1; k <= n; ++k) {
                    const double expected = m(k, j);
                    mismatches += std::memcmp(&expected, &s->hmat(k, j), sizeof(double)) != 0;
                }
            EXPECT_EQ(mismatches, 0);
        };

        tridiag(*s, n, GetParam());
        sameBits("tridiag", ref.dTridiag, ref.q);
        EXPECT_EQ(0, std::memcmp(&ref.eTridiag[1], &s->e[1], sizeof(double) * n));

        test::PumpCounter observer;
        ASSERT_EQ(eigen(*s, n, &observer, GetParam()), EigenStatus::Success);
        EXPECT_EQ(observer.pumps, n);
        sameBits("eigen", ref.dEigen, ref.z);
    }
}

// Asks to stop at its at-th question (0: never), counting the questions.
class StopAt : public RunObserver {
public:
    explicit StopAt(int at) : m_at(at) {}
    bool stopRequested() override { return ++asked == m_at; }
    int asked = 0;

private:
    int m_at;
};

// The reduction asks at every sixteenth row of its copy of the triangle and at every step
// (12 + 199 times at N = 200), the accumulation after it as it clears its scratch and at
// every sixteenth row or reflection of its loops; a stop at any question ends tridiag there, and an
// observer that never stops leaves every bit as a run without one.
TEST_P(EigenPath, ReductionAndAccumulationStopWhenAskedAndChangeNoBitOtherwise)
{
    if (!solverPathAvailable(GetParam()))
        GTEST_SKIP() << "this processor cannot run the path";
    const int n = 200;
    auto plain = morseState(n, 0.5, 3.0);
    ASSERT_EQ(tridiag(*plain, n, GetParam()), EigenStatus::Success);

    auto watched = morseState(n, 0.5, 3.0);
    StopAt never(0);
    ASSERT_EQ(tridiag(*watched, n, GetParam(), true, &never), EigenStatus::Success);
    EXPECT_EQ(0, std::memcmp(&plain->d[1], &watched->d[1], sizeof(double) * n));
    EXPECT_EQ(0, std::memcmp(&plain->e[1], &watched->e[1], sizeof(double) * n));
    for (int j = 1; j <= n; ++j)
        ASSERT_EQ(0, std::memcmp(plain->hmat.column(j) + 1, watched->hmat.column(j) + 1, sizeof(double) * n)) << j;
    const int reductionQuestions = n / 16 + n - 1;
    ASSERT_GT(never.asked, reductionQuestions + n / 32);

    for (const int at : {1, reductionQuestions, reductionQuestions + 1, never.asked}) {
        SCOPED_TRACE(at);
        auto s = morseState(n, 0.5, 3.0);
        StopAt stop(at);
        EXPECT_EQ(tridiag(*s, n, GetParam(), true, &stop), EigenStatus::Cancelled);
        EXPECT_EQ(stop.asked, at);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, EigenPath, testing::Values(SolverPath::Portable, SolverPath::Avx2),
                         [](const testing::TestParamInfo<SolverPath>& info) {
                             return info.param == SolverPath::Portable ? "Portable" : "Avx2";
                         });

// A NaN never lets an off-diagonal element become negligible: the 31st sweep stops the
// iterations, which report it (the caller shows the message). (N = 200 makes the 30 sweeps
// outgrow the rotation queue, so it is also flushed in the middle of a level.)
TEST(Eigen, IterationLimitReportsOnceAndStops)
{
    const int n = 200;
    auto s = morseState(n, 0.5, 3.0);
    s->hmat(5, 3) = std::numeric_limits<double>::quiet_NaN();
    tridiag(*s, n);
    test::PumpCounter observer;
    EXPECT_EQ(eigen(*s, n, &observer), EigenStatus::NoConvergence);
    EXPECT_LT(observer.pumps, n);
}

} // namespace
} // namespace quorin
