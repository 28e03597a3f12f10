#pragma once
// The lowest levels and vectors of a large grid without its matrix: the Fourier grid
// Hamiltonian applied by FFTs (fgh_operator.h) and a preconditioned block eigensolver.
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "engine/observer.h"
#include "engine/problem.h"

namespace quorin {

/// The K lowest levels and their vectors from solveLowest().
struct IterativeLevels {
    int points = 0;                  ///< N
    std::vector<double> levels;      ///< E(v), cm-1, ascending, v = 0 .. K-1 (0-based), not shifted by vmin
    std::vector<double> vectors;     ///< column-major N x K: component i of level v at [v N + i], unit length, sign fixed by fixSign()
    std::vector<double> residuals;   ///< |H u - E u| of each level, hartree
    int iterations = 0;              ///< block iterations done, the coarser start grids' included
    int products = 0;                ///< H v products done (one per column), the start grids' included
};

/// Iteration cap of solveLowest(): past it the run ends with RunError::NoConvergence.
inline constexpr int kIterativeMaxIterations = 1000;

/**
 * The K lowest eigenpairs of the Fourier grid Hamiltonian on an even grid, with true pi.
 *
 * Locally optimal block preconditioned conjugate gradients (LOBPCG) on H applied through FFTs,
 * with the kinetic energy as preconditioner in Fourier space (the potential's diagonal instead
 * on the points of a steep wall, where V passes the grid's kinetic energies) and a few guard
 * vectors beyond K.
 * A level is converged when |H u - E u| is below 1e-11 hartree, or on very fine grids below
 * 50 eps |H| (eps the double's rounding unit, |H| the largest kinetic energy plus the largest
 * |V|), where rounding makes 1e-11 unreachable. A level's error is about |H u - E u|^2 / gap,
 * which puts it within 1e-8 cm-1 of the dense eigensolver on the same matrix. Small grids
 * (400 points or fewer, or K close to N / 3) are solved densely with the same matrix; larger
 * ones start from the block of a grid a quarter as fine, Fourier-interpolated.
 *
 * \param[in] x : grid abscissae, angstrom, equally spaced and increasing, N values (N even, 4 or more)
 * \param[in] V : potential at each point, cm-1, N finite values
 * \param[in] mass : reduced mass, amu, finite and above 0
 * \param[in] K : number of levels wanted, 1 .. N
 * \param[in] observer : optional; pumped once per block iteration with progress (the fraction
 *            of the K levels converged) and polled for a stop
 * \param[in] maxIterations : block iterations on the finest grid before NoConvergence
 * \param[in] levelsOnly : the caller uses the levels alone: a level also counts as converged
 *            once its residual bounds its error (residual^2 / gap to its neighbours) below
 *            1e-9 cm-1, which well-separated levels reach at a far larger residual than the
 *            vectors need. Levels close to a neighbour still need the residual tolerance.
 * \returns the levels, or RunError::OddCount (N odd), TooFew (N below 4), BadList (x and V of
 *          different lengths, K out of range, x not increasing), Mass, PotentialNotFinite,
 *          NoConvergence (not converged after maxIterations), LevelsNotFinite,
 *          Cancelled (the observer asked to stop).
 */
std::variant<IterativeLevels, RunError> solveLowest(const std::vector<double>& x, const std::vector<double>& V,
                                                    double mass, int K, RunObserver* observer = nullptr,
                                                    bool levelsOnly = false, int maxIterations = kIterativeMaxIterations);

/**
 * The sign rule of eigenvectors: the first component (from grid point 1) whose magnitude is
 * above 1e-6 of the largest is made positive, by flipping the whole vector if needed. Small
 * ripples near the grid ends, whose sign rounding can change, do not decide. A zero vector
 * stays as it is.
 * \param[in,out] v : the eigenvector, any index base
 */
void fixSign(std::span<double> v);

/**
 * The energy below which a level counts as bound, cm-1: the lower of the two grid-end
 * potentials, or for a periodic potential (the cosine series) its maximum on the grid.
 * \param[in] V : potential at each grid point, cm-1, at least one value
 */
double boundThreshold(std::span<const double> V, bool periodic);

/**
 * The number of levels below `threshold` (cm-1), at least one.
 * \param[in] levels : E(v), cm-1, ascending
 */
int boundLevelCount(std::span<const double> levels, double threshold);

/**
 * Semiclassical estimate of the number of levels below `threshold` (cm-1):
 * 1/pi times the integral of sqrt(2 m (threshold - V)) over the grid, plus one half, rounded
 * down; at least one. For choosing K before an iterative run; the count itself comes from
 * boundLevelCount() on the levels.
 * \param[in] x : angstrom, equally spaced; \param[in] V : cm-1; \param[in] mass : amu
 */
int semiclassicalLevelCount(std::span<const double> x, std::span<const double> V, double mass, double threshold);

/// Memory of the dense path on N points, bytes, its whole working set: the (N + 1)^2 matrix,
/// with `vectors` the packed reflections (N (N + 1) / 2 doubles) and the accumulation's block
/// beside it, and the grid's and the levels' arrays: about 8 N^2, or 12 N^2 with the vectors.
double denseMemoryBytes(double points, bool vectors = true);

/// Memory of the iterative path on N points for K levels, bytes, its whole working set: the
/// blocks of the block eigensolver (about 13 (K + guard) columns of N doubles), the FFT's
/// buffers, the grid's arrays and the K vectors handed back (twice, as found and as kept).
double iterativeMemoryBytes(double points, int K);

/// A wall higher than the grid can resolve: V passes kWallLimitFactor times the grid's largest
/// kinetic energy above its m-th lowest value.
struct SteepWall {
    double x = 0;          ///< where V is highest, angstrom
    double V = 0;          ///< V there, cm-1
    double limit = 0;      ///< the height the grid resolves, cm-1 (on V's own scale)
    bool lowEnd = true;    ///< the wall lies on the low-x side of the well (else on its high-x side)
    bool atEnd = false;    ///< V is beyond the limit at that grid end too: moving the end there cures it
    std::optional<double> edge; ///< the grid point nearest the wall where V is back below the limit, angstrom (none when V never is)
};

/// Height above the potential's floor, in the grid's largest kinetic energies pi^2 / (2 m dx^2),
/// beyond which a wall is more than a grid resolves: a vector falls there by e^-3000 per grid
/// step, so the values beyond change no level, yet their size takes the matrix's dynamic range
/// past what double precision keeps (the dense solver's error is about eps times the largest
/// element).
inline constexpr double kWallLimitFactor = 1e6;

/**
 * The steep wall of a potential on the grid, if it has one (see SteepWall): for the sentence of
 * a run that failed. The floor is the 16th lowest grid value.
 * \param[in] x : angstrom, equally spaced, 2 or more; \param[in] V : cm-1; \param[in] mass : amu
 */
std::optional<SteepWall> steepWall(std::span<const double> x, std::span<const double> V, double mass);

} // namespace quorin
