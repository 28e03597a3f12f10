#include "engine/problem_warnings.h"

#include <algorithm>
#include <cmath>

#include "engine/grid_hamiltonian.h"
#include "engine/potentials.h"
#include "engine/units.h"

namespace quorin {

namespace {

/// How far a grid's period may miss a whole number of periods 2 pi, relative: far above the
/// twelve digits a range field holds and the 1e-10 between the ten-digit and the full 2 pi.
constexpr double kPeriodSlack = 1e-9;
/// How far a grid may pass the ends of its point list, relative to the data's span, and still
/// count as ending there.
constexpr double kDataEndSlack = 1e-9;

} // namespace

double gridTwoPi(double points)
{
    return 2 * hamiltonianPi(gridCount(points));
}

double onePeriodXmax(double points, double period)
{
    return (points - 1) * (period > 0 ? period : gridTwoPi(points)) / points;
}

Grid onePeriodGrid(double points)
{
    return Grid{0, onePeriodXmax(points), points};
}

bool wholePeriods(const Grid& grid, double period)
{
    const double n = grid.points;
    const double twoPi = period > 0 ? period : gridTwoPi(n);
    const double periods = std::fabs(grid.xmax - grid.xmin) * n / (n - 1) / twoPi;
    const double whole = std::round(periods);
    return whole >= 1 && std::fabs(periods - whole) <= kPeriodSlack * whole;
}

std::vector<ProblemWarning> problemWarnings(const Result& r, int listed)
{
    std::vector<ProblemWarning> out;
    const int n = r.points();
    if (n < 2)
        return out;
    const Problem& p = r.problem();
    listed = std::clamp(listed, 0, r.levelCount());
    const LevelHints hints = classifyLevels(r, listed);

    UnboundLevelsWarning unbound;
    unbound.listed = listed;
    for (int v = 0; v < listed; ++v) {
        if (hints.levels[static_cast<std::size_t>(v)].kind != LevelClass::NotBound)
            continue;
        if (unbound.count == 0)
            unbound.first = v;
        unbound.last = v;
        ++unbound.count;
    }
    if (unbound.count > 0)
        out.emplace_back(unbound);

    const auto* curve = std::get_if<PointCurve>(&p.potential);
    const double lowX = std::min(hints.xFirst, hints.xLast);
    const double highX = std::max(hints.xFirst, hints.xLast);
    if (hints.minimumAtEdge) {
        const auto v = r.V();
        MinimumAtEndWarning w;
        const double lowest = *std::min_element(v.begin(), v.end());
        w.end = hints.vFirst == lowest ? GridEnd::First : GridEnd::Last;
        w.x = w.end == GridEnd::First ? hints.xFirst : hints.xLast;
        if (curve && !curve->x.empty()) {
            w.endOfData = (w.x == lowX && w.x <= curve->x.front()) || (w.x == highX && w.x >= curve->x.back());
            w.dataEnd = w.x == lowX ? curve->x.front() : curve->x.back();
        }
        out.emplace_back(w);
    }

    if (curve && !curve->x.empty()) {
        BeyondDataWarning w;
        w.dataMin = curve->x.front();
        w.dataMax = curve->x.back();
        // A grid end that misses the data's end by rounding alone (a range typed from the data's
        // own texts) is no extrapolation.
        const double slack = kDataEndSlack * (w.dataMax - w.dataMin);
        w.below = w.dataMin - lowX > slack ? w.dataMin - lowX : 0;
        w.above = highX - w.dataMax > slack ? highX - w.dataMax : 0;
        if (w.below > 0 || w.above > 0)
            out.emplace_back(w);
    }

    if (isPeriodic(p.potential) && !wholePeriods(p.grid, declaredPeriod(p.potential))) {
        NotWholePeriodWarning w;
        w.period = (p.grid.xmax - p.grid.xmin) * p.grid.points / (p.grid.points - 1);
        w.declared = declaredPeriod(p.potential);
        w.onePeriodXmax = p.grid.xmin + onePeriodXmax(p.grid.points, w.declared);
        out.emplace_back(w);
    }

    if (r.fellBack())
        out.emplace_back(SolverFallbackWarning{n});
    return out;
}

} // namespace quorin
