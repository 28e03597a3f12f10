#pragma once
#include "engine/workspace.h"

namespace quorin {

/// Builds the N x N Fourier grid Hamiltonian (hartree) into hmat(1..N, 1..N) from xgrid
/// (angstrom), vgrid (cm-1) and the mass (amu), N = n (a whole number, 2 or more, within the
/// workspace), and sets vmin (cm-1).
/// T0 = pi^2 / ((amu*m) * L^2), diagonal K + V/hartree, off-diagonal (-1)^(i-j) T0/sin^2(pi(i-j)/N).
void Hamiltonian(Workspace& w, int n, double mass);

} // namespace quorin
