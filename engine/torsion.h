#pragma once
// The periodic potential of a torsion from the points of a scan: a Fourier series fitted by
// least squares with its terms chosen by the data, and a periodic cubic spline through the
// points, each with its residuals and its leave-one-out error; the extrema of either, the
// number of equivalent minima, and the problem that solves the torsion on one period.
//
// Angles: theta = phi - origin in radians, phi the scanned dihedral; the origin is chosen by
// fourierFit (a point about which V is even when there is one, so that a cosine series
// describes it). Energies in cm-1.
//
// Fourier series: V(theta) = a0 + sum_k (a_k cos k theta + b_k sin k theta), k = 1..K.
// Order K: the smallest whose leave-one-out rms error is within 10 % (plus 1e-6 cm-1) of the
// smallest over K = 1 .. min(20, (n - 3) / 2) (two points at least left over), the leave-one-out residual of point i being
// e_i / (1 - h_ii) with h the hat matrix of the least-squares fit. Terms: each a_k and b_k
// whose magnitude is below max(3 standard errors, 0.01 cm-1) is left out and the rest fitted
// again, until every term left passes.
//
// Spline: the periodic cubic spline through the points (period 2 pi; second derivatives from
// the cyclic tridiagonal system of continuous first derivatives), its leave-one-out error from
// the spline through the other n - 1 points.
#include <optional>
#include <span>
#include <vector>

#include "engine/problem.h"

namespace quorin {

/// A periodic fit of V(theta).
struct PeriodicFit {
    enum class Kind { Fourier, Spline };
    Kind kind = Kind::Fourier;
    double origin = 0;              ///< phi of theta = 0, radians
    // Fourier series
    double constant = 0;            ///< a0, cm-1
    std::vector<double> cosine;     ///< a_k, cm-1, index k - 1 (0-based), 0 for a term left out
    std::vector<double> sine;       ///< b_k, cm-1, index k - 1
    std::vector<bool> cosineUsed;   ///< whether a_k is a term of the fit, index k - 1
    std::vector<bool> sineUsed;     ///< whether b_k is a term of the fit, index k - 1
    // Spline
    std::vector<double> x;          ///< theta of the points, radians, ascending, in [0, 2 pi)
    std::vector<double> y;          ///< V of the points, cm-1
    std::vector<double> y2;         ///< second derivatives, cm-1 / rad^2
    // Quality, for both
    std::vector<double> residuals;  ///< V of the point minus the fit, cm-1, in the order of the input
    double rms = 0;                 ///< rms of the residuals, cm-1
    double maxResidual = 0;         ///< largest |residual|, cm-1
    std::vector<double> looResiduals; ///< V of each point minus the fit without it, cm-1, in the order of the input
    double looRms = 0;              ///< rms of the leave-one-out residuals, cm-1 (infinite when undefined)
};

/// V of the fit at theta (radians, any value: the fit is periodic), cm-1.
double periodicValue(const PeriodicFit& fit, double theta);

/// dV/dtheta and d2V/dtheta2 at theta, cm-1/rad and cm-1/rad^2.
double periodicSlope(const PeriodicFit& fit, double theta);
double periodicCurvature(const PeriodicFit& fit, double theta);

/// True when the Fourier fit has no sine term and its cosine orders are among 1, 2, 3, 4, 6,
/// 12: the cosine series source takes it as it stands.
bool onlyCosineSeriesTerms(const PeriodicFit& fit);

/**
 * The cosine series {V1, V2, V3, V4, V6, V12, V0} of a Fourier fit of which
 * onlyCosineSeriesTerms holds: a0 + sum a_k cos k theta = V0 + sum (Vk / 2)(1 - cos k theta)
 * with Vk = -2 a_k and V0 = a0 + sum a_k. cm-1.
 */
CosSeries cosineSeriesOf(const PeriodicFit& fit);

/**
 * The Fourier fit of the points.
 * \param[in] phi : the scanned dihedral of each point, radians, all different modulo 2 pi
 * \param[in] energy : V of each point, cm-1
 * \returns the fit with its origin, or nothing for fewer than 4 points
 */
std::optional<PeriodicFit> fourierFit(std::span<const double> phi, std::span<const double> energy);

/**
 * The periodic cubic spline through the points, on the same origin as a Fourier fit.
 * \param[in] phi, energy : as fourierFit
 * \param[in] origin : phi of theta = 0, radians
 * \returns the spline, or nothing for fewer than 4 points
 */
std::optional<PeriodicFit> splineFit(std::span<const double> phi, std::span<const double> energy, double origin);

/// One extremum of a periodic fit.
struct Extremum {
    double theta = 0;   ///< radians, in [0, 2 pi)
    double value = 0;   ///< cm-1
    bool minimum = true;
};

/// The minima and maxima of the fit over one period, ascending in theta, found on 7200
/// samples and refined by bisection on the slope.
std::vector<Extremum> periodicExtrema(const PeriodicFit& fit);

/// Number of minima of the fit whose value lies within tolerance (cm-1) of the lowest.
int equivalentMinima(std::span<const Extremum> extrema, double tolerance);

/**
 * Where the grid of torsionProblem starts, theta in radians: 0 for the cosine series; for a
 * point list the highest maximum of the fit, so that the lowest value lies inside the grid and
 * not at its ends (where the run would take it for a minimum beyond the data).
 */
double torsionGridStart(const PeriodicFit& fit);

/**
 * The problem of the torsion on one period, x from 0 to 2 pi (N - 1) / N rad (onePeriodGrid),
 * x = theta - torsionGridStart(fit): the cosine series source when onlyCosineSeriesTerms holds,
 * otherwise the fit's values at the grid points as a point list. Mass = I, in amu angstrom^2
 * (the grid's x is the angle).
 * \param[in] points : N, even
 */
Problem torsionProblem(const PeriodicFit& fit, double inertia, int points);

/**
 * Grid points for a torsion of moment I whose potential rises at most barrier (cm-1) above its
 * lowest point: enough that the listed levels (N / 3) reach barrier + 30 kT at temperature
 * (K), even, from 120 to 710 (the window's largest grid).
 */
int torsionGridPoints(double inertia, double barrier, double temperature);

} // namespace quorin
