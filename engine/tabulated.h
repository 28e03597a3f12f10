#pragma once
// A tabulated potential put onto the grid of a run: copied when it already is that grid,
// resampled by a natural cubic spline otherwise.
#include <vector>

#include "engine/problem.h"

namespace quorin {

/// True when the curve can be resampled: at least two points, as many V as x, and x strictly
/// increasing (so no interval of the spline has zero width; a NaN abscissa is refused too).
bool usableList(const PointCurve& curve);

/// Natural cubic spline through the points of the curve: writes the second derivatives
/// y2(1..n) (cm-1/A^2, 1-based, point i of y2 is point i - 1 of the curve); y2 is resized
/// to n + 1.
void spline(const PointCurve& curve, std::vector<double>& y2);

/// Spline value at x (angstrom) in cm-1, bracketing x by bisection. Sets bad = true when the
/// bracketing interval has zero width (the value is then meaningless but finite).
double splint(const PointCurve& curve, const std::vector<double>& y2, double x, bool& bad);

/// Order of the Floater-Hormann interpolation (Interpolation::Rational): a blend of the
/// polynomials of degree 5 through each six neighbouring points, error O(h^6), no real poles.
inline constexpr int kRationalOrder = 5;

/// The barycentric weights of the Floater-Hormann interpolation of order min(kRationalOrder,
/// n - 1) through the points of the curve: w(k) = (-1)^(k-d) sum over i from max(0, k-d) to
/// min(k, n-1-d) of the product over j = i..i+d, j != k, of 1 / |x(k) - x(j)|. 0-based.
std::vector<double> rationalWeights(const PointCurve& curve);

/// The Floater-Hormann interpolant at x (angstrom), cm-1: sum w(k) V(k) / (x - x(k)) over
/// sum w(k) / (x - x(k)); V(k) itself at a point of the curve.
double rationalValue(const PointCurve& curve, const std::vector<double>& w, double x);

/// True when the curve is taken as the grid as it stands: not told to resample, N equal to its
/// number of points and every step exactly the same in double arithmetic.
bool curveIsGrid(const Grid& grid, const PointCurve& curve);

/// Makes the range of the grid the one used: the curve is resampled onto xmin..xmax unless
/// they are exactly its first and last x (then an evenly spaced curve of N points already is
/// that grid). For a range given explicitly rather than taken from the points.
void resampleOntoRange(PointCurve& curve, const Grid& grid);

/// Puts the curve onto the grid: direct copy when curveIsGrid, else resampling over the grid
/// rule by the curve's interpolation (the natural cubic spline, or the rational one).
///
/// @param[in] grid : xmin, xmax in angstrom and the point count N (only N on the direct path)
/// @param[in] curve : the points, sorted by x
/// @param[in,out] y2 : second derivatives (cm-1/A^2, 1-based), rewritten on the spline path only
///     (the rational path keeps its weights there, 0-based)
/// @param[out] xgrid, vgrid : grid abscissae (A) and potential (cm-1), 1..N; entries above N
///     keep what they held. Nothing at all is written when the curve is refused.
/// @returns true when the grid was filled, false for an unusable curve (see usableList)
bool Setpot(const Grid& grid, const PointCurve& curve, std::vector<double>& y2, std::vector<double>& xgrid,
            std::vector<double>& vgrid);

} // namespace quorin
