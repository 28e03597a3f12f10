#pragma once
#include "engine/observer.h"
#include "engine/workspace.h"

namespace quorin {

/// Builds the N x N Fourier grid Hamiltonian (hartree) into hmat(1..N, 1..N) from xgrid
/// (angstrom), vgrid (cm-1) and the mass (amu), N = n (a whole number, 2 or more, within the
/// workspace), and sets vmin (cm-1).
/// T0 = pi^2 / ((amu*m) * L^2), diagonal K + V/hartree, off-diagonal (-1)^(i-j) T0/sin^2(pi(i-j)/N),
/// with pi = hamiltonianPi(n).
/// \param[in] observer : optional; stopRequested() is asked every 16 rows (at 5000 points a
///                       few milliseconds of work, the whole build some seconds)
/// \returns false when the observer stopped the build (the matrix is then partly built)
bool Hamiltonian(Workspace& w, int n, double mass, RunObserver* observer = nullptr);

/// The pi of the kinetic matrix for N grid points: the ten-digit kPi up to
/// kTenDigitPiMaxPoints (the window's grids, bit for bit as they always were), kPiFull above.
double hamiltonianPi(int n);

} // namespace quorin
