#include "engine/grid_hamiltonian.h"

#include <cmath>
#include <vector>

#include "engine/rounding.h"
#include "engine/units.h"

namespace quorin {

double hamiltonianPi(int n)
{
    return n <= kTenDigitPiMaxPoints ? kPi : kPiFull;
}

bool Hamiltonian(Workspace& s, int n, double mass, RunObserver* observer)
{
    const std::vector<double>& x = s.xgrid;
    const std::vector<double>& v = s.vgrid;
    Matrix& h = s.hmat;
    const double nn = n;

    // Box length: the span of the grid plus one more spacing, N * dx for an even grid.
    const double boxAngstrom = ((x[n] + x[n]) - x[n - 1]) - x[1];
    const double box = boxAngstrom / kBohr;
    const double pi = hamiltonianPi(n);
    const double t0 = (pi * pi) / ((kAmu * mass) * (box * box));

    // Kinetic diagonal T0 (N^2 + 2) / 6, computed in its three-term form.
    const double c = roundHalfEven((nn - 2) / 2);
    const double kinetic = ((nn - 2) * (nn - 1) / 6 + 1 + c) * t0;
    const double theta = pi / nn;

    // Potential in hartree; vmin keeps cm-1.
    std::vector<double> vh(static_cast<std::size_t>(n) + 1);
    s.vmin = kVminStart;
    for (int i = 1; i <= n; ++i) {
        vh[i] = v[i] / kHartree;
        if (s.vmin > v[i])
            s.vmin = v[i];
    }

    // Lower triangle row by row, each off-diagonal element mirrored at once:
    // H(i, j) = (-1)^(i-j) T0 / sin^2(pi (i - j) / N).
    for (int i = 1; i <= n; ++i) {
        if (observer && (i & 15) == 0 && observer->stopRequested())
            return false;
        for (int j = 1; j <= i; ++j) {
            if (j == i) {
                h(i, i) = kinetic + vh[i];
                continue;
            }
            const int k = i - j;
            const double sk = std::sin(k * theta);
            double value = (1 / sk) * ((1 / sk) * t0);
            if (k % 2 == 1)
                value = -value;
            h(i, j) = value;
            h(j, i) = value;
        }
    }
    return true;
}

} // namespace quorin
