// The iterative solver on random potentials, steep or flat, against a dense eigensolver of the
// same grid Hamiltonian (Eigen's, written out element by element with true pi).
//
// The input's bytes, read in order (missing bytes read as 0):
//   0      N = 402 + 2 (b % 50): grids just above the solver's dense limit of 400 points
//   1      K = 1 + b % 6 levels
//   2      mass = 10^(b / 64 - 1.5) amu (0.03 to 2.5)
//   3      shape: b % 4 = 0 a harmonic well, 1 a Morse well, 2 a flat box, 3 nine knots joined
//          by straight lines (bytes 8 .. 16, each 0 .. 2,550 cm-1)
//   4, 5   a wall at the low-x end: height 10^(b4 % 32) cm-1, falling over (1 + b5 % 64)
//          hundredths of the range (steep when short)
//   6, 7   the same at the high-x end
// on x from 0 to 1 A.
//
// Properties checked:
// - solveLowest() gives K finite, ascending levels or refuses (NoConvergence, LevelsNotFinite),
//   never anything else, and never crashes;
// - its levels agree with the dense ones to 1e-6 cm-1 plus the dense solver's own rounding
//   (1e-13 of the largest element it keeps). The dense reference keeps the points where V is
//   below the highest level found plus 1e8 times the grid's largest kinetic energy |T|: leaving
//   out a point i raises a level by at most |T|^2 / (V(i) - E), which the tolerance adds for
//   each point left out, while keeping V up to 1e31 cm-1 would drown the reference in its own
//   rounding. (Were the highest level found too high, the reference would only keep more.)
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

#include <Eigen/Dense>

#include "engine/iterative_solver.h"
#include "engine/units.h"
#include "fuzz/fuzz_check.h"

using namespace quorin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto byte = [&](std::size_t i) -> int { return i < size ? data[i] : 0; };
    const int n = 402 + 2 * (byte(0) % 50);
    const int K = 1 + byte(1) % 6;
    const double mass = std::pow(10.0, byte(2) / 64.0 - 1.5);
    std::vector<double> x(static_cast<std::size_t>(n)), V(x.size());
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / (n - 1);
        x[static_cast<std::size_t>(i)] = t;
        double v = 0;
        switch (byte(3) % 4) {
        case 0:
            v = 2e5 * (t - 0.5) * (t - 0.5);
            break;
        case 1: {
            const double e = 1 - std::exp(-8 * (t - 0.4));
            v = 3e4 * e * e;
            break;
        }
        case 2:
            v = 0;
            break;
        default: {
            const double at = t * 8;
            const int k = std::min(7, static_cast<int>(at));
            const double a = 10.0 * byte(8 + static_cast<std::size_t>(k));
            const double b = 10.0 * byte(9 + static_cast<std::size_t>(k));
            v = a + (at - k) * (b - a);
            break;
        }
        }
        const double low = std::pow(10.0, byte(4) % 32), lowWidth = (1 + byte(5) % 64) / 100.0;
        const double high = std::pow(10.0, byte(6) % 32), highWidth = (1 + byte(7) % 64) / 100.0;
        if (byte(4) != 0)
            v += low * std::exp(-t / lowWidth * 40);
        if (byte(6) != 0)
            v += high * std::exp(-(1 - t) / highWidth * 40);
        V[static_cast<std::size_t>(i)] = v;
    }

    const auto run = solveLowest(x, V, mass, K);
    if (const RunError* e = std::get_if<RunError>(&run)) {
        FUZZ_CHECK(*e == RunError::NoConvergence || *e == RunError::LevelsNotFinite);
        return 0;
    }
    const IterativeLevels& found = std::get<IterativeLevels>(run);
    FUZZ_CHECK(static_cast<int>(found.levels.size()) == K);
    for (int v = 0; v < K; ++v) {
        FUZZ_CHECK(std::isfinite(found.levels[static_cast<std::size_t>(v)]));
        if (v > 0)
            FUZZ_CHECK(found.levels[static_cast<std::size_t>(v) - 1] <= found.levels[static_cast<std::size_t>(v)]);
    }

    // The dense reference on the points a level can reach.
    const double dx = 1.0 / (n - 1);
    const double box = n * dx / kBohr;
    const double t0 = kPiFull * kPiFull / (kAmu * mass * box * box); // hartree
    const double kineticMax = 2 * (n / 2.0) * (n / 2.0) * t0 * kHartree; // cm-1
    const double top = found.levels[static_cast<std::size_t>(K) - 1];
    const double cut = top + 1e8 * kineticMax;
    std::vector<int> kept;
    double largest = kineticMax;
    for (int i = 0; i < n; ++i)
        if (V[static_cast<std::size_t>(i)] < cut) {
            kept.push_back(i);
            largest = std::max(largest, std::abs(V[static_cast<std::size_t>(i)]));
        }
    if (static_cast<int>(kept.size()) < K)
        return 0;
    const auto m = static_cast<Eigen::Index>(kept.size());
    Eigen::MatrixXd H(m, m);
    for (Eigen::Index a = 0; a < m; ++a)
        for (Eigen::Index b = 0; b < m; ++b) {
            const int k = kept[static_cast<std::size_t>(a)] - kept[static_cast<std::size_t>(b)];
            if (k == 0) {
                H(a, b) = t0 * (static_cast<double>(n) * n + 2) / 6 + V[static_cast<std::size_t>(kept[static_cast<std::size_t>(a)])] / kHartree;
            } else {
                const double s = std::sin(kPiFull * k / n);
                H(a, b) = (k % 2 != 0 ? -t0 : t0) / (s * s);
            }
        }
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> dense(H, Eigen::EigenvaluesOnly);
    FUZZ_CHECK(dense.info() == Eigen::Success);
    // Leaving out point i raises a level by at most (T u)(i)^2 / (V(i) - E) <= |T|^2 / (V(i) - E).
    const double removed = static_cast<double>(n) - static_cast<double>(m);
    const double tolerance = 1e-6 + 1e-13 * largest + removed * kineticMax * kineticMax / (cut - top);
    for (int v = 0; v < K; ++v)
        FUZZ_CHECK(std::abs(found.levels[static_cast<std::size_t>(v)] - dense.eigenvalues()(v) * kHartree) <= tolerance);
    return 0;
}
