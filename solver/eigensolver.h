#pragma once
// Symmetric eigensolver: Householder reduction to tridiagonal form (A = Q T Q^T with Q
// orthogonal, accumulated in hmat), then QL iterations with implicit shifts, ordering and
// conversion to cm-1.
#include "solver/solver_state.h"
#include "ui/services/grid_control.h"
#include "ui/services/services.h"

namespace quorin {

/// |a| with the sign of b; b = 0 (and -0) gives +|a|.
double sign(double a, double b);

/// Householder reduction of hmat(1..n, 1..n) (lower triangle read): on return hmat holds Q,
/// d(1..n) the diagonal and e(2..n) the sub-diagonal of T (e(1) = 0).
void tridiag(SolverState& s, int n);

/// QL iterations on d, e with the rotations applied to hmat; pumps events once per
/// converged level. On a 31st sweep shows "Too many iterations" titled "TQLI ERROR", sets
/// errflag = 1 and returns false at once. Otherwise orders ascending (<=, last equal wins),
/// converts d to cm-1 and returns true. The table fill is separate (fillLevelTables).
bool eigen(SolverState& s, int n, Services& services);

} // namespace quorin
