#pragma once
// What a completed run says about its own problem, as values: listed levels that are not bound
// on the grid, a grid whose lowest potential value is at an end, a grid that runs beyond the
// tabulated points (where the spline extrapolates), and a cosine series whose grid is not a
// whole number of periods. Every front end turns them into its own words (text/), without the
// level check.
#include <variant>
#include <vector>

#include "engine/level_check.h"
#include "engine/solve.h"

namespace quorin {

/// Listed levels first..last (0-based v, ascending) lie at or above the potential at an end of
/// the grid: they are not bound on it.
struct UnboundLevelsWarning {
    int first = 0;
    int last = 0;
    int count = 0;   ///< how many of first..last are not bound (the rest are)
    int listed = 0;  ///< levels listed
};

/// The lowest grid value of V is at an end of the grid: the minimum may lie beyond it.
struct MinimumAtEndWarning {
    GridEnd end = GridEnd::First; ///< in grid order
    double x = 0;                 ///< that end, angstrom
    bool endOfData = false;       ///< a point list whose data end there or before: the data reach no further
    double dataEnd = 0;           ///< with endOfData, the tabulated x nearest that end, angstrom
};

/// The grid of a point list runs beyond its points: V there is the spline's extrapolation.
struct BeyondDataWarning {
    double below = 0;   ///< angstrom the grid reaches below the first point (0 when it does not)
    double above = 0;   ///< angstrom the grid reaches above the last point (0 when it does not)
    double dataMin = 0; ///< first tabulated x, angstrom
    double dataMax = 0; ///< last tabulated x, angstrom
};

/// The grid of a cosine series repeats after N dx; that is not a whole number of periods 2 pi.
struct NotWholePeriodWarning {
    double period = 0;       ///< N dx, radians
    double onePeriodXmax = 0; ///< the xmax that makes the grid one period: xmin + 2 pi (N - 1) / N
    double declared = 0;      ///< a periodic formula's own period, radians; 0 for the cosine series (2 pi)
};

/// The iterative solver was chosen but did not converge; the dense one ran on the same grid.
struct SolverFallbackWarning {
    int points = 0; ///< N
};

using ProblemWarning = std::variant<UnboundLevelsWarning, MinimumAtEndWarning, BeyondDataWarning, NotWholePeriodWarning,
                                    SolverFallbackWarning>;

/**
 * The warnings of a completed run, in the order of ProblemWarning's alternatives (each at most
 * once).
 * \param[in] r : the run
 * \param[in] listed : how many levels from v = 0 the caller lists (cut to N)
 */
std::vector<ProblemWarning> problemWarnings(const Result& r, int listed);

/// 2 pi as the grid of N points takes it: 2 kPi up to kTenDigitPiMaxPoints (the window's Force
/// 2 pi range), 2 kPiFull above.
double gridTwoPi(double points);

/// xmax of one period of the cosine series from 0 on N points: 2 pi (N - 1) / N, computed as the
/// window's Force 2 pi range computes it ((N - 1) 2 pi / N), 2 pi from gridTwoPi; of a
/// formula's own period instead when one is given (above 0).
double onePeriodXmax(double points, double period = 0);

/// The grid a cosine series runs on when no range is given: one period, 0 to onePeriodXmax(N).
Grid onePeriodGrid(double points);

/// True when the grid of N points from xmin to xmax repeats after a whole number of periods 2 pi
/// (to 1e-9 of the period): the grid's period N dx is m 2 pi for a whole m of 1 or more; of a
/// formula's own period instead when one is given (above 0).
bool wholePeriods(const Grid& grid, double period = 0);

} // namespace quorin
