#include "potentials/tabulated.h"

#include <algorithm>

#include "potentials/analytic.h"

namespace quorin {

bool usableList(const PointList& list)
{
    const int n = list.ndata;
    if (n < 2 || n > kMaxPoints)
        return false;
    // Written as !(a < b) so that a NaN abscissa is refused as well.
    for (int i = 1; i < n; ++i)
        if (!(list.xa[i] < list.xa[i + 1]))
            return false;
    return true;
}

void spline(const PointList& list, GridArray& y2)
{
    const int n = std::min<int>(list.ndata, kMaxPoints);
    if (n < 1)
        return;

    // Private copies and the work list, zeroed on every call.
    GridArray x{};
    GridArray y{};
    GridArray u{};
    for (int i = 1; i <= n; ++i) {
        x[i] = list.xa[i];
        y[i] = list.ya[i];
    }

    // Natural end: second derivative 0 at the first point.
    y2[1] = 0;
    u[1] = 0;
    // Forward sweep of the tridiagonal system for the second derivatives.
    for (int i = 2; i <= n - 1; ++i) {
        const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const double p = sig * y2[i - 1] + 2;
        y2[i] = (sig - 1) / p;
        u[i] = (6 * ((y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1])) / (x[i + 1] - x[i - 1])
                - sig * u[i - 1])
               / p;
    }
    // Natural end at the last point, then back-substitution.
    y2[n] = 0;
    for (int k = n - 1; k >= 1; --k)
        y2[k] = y2[k] * y2[k + 1] + u[k];
}

double splint(const PointList& list, const GridArray& y2, double x, bool& bad)
{
    const int n = std::min<int>(list.ndata, kMaxPoints);
    if (n < 1) {
        bad = true;
        return 0;
    }

    // Bisection: ends with hi the smallest index in 2..n whose xa exceeds x (n when none
    // does) and lo = hi - 1, so x beyond either end uses the end interval.
    int lo = 1;
    int hi = n;
    while (hi - lo > 1) {
        const int k = (hi + lo) / 2;
        if (list.xa[k] > x)
            hi = k;
        else
            lo = k;
    }

    const double h = list.xa[hi] - list.xa[lo];
    if (h == 0) {
        // Zero-width interval: no spline exists here. Return the tabulated value so the
        // caller gets a finite number while it reports the list.
        bad = true;
        return list.ya[lo];
    }
    const double a = (list.xa[hi] - x) / h;
    const double b = (x - list.xa[lo]) / h;
    return a * list.ya[lo] + b * list.ya[hi]
           + (h * h * ((a * (a * a) - a) * y2[lo] + (b * (b * b) - b) * y2[hi])) / 6;
}

bool Setpot(const GridSpec& grid, const PointList& list, GridArray& y2, GridArray& xgrid, GridArray& vgrid,
            Services& services)
{
    // Checked before anything is written, so a refused list leaves the grid as it was and
    // nothing outside xa(1..711), ya(1..711) is ever read.
    if (!usableList(list)) {
        services.message(kBadDataTitle, kBadDataText);
        return false;
    }
    const int n = list.ndata;

    // The list is the grid when N equals its count and every step is exactly the same in
    // double arithmetic. All intervals are compared, with no early exit.
    bool uniform = true;
    for (int i = 2; i <= n - 1; ++i)
        if (list.xa[i + 1] - list.xa[i] != list.xa[i] - list.xa[i - 1])
            uniform = false;

    if (grid.ngrid == static_cast<double>(n) && uniform) {
        // Direct path: the grid spans the list whatever xmin and xmax say.
        for (int i = 1; i <= n; ++i) {
            xgrid[i] = list.xa[i];
            vgrid[i] = list.ya[i];
        }
        return true;
    }

    // Spline path on the grid rule: each x(i) from xmin, the count rounded, the step from N.
    spline(list, y2);
    const int count = gridCount(grid.ngrid);
    bool bad = false;
    for (int i = 1; i <= count; ++i) {
        const double step = (grid.xmax - grid.xmin) / (grid.ngrid - 1);
        xgrid[i] = grid.xmin + (i - 1) * step;
        vgrid[i] = splint(list, y2, xgrid[i], bad);
    }
    if (bad) {
        // Cannot happen for a list that passed usableList; kept so a zero-width interval is
        // reported once, never per grid point.
        services.message(kBadDataTitle, kBadDataText);
        return false;
    }
    return true;
}

} // namespace quorin
