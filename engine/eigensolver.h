#pragma once
// Symmetric eigensolver: Householder reduction to tridiagonal form (A = Q T Q^T with Q
// orthogonal, accumulated in hmat), then QL iterations with implicit shifts, ordering and
// conversion to cm-1.
#include "engine/observer.h"
#include "engine/workspace.h"

namespace quorin {

/// Outcome of the QL iterations.
enum class EigenStatus { Success, NoConvergence, Cancelled };

/// |a| with the sign of b; b = 0 (and -0) gives +|a|.
double sign(double a, double b);

/// Householder reduction of hmat(1..n, 1..n) (lower triangle read; hartree): on return hmat
/// holds Q, d(1..n) the diagonal and e(2..n) the sub-diagonal of T (e(1) = 0).
void tridiag(Workspace& w, int n);

/**
 * QL iterations on d, e with the rotations applied to hmat, then ascending order (<=, the last
 * of equal values wins) and conversion of d to cm-1.
 * \param[in,out] w : d, e and hmat from tridiag; on success d(1..n) the levels in cm-1 and
 *                    column j of hmat the eigenvector of level j (components 1..n)
 * \param[in] observer : optional; pump() once per converged level, stopRequested() after it
 * \returns Success; NoConvergence on a 31st sweep for one level (d and hmat are then partly
 *          transformed); Cancelled when the observer asked to stop
 */
EigenStatus eigen(Workspace& w, int n, RunObserver* observer = nullptr);

} // namespace quorin
