#pragma once
// Symmetric eigensolver: Householder reduction to tridiagonal form (A = Q T Q^T with Q
// orthogonal, accumulated in hmat), then QL iterations with implicit shifts, ordering and
// conversion to cm-1.
#include "engine/observer.h"
#include "engine/workspace.h"

namespace quorin {

/// Outcome of the QL iterations.
enum class EigenStatus { Success, NoConvergence, Cancelled };

/// Builds of the solver's inner loops. Every build gives the same bits; they differ in speed.
enum class SolverPath {
    Automatic, ///< the fastest build this processor runs
    Portable,  ///< plain code for every processor
    Avx2,      ///< AVX2 vectors (no FMA), for x86-64 processors that have them
};

/// Whether this build and this processor can run path (Automatic and Portable always can).
bool solverPathAvailable(SolverPath path);

/// |a| with the sign of b; b = 0 (and -0) gives +|a|.
double sign(double a, double b);

/// Householder reduction of hmat(1..n, 1..n) (lower triangle read; hartree): on return hmat
/// holds Q, d(1..n) the diagonal and e(2..n) the sub-diagonal of T (e(1) = 0).
/// \param[in] path : the build of the inner loops; one that is not available runs Portable
/// \param[in] vectors : false skips the accumulation of Q (hmat is then left as the reduction
///                      had it); d and e are the same bits either way
/// \param[in] observer : optional; stopRequested() is asked every few steps of the reduction
///                       and of the accumulation (no pump() there), a few milliseconds apart
///                       at any N. The checks change no bit of the results.
/// \returns Success; Cancelled when the observer asked to stop (hmat, d and e are then partly
///          transformed)
EigenStatus tridiag(Workspace& w, int n, SolverPath path = SolverPath::Automatic, bool vectors = true,
                    RunObserver* observer = nullptr);

/**
 * QL iterations on d, e with the rotations applied to hmat, then ascending order (<=, the last
 * of equal values wins) and conversion of d to cm-1.
 * \param[in,out] w : d, e and hmat from tridiag; on success d(1..n) the levels in cm-1 and
 *                    column j of hmat the eigenvector of level j (components 1..n)
 * \param[in] observer : optional; pump() once per converged level, stopRequested() after it,
 *                      and stopRequested() alone every 64 rows while queued rotations are
 *                      applied to hmat and every 64 levels while they are ordered. hmat may
 *                      lag behind d during the iterations: read it after the return
 * \param[in] path : the build of the inner loops; one that is not available runs Portable
 * \param[in] vectors : false leaves hmat alone (levels only); the levels are the same bits
 * \returns Success; NoConvergence on a 31st sweep for one level (d and hmat are then partly
 *          transformed); Cancelled when the observer asked to stop
 */
EigenStatus eigen(Workspace& w, int n, RunObserver* observer = nullptr, SolverPath path = SolverPath::Automatic,
                  bool vectors = true);

} // namespace quorin
