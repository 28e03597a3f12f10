#pragma once
// The two ways of scaling an eigenvector on the grid. The eigensolver gives unit vectors,
// sum over the grid points of psi(x_i)^2 = 1, which is what a matrix eigenvector is. A
// wavefunction to be compared with another grid or integrated numerically wants
// integral psi(x)^2 dx = 1 instead; on an evenly spaced grid of spacing dx the rectangle rule
// is that sum times dx, so psi_integral(x_i) = psi_sum(x_i) / sqrt(dx).
#include <span>
#include <vector>

#include "engine/solve.h"

namespace quorin {

/// How an eigenvector file or array is scaled.
enum class VectorNormalization {
    Sum,      ///< sum_i psi(x_i)^2 = 1 (dimensionless components, as the eigensolver gives them)
    Integral, ///< sum_i psi(x_i)^2 dx = 1 with dx in angstrom (components in angstrom^-1/2)
};

/**
 * The factor that turns a unit eigenvector of r into one with the chosen normalisation: 1 for
 * Sum, 1/sqrt(dx) for Integral, where dx = (x(N) - x(1)) / (N - 1) is the grid spacing in
 * angstrom. A run with fewer than 2 points or a grid of zero width gives 1 (no spacing to
 * scale by).
 */
double vectorScale(const Result& r, VectorNormalization normalization);

/**
 * Eigenvector of level v (0-based) of r, one component per grid point (0-based), scaled by
 * vectorScale(r, normalization). Each component is psi(x_i) * scale, computed alone, so Sum
 * gives back exactly the run's doubles.
 * \param[in] v : 0..r.points()-1; outside that the result is empty
 */
std::vector<double> normalizedVector(const Result& r, int v, VectorNormalization normalization);

} // namespace quorin
