#include "engine/grid_hamiltonian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/potentials.h"
#include "engine/eigensolver.h"
#include "engine/units.h"
#include "support/pump_counter.h"

namespace quorin {
namespace {

constexpr double kMass = 1.00787; // amu

// The default grid (0.9 to 1.8 angstrom, mass 1.00787 amu) with a constant potential.
std::unique_ptr<Workspace> flatState(int n, double v0)
{
    auto s = std::make_unique<Workspace>(n);
    kernels::Morse({0.9, 1.8, double(n)}, 1.207, 2.3931, 51707, s->xgrid, s->vgrid);
    std::fill(s->vgrid.begin() + 1, s->vgrid.begin() + n + 1, v0);
    return s;
}

// The worked example: L = 0.947368 A = 1.790268 bohr, T0 = 0.001676097 hartree,
// K = 67 T0 = 0.1122985 hartree, H(2,1) = -T0 / sin^2(pi/20) = -0.0684911 hartree.
TEST(Hamiltonian, WorkedExampleN20)
{
    auto s = flatState(20, 0);
    Hamiltonian(*s, 20, kMass);
    const Matrix& h = s->hmat;

    // i - j = N/2: sin(pi/2) rounds to 1, so the element is T0 itself.
    const double t0 = h(11, 1);
    EXPECT_NEAR(t0, 0.001676097, 5e-10);
    EXPECT_NEAR(t0 * kHartree, 367.861, 5e-4);
    const double box = 0.9473684210526315 / 0.529177;
    EXPECT_NEAR(box, 1.790268, 5e-7);
    EXPECT_NEAR(t0, (kPi * kPi) / ((kAmu * 1.00787) * (box * box)), 1e-15);

    EXPECT_EQ(h(1, 1), 67 * t0); // (18*19/6 + 1 + 9) T0, exact in doubles
    EXPECT_NEAR(h(1, 1), 0.1122985, 5e-8);
    EXPECT_NEAR(h(2, 1), -0.0684911, 5e-8);
    EXPECT_LT(h(2, 1), 0);
    EXPECT_GT(h(3, 1), 0);
}

// A constant potential only shifts the diagonal; every element depends on i - j alone,
// and the upper triangle is a bit-exact copy of the lower.
TEST(Hamiltonian, ConstantPotentialIsToeplitzAndSymmetric)
{
    for (int n : {10, 12, 20}) {
        SCOPED_TRACE(n);
        auto s = flatState(n, 1234.5);
        Hamiltonian(*s, n, kMass);
        const Matrix& h = s->hmat;
        const double diagonal = h(1, 1);
        auto flat = flatState(n, 0);
        Hamiltonian(*flat, n, kMass);
        EXPECT_EQ(diagonal, flat->hmat(1, 1) + 1234.5 / kHartree);
        EXPECT_EQ(s->vmin, 1234.5);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) {
                EXPECT_EQ(h(i, j), h(j, i));
                const int k = std::abs(i - j);
                EXPECT_EQ(h(i, j), h(k + 1, 1)) << i << "," << j;
            }
    }
}

TEST(Hamiltonian, VminStaysAtStartWhenNoValueIsBelow)
{
    auto s = flatState(10, 1e8);
    s->vmin = -5;
    Hamiltonian(*s, 10, kMass);
    EXPECT_EQ(s->vmin, 1e8);

    s->vgrid[4] = -3.5;
    s->vgrid[7] = -7.25;
    Hamiltonian(*s, 10, kMass);
    EXPECT_EQ(s->vmin, -7.25);
}

// The build hears a stop every 16 rows (it takes seconds at thousands of points): a stop at
// the first question ends it there, and an observer that never stops changes no bit.
TEST(Hamiltonian, StopsWhenAskedAndChangesNoBitOtherwise)
{
    struct StopAt : RunObserver {
        explicit StopAt(int at) : at(at) {}
        bool stopRequested() override { return ++asked == at; }
        int at;
        int asked = 0;
    };
    const int n = 100;
    auto plain = flatState(n, 0);
    plain->vgrid[7] = 250;
    auto watched = flatState(n, 0);
    watched->vgrid[7] = 250;
    ASSERT_TRUE(Hamiltonian(*plain, n, kMass));
    StopAt never(0);
    ASSERT_TRUE(Hamiltonian(*watched, n, kMass, &never));
    EXPECT_EQ(never.asked, n / 16);
    for (int j = 1; j <= n; ++j)
        ASSERT_EQ(0, std::memcmp(plain->hmat.column(j) + 1, watched->hmat.column(j) + 1, sizeof(double) * n)) << j;

    StopAt first(1);
    EXPECT_FALSE(Hamiltonian(*watched, n, kMass, &first));
    EXPECT_EQ(first.asked, 1);
}

// Free particle in the periodic box: eigenvalues 2 p^2 T0, p = 0, +-1, ..., N/2, to about
// 1e-8 relative because pi is taken to ten digits.
TEST(Hamiltonian, FreeParticleLevels)
{
    for (int n : {10, 20}) {
        SCOPED_TRACE(n);
        auto s = flatState(n, 0);
        Hamiltonian(*s, n, kMass);
        const double t0 = s->hmat(n / 2 + 1, 1) * (n / 2 % 2 == 0 ? 1 : -1);
        std::vector<double> expected{0};
        for (int p = 1; p < n / 2; ++p) {
            expected.push_back(2.0 * p * p * t0 * kHartree);
            expected.push_back(2.0 * p * p * t0 * kHartree);
        }
        expected.push_back(2.0 * (n / 2) * (n / 2) * t0 * kHartree);

        tridiag(*s, n);
        ASSERT_EQ(eigen(*s, n), EigenStatus::Success);
        const double tolerance = 1e-8 * expected.back();
        for (int j = 1; j <= n; ++j)
            EXPECT_NEAR(s->d[j], expected[j - 1], tolerance) << "level " << j;
    }
}

// The periodic grid's constant mode is a zero-kinetic-energy state with the true pi: the row
// sum of the kinetic matrix vanishes above the window's grids. Up to 710 points the ten-digit pi
// stays, bit for bit, and leaves that mode a small kinetic energy.
TEST(Hamiltonian, FullPiAboveTheWindowsGrids)
{
    for (const int n : {710, 712}) {
        SCOPED_TRACE(n);
        auto s = flatState(n, 0);
        Hamiltonian(*s, n, kMass);
        const std::vector<double>& x = s->xgrid;
        const double box = (((x[n] + x[n]) - x[n - 1]) - x[1]) / kBohr;
        const double pi = n <= 710 ? 3.141592654 : 3.14159265358979323846;
        // i - j = N/2: sin(pi/2) is 1, so the element is +-T0 itself.
        EXPECT_EQ(std::fabs(s->hmat(n / 2 + 1, 1)), (pi * pi) / ((kAmu * kMass) * (box * box)));
        double constantMode = 0;
        for (int j = 1; j <= n; ++j)
            constantMode += s->hmat(1, j);
        if (n <= 710) {
            EXPECT_GT(std::fabs(constantMode), 1e-9 * s->hmat(1, 1));
        } else {
            EXPECT_LT(std::fabs(constantMode), 1e-12 * s->hmat(1, 1));
        }
    }
}

} // namespace
} // namespace quorin
