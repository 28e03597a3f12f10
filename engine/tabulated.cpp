#include "engine/tabulated.h"

#include <algorithm>
#include <cmath>

#include "engine/potentials.h"

namespace quorin {

bool usableList(const PointCurve& curve)
{
    const std::size_t n = curve.x.size();
    if (n < 2 || curve.V.size() != n)
        return false;
    // Written as !(a < b) so that a NaN abscissa is refused as well.
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (!(curve.x[i] < curve.x[i + 1]))
            return false;
    return true;
}

void spline(const PointCurve& curve, std::vector<double>& y2)
{
    const int n = static_cast<int>(std::min(curve.x.size(), curve.V.size()));
    y2.assign(static_cast<std::size_t>(n) + 1, 0.0);
    if (n < 1)
        return;

    // 1-based copies and the work list.
    std::vector<double> x(static_cast<std::size_t>(n) + 1, 0.0);
    std::vector<double> y(x.size(), 0.0);
    std::vector<double> u(x.size(), 0.0);
    for (int i = 1; i <= n; ++i) {
        x[i] = curve.x[static_cast<std::size_t>(i - 1)];
        y[i] = curve.V[static_cast<std::size_t>(i - 1)];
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

double splint(const PointCurve& curve, const std::vector<double>& y2, double x, bool& bad)
{
    const int n = static_cast<int>(std::min({curve.x.size(), curve.V.size(), y2.size() - std::min<std::size_t>(y2.size(), 1)}));
    if (n < 1) {
        bad = true;
        return 0;
    }
    auto xa = [&](int i) { return curve.x[static_cast<std::size_t>(i - 1)]; };
    auto ya = [&](int i) { return curve.V[static_cast<std::size_t>(i - 1)]; };

    // Bisection: ends with hi the smallest index in 2..n whose xa exceeds x (n when none
    // does) and lo = hi - 1, so x beyond either end uses the end interval.
    int lo = 1;
    int hi = n;
    while (hi - lo > 1) {
        const int k = (hi + lo) / 2;
        if (xa(k) > x)
            hi = k;
        else
            lo = k;
    }

    const double h = xa(hi) - xa(lo);
    if (h == 0) {
        // Zero-width interval: no spline exists here. Return the tabulated value so the
        // caller gets a finite number while it reports the list.
        bad = true;
        return ya(lo);
    }
    const double a = (xa(hi) - x) / h;
    const double b = (x - xa(lo)) / h;
    return a * ya(lo) + b * ya(hi) + (h * h * ((a * (a * a) - a) * y2[lo] + (b * (b * b) - b) * y2[hi])) / 6;
}

std::vector<double> rationalWeights(const PointCurve& curve)
{
    const int n = static_cast<int>(std::min(curve.x.size(), curve.V.size()));
    std::vector<double> w(static_cast<std::size_t>(std::max(n, 0)), 0.0);
    if (n < 1)
        return w;
    const int d = std::min(kRationalOrder, n - 1);
    const auto& x = curve.x;
    for (int k = 0; k < n; ++k) {
        double sum = 0;
        for (int i = std::max(0, k - d); i <= std::min(k, n - 1 - d); ++i) {
            double product = 1;
            for (int j = i; j <= i + d; ++j)
                if (j != k)
                    product /= std::fabs(x[static_cast<std::size_t>(k)] - x[static_cast<std::size_t>(j)]);
            sum += product;
        }
        w[static_cast<std::size_t>(k)] = (k - d) % 2 == 0 ? sum : -sum;
    }
    return w;
}

double rationalValue(const PointCurve& curve, const std::vector<double>& w, double x)
{
    const std::size_t n = std::min({curve.x.size(), curve.V.size(), w.size()});
    double numerator = 0, denominator = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double dx = x - curve.x[k];
        if (dx == 0)
            return curve.V[k];
        const double t = w[k] / dx;
        numerator += t * curve.V[k];
        denominator += t;
    }
    return numerator / denominator;
}

bool curveIsGrid(const Grid& grid, const PointCurve& curve)
{
    const std::size_t n = curve.x.size();
    if (curve.resample || grid.points != static_cast<double>(n))
        return false;
    // Every step exactly the same in double arithmetic. All intervals are compared, with no
    // early exit.
    const auto& xa = curve.x;
    bool uniform = true;
    for (std::size_t i = 2; i < n; ++i)
        if (xa[i] - xa[i - 1] != xa[i - 1] - xa[i - 2])
            uniform = false;
    return uniform;
}

void resampleOntoRange(PointCurve& curve, const Grid& grid)
{
    curve.resample = curve.x.empty() || grid.xmin != curve.x.front() || grid.xmax != curve.x.back();
}

bool Setpot(const Grid& grid, const PointCurve& curve, std::vector<double>& y2, std::vector<double>& xgrid,
            std::vector<double>& vgrid)
{
    // Checked before anything is written, so a refused list leaves the grid as it was.
    if (!usableList(curve))
        return false;
    const int n = static_cast<int>(curve.x.size());
    const auto& xa = curve.x; // 0-based: point i of the list is xa[i - 1]

    const auto room = static_cast<int>(std::min(xgrid.size(), vgrid.size())) - 1;
    if (curveIsGrid(grid, curve)) {
        // Direct path: the grid spans the list whatever xmin and xmax say.
        for (int i = 1; i <= std::min(n, room); ++i) {
            xgrid[i] = xa[static_cast<std::size_t>(i - 1)];
            vgrid[i] = curve.V[static_cast<std::size_t>(i - 1)];
        }
        return true;
    }

    const int count = std::min(gridCount(grid.points), room);
    if (curve.interpolation == Interpolation::Rational) {
        // The rational path on the same grid rule; its weights take y2's place.
        y2 = rationalWeights(curve);
        for (int i = 1; i <= count; ++i) {
            const double step = (grid.xmax - grid.xmin) / (grid.points - 1);
            xgrid[i] = grid.xmin + (i - 1) * step;
            vgrid[i] = rationalValue(curve, y2, xgrid[i]);
        }
        return true;
    }
    // Spline path on the grid rule: each x(i) from xmin, the count rounded, the step from N.
    spline(curve, y2);
    bool bad = false;
    for (int i = 1; i <= count; ++i) {
        const double step = (grid.xmax - grid.xmin) / (grid.points - 1);
        xgrid[i] = grid.xmin + (i - 1) * step;
        vgrid[i] = splint(curve, y2, xgrid[i], bad);
    }
    // Cannot happen for a list that passed usableList; kept so a zero-width interval is
    // reported, never a meaningless potential.
    return !bad;
}

} // namespace quorin
