#pragma once
// A stored point list put onto the grid of a run: copied when it already is that grid,
// resampled by a natural cubic spline otherwise.
#include "potentials/grid_arrays.h"
#include "ui/services/services.h"

namespace quorin {

/// Natural cubic spline through points 1..ndata of the list: writes the second derivatives
/// y2(1..ndata) (cm-1/A^2). Reads and writes nothing outside 1..min(ndata, 711).
void spline(const PointList& list, GridArray& y2);

/// Spline value at x (angstrom) in cm-1, bracketing x by bisection. Sets bad = true when the
/// bracketing interval has zero width (the value is then meaningless but finite).
double splint(const PointList& list, const GridArray& y2, double x, bool& bad);

/// Puts the list onto the grid: direct copy when ngrid equals ndata and the spacing is
/// exactly uniform, else spline resampling over the grid rule. On an unusable list (fewer
/// than two points, count outside 0..711, a zero-width interval, repeated x) shows
/// "bad data list" titled "ERROR" once and returns false.
bool Setpot(const GridSpec& grid, const PointList& list, GridArray& y2, GridArray& xgrid, GridArray& vgrid,
            Services& services);

} // namespace quorin
