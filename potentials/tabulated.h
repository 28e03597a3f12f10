#pragma once
// A stored point list put onto the grid of a run: copied when it already is that grid,
// resampled by a natural cubic spline otherwise.
#include "potentials/grid_arrays.h"
#include "ui/services/services.h"

namespace quorin {

inline constexpr const char* kBadDataTitle = "ERROR";       ///< title of the bad-list message
inline constexpr const char* kBadDataText = "bad data list"; ///< text of the bad-list message

/// True when the list can be resampled: 2 to 711 points with strictly increasing x (so no
/// interval of the spline has zero width). Reads only xa(1..ndata) and only when ndata is
/// within 2..711.
bool usableList(const PointList& list);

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
///
/// @param[in] grid : xmin, xmax in angstrom and the point count N (only N on the direct path)
/// @param[in] list : the stored points, 1-based, sorted by x
/// @param[in,out] y2 : second derivatives (cm-1/A^2, 1-based), rewritten on the spline path only
/// @param[out] xgrid, vgrid : grid abscissae (A) and potential (cm-1), 1..N; entries above N
///     keep what they held. Nothing at all is written when the list is refused.
/// @returns true when the grid was filled, false after the message
bool Setpot(const GridSpec& grid, const PointList& list, GridArray& y2, GridArray& xgrid, GridArray& vgrid,
            Services& services);

} // namespace quorin
