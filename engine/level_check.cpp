#include "engine/level_check.h"

#include <algorithm>
#include <array>
#include <limits>
#include <cmath>
#include <span>

#include "engine/centrifugal.h"
#include "engine/potentials.h"
#include "engine/rounding.h"
#include "engine/tabulated.h"
#include "engine/units.h"

namespace quorin {

namespace {

// The wall estimate of LevelHint::endShift at the end point i (0-based) whose inner neighbour is
// j, for a level E, cm-1. The larger of the amplitude form (hbar^2 / m) kappa psi(b)^2, right for
// a tail that runs freely to the end, and the slope form (hbar^2 / 2m) psi'(b)^2 / (2 kappa), right
// where the far side of the periodic grid walls the tail in (psi(b) near 0, psi'(b) = 2 kappa
// psi0(b)); both integrate the wall's dE/db = -(hbar^2 / 2m) psi'(b)^2 over the tail.
double endShiftAt(std::span<const double> v, std::span<const double> z, int i, int j, double e, double dxBohr,
                  double massAu)
{
    const auto k = static_cast<std::size_t>(i);
    const double above = (v[k] - e) / kHartree; // hartree
    const double kappa = std::sqrt(2 * massAu * above);
    const double density = z[k] * z[k] / dxBohr; // psi(b)^2, 1/bohr
    const double amplitude = 2 * above * density / kappa;
    const double slope = (z[k] - z[static_cast<std::size_t>(j)]) / dxBohr; // psi'(b) sqrt(dx)
    const double walled = (1 / (2 * massAu)) * (slope * slope / dxBohr) / (2 * kappa);
    const double shift = std::max(amplitude, walled) * kHartree;
    return kappa * dxBohr > kUnresolvedTail ? std::max(shift, kConfinedEndShift) : shift;
}

GridEnd endOf(bool first, bool last)
{
    return first && last ? GridEnd::Both : first ? GridEnd::First : last ? GridEnd::Last : GridEnd::None;
}

} // namespace

int edgePointCount(int n)
{
    return std::max(1, static_cast<int>(std::ceil(kEdgeFraction * n)));
}

LevelHints classifyLevels(const Result& r, int count)
{
    LevelHints h;
    const int n = r.points();
    count = std::clamp(count, 0, r.levelCount());
    if (n < 1)
        return h;
    const auto x = r.x();
    const auto v = r.V();
    h.periodic = isPeriodic(r.problem().potential);
    h.xFirst = x[0];
    h.xLast = x[static_cast<std::size_t>(n - 1)];
    h.vFirst = v[0];
    h.vLast = v[static_cast<std::size_t>(n - 1)];
    const double lowest = *std::min_element(v.begin(), v.end());
    h.minimumAtEdge = !h.periodic && (h.vFirst == lowest || h.vLast == lowest);
    if (const auto* curve = std::get_if<PointCurve>(&r.problem().potential); h.minimumAtEdge && curve && !curve->x.empty()) {
        const double x = h.vFirst == lowest ? h.xFirst : h.xLast;
        const double other = h.vFirst == lowest ? h.xLast : h.xFirst;
        h.minimumAtDataEnd = x <= other ? x <= curve->x.front() : x >= curve->x.back();
    }

    const int edge = edgePointCount(n);
    const double dx = n > 1 ? std::fabs(x[1] - x[0]) / kBohr : 0;
    const double massAu = r.problem().mass * kAmu;
    h.levels.resize(static_cast<std::size_t>(count));
    for (int lv = 0; lv < count; ++lv) {
        LevelHint& hint = h.levels[static_cast<std::size_t>(lv)];
        const double e = r.levels()[static_cast<std::size_t>(lv)];
        const auto z = r.vector(lv);
        double first = 0, last = 0;
        for (int k = 0; k < edge; ++k) {
            first += z[static_cast<std::size_t>(k)] * z[static_cast<std::size_t>(k)];
            last += z[static_cast<std::size_t>(n - 1 - k)] * z[static_cast<std::size_t>(n - 1 - k)];
        }
        hint.edgeProbability = std::max(first, last);
        const bool aboveFirst = !h.periodic && e >= h.vFirst;
        const bool aboveLast = !h.periodic && e >= h.vLast;
        if (aboveFirst || aboveLast) {
            hint.kind = LevelClass::NotBound;
            hint.end = endOf(aboveFirst, aboveLast);
            continue;
        }
        // (A period has no edge: the ends of the cosine series' grid are neighbours.)
        if (h.periodic)
            continue;
        const double shiftFirst = endShiftAt(v, z, 0, 1, e, dx, massAu);
        const double shiftLast = endShiftAt(v, z, n - 1, n - 2, e, dx, massAu);
        hint.endShift = std::max(shiftFirst, shiftLast);
        if (hint.endShift >= kConfinedEndShift) {
            hint.kind = LevelClass::TouchesEdge;
            hint.end = endOf(shiftFirst >= kConfinedEndShift, shiftLast >= kConfinedEndShift);
            hint.feelsEnd = hint.endShift >= kFeelsEndShift;
        }
    }
    return h;
}

double potentialShift(const Problem& p)
{
    const auto* well = std::get_if<DoubleWell>(&p.potential);
    if (!well)
        return 0;
    // The double well's own loop: the same grid rule and the same nested form, so the same bits.
    const std::array<double, 6>& c = well->c;
    double lowest = 1e33;
    const int count = gridCount(p.grid.points);
    for (int i = 1; i <= count; ++i) {
        const double step = (p.grid.xmax - p.grid.xmin) / (p.grid.points - 1);
        const double x = p.grid.xmin + (i - 1) * step;
        const double y = x * x;
        const double v = y * (c[0] + y * (c[1] + y * (c[2] + y * (c[3] + y * (c[4] + y * c[5])))));
        if (v < lowest)
            lowest = v;
    }
    return count > 0 ? lowest : 0;
}

std::vector<std::optional<double>> exactLevels(const Result& r, int count)
{
    count = std::clamp(count, 0, r.levelCount());
    std::vector<std::optional<double>> out(static_cast<std::size_t>(count));
    // The centrifugal term J(J+1) hbar^2 / (2 m x^2) leaves no closed form.
    if (r.problem().J > 0)
        return out;
    const double m = r.problem().mass * kAmu; // electron masses
    if (const auto* morse = std::get_if<Morse>(&r.problem().potential)) {
        if (!(morse->de > 0) || !(morse->beta != 0))
            return out;
        const double de = morse->de / kHartree;              // hartree
        const double beta = std::fabs(morse->beta) * kBohr;  // 1/bohr
        const double we = beta * std::sqrt(2 * de / m);      // hartree
        const double wexe = we * we / (4 * de);
        for (int lv = 0; lv < count; ++lv) {
            const double s = lv + 0.5;
            // Bound while the level still rises: we - 2 wexe (v + 1/2) > 0.
            if (we - 2 * wexe * s <= 0)
                break;
            out[static_cast<std::size_t>(lv)] = (we * s - wexe * s * s) * kHartree;
        }
    } else if (const auto* well = std::get_if<DoubleWell>(&r.problem().potential)) {
        const bool harmonic = well->c[0] > 0 && std::all_of(well->c.begin() + 1, well->c.end(), [](double c) { return c == 0; });
        if (!harmonic)
            return out;
        const double k = 2 * well->c[0] / kHartree * (kBohr * kBohr); // force constant, hartree/bohr^2
        const double w = std::sqrt(k / m) * kHartree;                // cm-1
        // The double well is shifted so that its lowest grid value is 0: the run's shift.
        const double lowest = r.shift();
        for (int lv = 0; lv < count; ++lv)
            out[static_cast<std::size_t>(lv)] = w * (lv + 0.5) - lowest;
    }
    return out;
}

Problem doubledProblem(const Problem& p)
{
    Problem q = p;
    const double n = p.grid.points;
    q.grid.points = 2 * n;
    // A periodic grid repeats after N dx: keep that period, not the range.
    if (isPeriodic(p.potential)) {
        const double period = (p.grid.xmax - p.grid.xmin) * n / (n - 1);
        q.grid.xmax = p.grid.xmin + period * (2 * n - 1) / (2 * n);
    }
    return q;
}

namespace {

// x is a distance, which stops at 0: a rotating molecule, a Morse curve, or a formula whose
// grid lies at x > 0.
bool radial(const Problem& p)
{
    if (p.J > 0)
        return true;
    const bool positive = p.grid.xmin > 0 && p.grid.xmax > 0;
    return positive && (std::holds_alternative<Morse>(p.potential) || std::holds_alternative<Formula>(p.potential));
}

// V on the grid of q (1-based, as the generators fill it) on the potential's own zero, with the
// centrifugal term of a rotating molecule; false for a source that cannot be put on a grid
// here. Values that are not finite stay as they come.
bool potentialOn(const Problem& q, std::vector<double>& x, std::vector<double>& v)
{
    const int count = gridCount(q.grid.points);
    x.assign(static_cast<std::size_t>(count) + 1, 0.0);
    v.assign(x.size(), 0.0);
    if (const auto* m = std::get_if<Morse>(&q.potential)) {
        kernels::Morse(q.grid, m->re, m->beta, m->de, x, v);
    } else if (const auto* w = std::get_if<DoubleWell>(&q.potential)) {
        kernels::DoubleWell(q.grid, w->c, x, v);
        const double shift = potentialShift(q);
        for (int i = 1; i <= count; ++i)
            v[static_cast<std::size_t>(i)] += shift;
    } else if (const auto* sw = std::get_if<SquareWell>(&q.potential)) {
        kernels::sqwellpot(q.grid, sw->x1, sw->x2, x, v);
    } else if (const auto* f = std::get_if<Formula>(&q.potential)) {
        kernels::formulapot(q.grid, *f, x, v);
    } else {
        return false;
    }
    if (q.J > 0) {
        const double jj = static_cast<double>(q.J) * (static_cast<double>(q.J) + 1);
        for (int i = 1; i <= count; ++i) {
            const auto k = static_cast<std::size_t>(i);
            v[k] = x[k] > 0 ? v[k] + jj * rotationalFunction(x[k], q.mass) : std::numeric_limits<double>::infinity();
        }
    }
    return true;
}

} // namespace

std::optional<Problem> widenedProblem(const Problem& p, std::optional<double> highestLevel, double runHighest,
                                      WideRange* range)
{
    if (range)
        *range = WideRange{};
    if (std::holds_alternative<PointCurve>(p.potential) || isPeriodic(p.potential))
        return std::nullopt;
    const double n = p.grid.points;
    const double dx = (p.grid.xmax - p.grid.xmin) / (n - 1);
    const double k = roundHalfEven(0.25 * (n - 1));

    // The grid widened by k + 1 steps at each end (one more for an even N), on which each end
    // goes outwards point by point until the first point it may not take.
    Problem widest = p;
    widest.grid.xmin = p.grid.xmin - (k + 1) * dx;
    widest.grid.xmax = p.grid.xmax + (k + 1) * dx;
    widest.grid.points = n + 2 * (k + 1);
    std::vector<double> x, v;
    const bool known = potentialOn(widest, x, v);
    const bool distance = radial(p);
    // Above this V (on p's zero) a point is beyond a wall that the levels checked cannot reach.
    double far = std::numeric_limits<double>::infinity();
    if (highestLevel && std::isfinite(*highestLevel) && dx != 0 && p.mass > 0) {
        const double dxBohr = std::fabs(dx) / kBohr;
        const double kinetic = (kPiFull / dxBohr) * (kPiFull / dxBohr) / (2 * p.mass * kAmu) * kHartree;
        const double reach = std::max(kFarAboveKinetic * kinetic, kFarAboveRun * (runHighest - *highestLevel));
        far = *highestLevel + potentialShift(p) + reach;
    }
    const auto stopAt = [&](std::size_t i) -> WideStop {
        if (distance && !(x[i] > 0))
            return WideStop::PositiveX;
        if (!known)
            return WideStop::None;
        if (!std::isfinite(v[i]))
            return WideStop::NotFinite;
        return v[i] > far ? WideStop::FarAbove : WideStop::None;
    };
    const int steps = static_cast<int>(k) + 1;
    const int count = static_cast<int>(widest.grid.points);
    // Steps each end may take (up to k + 1), and why it stops; point 1-based i of the widest grid.
    const auto walk = [&](bool before, WideStop& why) {
        for (int s = 1; s <= steps; ++s) {
            const int i = before ? steps + 1 - s : count - steps + s;
            if ((why = stopAt(static_cast<std::size_t>(i))) != WideStop::None)
                return s - 1;
        }
        return steps;
    };
    WideStop whyBefore = WideStop::None, whyAfter = WideStop::None;
    const int roomBefore = walk(true, whyBefore);
    const int roomAfter = walk(false, whyAfter);
    double below = std::min<double>(k, roomBefore), above = std::min<double>(k, roomAfter);
    if (std::fmod(below + above, 2) != 0) {
        // Keep N even: a step more where there is room, else one less at the end that stopped.
        if (below < k && roomAfter > above)
            above += 1;
        else if (above < k && roomBefore > below)
            below += 1;
        else if (below < above)
            above -= 1;
        else
            below -= 1;
    }
    if (range) {
        const WideStop first = below < k ? whyBefore : WideStop::None;
        const WideStop last = above < k ? whyAfter : WideStop::None;
        range->low = dx > 0 ? first : last;
        range->high = dx > 0 ? last : first;
    }
    Problem q = p;
    q.grid.xmin = p.grid.xmin - below * dx;
    q.grid.xmax = p.grid.xmax + above * dx;
    q.grid.points = n + below + above;
    return q;
}

std::optional<Problem> otherInterpolationProblem(const Problem& p)
{
    if (!std::holds_alternative<PointCurve>(p.potential))
        return std::nullopt;
    Problem q = doubledProblem(p);
    auto& curve = std::get<PointCurve>(q.potential);
    curve.interpolation = curve.interpolation == Interpolation::CubicSpline ? Interpolation::Rational : Interpolation::CubicSpline;
    return q;
}

namespace {

// Passes the re-solves' pumps and stop requests through, with progress over one half.
class HalfObserver : public RunObserver {
public:
    HalfObserver(RunObserver* outer, double offset) : m_outer(outer), m_offset(offset) {}
    void pump() override
    {
        if (m_outer)
            m_outer->pump();
    }
    bool stopRequested() override { return m_outer && m_outer->stopRequested(); }
    void progress(double f) override
    {
        if (m_outer)
            m_outer->progress(m_offset + 0.5 * f);
    }

private:
    RunObserver* m_outer;
    double m_offset;
};

// A re-solve of the check: the solver the problem's grid calls for (auto), for the lowest
// `levels` levels.
Problem resolveOf(Problem q, int levels)
{
    q.solver = SolverChoice::Auto;
    q.levels = LevelRequest{LevelRequest::Kind::Count, std::max(1, levels)};
    return q;
}

} // namespace

std::variant<LevelCheck, RunError> checkLevels(const Result& r, int count, RunObserver* observer)
{
    count = std::clamp(count, 0, r.levelCount());
    LevelCheck check;
    check.hints = classifyLevels(r, count);
    check.periodic = check.hints.periodic;
    check.doubled = doubledProblem(r.problem());
    check.zero = r.shift();

    // A level that is not bound on the run's grid is judged so whatever the re-solves give:
    // they need only the levels up to the last one that is not, and on grids beyond the
    // window's these few go to the iterative solver.
    int needed = 0;
    double highest = -std::numeric_limits<double>::infinity();
    for (int lv = 0; lv < count; ++lv) {
        highest = std::max(highest, r.levels()[static_cast<std::size_t>(lv)]);
        if (check.hints.levels[static_cast<std::size_t>(lv)].kind != LevelClass::NotBound)
            needed = lv + 1;
    }
    double runHighest = highest;
    for (const double v : r.V())
        if (std::isfinite(v))
            runHighest = std::max(runHighest, v);
    check.widened = widenedProblem(r.problem(), count > 0 ? std::optional(highest) : std::nullopt, runHighest,
                                   &check.wideStops);
    check.wideApplies = check.widened.has_value();
    check.clipped = check.wideStops.low == WideStop::PositiveX || check.wideStops.high == WideStop::PositiveX;
    check.other = otherInterpolationProblem(r.problem());

    // Energies are all the re-solves are compared by: levels only (dense: the same bits as a
    // full solve; iterative: within 1e-9 cm-1 of it). A re-solve that fails leaves its column
    // empty and the failure noted; only a stop request ends the check.
    using Levels = std::variant<std::vector<double>, RunError>;
    const auto resolve = [&](const Problem& q, double offset, CheckStage stage) -> std::optional<std::vector<double>> {
        HalfObserver half(observer, offset);
        Levels out = solveLevels(resolveOf(q, needed), &half);
        if (const RunError* e = std::get_if<RunError>(&out)) {
            if (*e != RunError::Cancelled && !check.failure)
                check.failure = CheckFailure{stage, *e};
            return std::nullopt;
        }
        return std::move(std::get<std::vector<double>>(out));
    };
    const auto doubled = resolve(check.doubled, 0.0, CheckStage::Points);
    if (observer && observer->stopRequested())
        return RunError::Cancelled;
    std::optional<std::vector<double>> wide, other;
    if (check.widened)
        wide = resolve(*check.widened, 0.5, CheckStage::Range);
    else if (check.other)
        other = resolve(*check.other, 0.5, CheckStage::Interpolation);
    if (observer && observer->stopRequested())
        return RunError::Cancelled;
    if (observer)
        observer->progress(1.0);

    const auto exact = exactLevels(r, count);
    // A re-solve's level on the run's zero: E' + shift' - shift.
    const double zero2N = potentialShift(check.doubled) - check.zero;
    const double zeroWide = check.widened ? potentialShift(*check.widened) - check.zero : 0;
    // Which re-solves the verdict needs: every one that applies.
    const bool missing = !doubled || (check.widened && !wide) || (check.other && !other);
    check.rows.resize(static_cast<std::size_t>(count));
    for (int lv = 0; lv < count; ++lv) {
        const auto i = static_cast<std::size_t>(lv);
        LevelCheckRow& row = check.rows[i];
        row.energy = r.levels()[i];
        if (doubled && i < doubled->size())
            row.energy2N = (*doubled)[i] + zero2N;
        if (wide && i < wide->size())
            row.energyWide = (*wide)[i] + zeroWide;
        if (other && i < other->size())
            row.energyOther = (*other)[i] + zero2N;
        row.exact = exact[i];
        row.gridChanged = row.energy2N && std::fabs(*row.dGrid()) >= kCheckTolerance;
        row.rangeChanged = row.energyWide && std::fabs(*row.dRange()) >= kCheckTolerance;
        row.dataChanged = row.dData() && std::fabs(*row.dData()) >= kCheckTolerance;
        const LevelHint& hint = check.hints.levels[i];
        if (hint.kind == LevelClass::NotBound)
            row.verdict = Verdict::Unbound;
        else if (row.gridChanged || row.rangeChanged)
            row.verdict = Verdict::NotConverged;
        else if (missing)
            row.verdict = Verdict::NotChecked;
        else if (row.dataChanged)
            row.verdict = Verdict::DataLimited;
        else if (!check.wideApplies && hint.kind == LevelClass::TouchesEdge)
            row.verdict = Verdict::Edge;
        else
            row.verdict = Verdict::Converged;
    }
    return check;
}

std::variant<LevelCheck, RunError> checkListedLevels(const Result& r, RunObserver* observer)
{
    return checkLevels(r, r.listed(), observer);
}

LevelVerdicts levelVerdicts(const LevelCheck& check)
{
    LevelVerdicts out;
    out.hints = check.hints;
    out.clipped = check.clipped;
    out.failure = check.failure;
    out.levels.resize(check.rows.size());
    for (std::size_t v = 0; v < check.rows.size(); ++v) {
        const LevelCheckRow& row = check.rows[v];
        LevelVerdict& verdict = out.levels[v];
        verdict.verdict = row.verdict;
        verdict.byPoints = row.verdict == Verdict::NotConverged && row.gridChanged;
        verdict.byRange = row.verdict == Verdict::NotConverged && row.rangeChanged;
        verdict.byData = row.verdict == Verdict::DataLimited;
        for (const auto& change : {row.dGrid(), row.dRange()})
            if (change && std::fabs(*change) > std::fabs(verdict.change))
                verdict.change = *change;
        if (verdict.byData)
            verdict.change = *row.dData();
        if (v < check.hints.levels.size() && (row.verdict == Verdict::Unbound || row.verdict == Verdict::Edge))
            verdict.end = check.hints.levels[v].end;
    }
    return out;
}

} // namespace quorin
