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

/// True when the curve is taken as the grid as it stands: not told to resample, N equal to its
/// number of points and every step exactly the same in double arithmetic.
bool curveIsGrid(const Grid& grid, const PointCurve& curve);

/// Makes the range of the grid the one used: the curve is resampled onto xmin..xmax unless
/// they are exactly its first and last x (then an evenly spaced curve of N points already is
/// that grid). For a range given explicitly rather than taken from the points.
void resampleOntoRange(PointCurve& curve, const Grid& grid);

/// Puts the curve onto the grid: direct copy when curveIsGrid, else spline resampling over
/// the grid rule.
///
/// @param[in] grid : xmin, xmax in angstrom and the point count N (only N on the direct path)
/// @param[in] curve : the points, sorted by x
/// @param[in,out] y2 : second derivatives (cm-1/A^2, 1-based), rewritten on the spline path only
/// @param[out] xgrid, vgrid : grid abscissae (A) and potential (cm-1), 1..N; entries above N
///     keep what they held. Nothing at all is written when the curve is refused.
/// @returns true when the grid was filled, false for an unusable curve (see usableList)
bool Setpot(const Grid& grid, const PointCurve& curve, std::vector<double>& y2, std::vector<double>& xgrid,
            std::vector<double>& vgrid);

} // namespace quorin
