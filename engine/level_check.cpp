#include "engine/level_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "engine/potentials.h"
#include "engine/rounding.h"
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
    h.periodic = std::holds_alternative<CosSeries>(r.problem().potential);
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
    // The cosine series' grid repeats after N dx: keep that period, not the range.
    if (std::holds_alternative<CosSeries>(p.potential)) {
        const double period = (p.grid.xmax - p.grid.xmin) * n / (n - 1);
        q.grid.xmax = p.grid.xmin + period * (2 * n - 1) / (2 * n);
    }
    return q;
}

std::optional<Problem> widenedProblem(const Problem& p, bool* clipped)
{
    if (clipped)
        *clipped = false;
    if (std::holds_alternative<PointCurve>(p.potential) || std::holds_alternative<CosSeries>(p.potential))
        return std::nullopt;
    const double n = p.grid.points;
    const double dx = (p.grid.xmax - p.grid.xmin) / (n - 1);
    const double k = roundHalfEven(0.25 * (n - 1));
    double below = k, above = k; // steps added before xmin and after xmax
    if (p.J > 0 && dx != 0) {
        // The end nearer x = 0 stops at the last step that stays above 0.
        const double start = dx > 0 ? p.grid.xmin : p.grid.xmax;
        const double room = std::max(0.0, std::ceil(start / std::fabs(dx)) - 1);
        double& steps = dx > 0 ? below : above;
        if (room < steps) {
            steps = room;
            (dx > 0 ? above : below) += std::fmod(below + above, 2); // keep N even
            if (clipped)
                *clipped = true;
        }
    }
    Problem q = p;
    q.grid.xmin = p.grid.xmin - below * dx;
    q.grid.xmax = p.grid.xmax + above * dx;
    q.grid.points = n + below + above;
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
    check.doubled = doubledProblem(r.problem());
    check.widened = widenedProblem(r.problem(), &check.clipped);
    check.wideApplies = check.widened.has_value();
    check.zero = r.shift();

    // A level that is not bound on the run's grid is judged so whatever the re-solves give:
    // they need only the levels up to the last one that is not, and on grids beyond the
    // window's these few go to the iterative solver.
    int needed = 0;
    for (int lv = 0; lv < count; ++lv)
        if (check.hints.levels[static_cast<std::size_t>(lv)].kind != LevelClass::NotBound)
            needed = lv + 1;

    // Energies are all the re-solves are compared by: levels only (dense: the same bits as a
    // full solve; iterative: within 1e-9 cm-1 of it).
    HalfObserver first(observer, 0.0);
    auto doubled = solveLevels(resolveOf(check.doubled, needed), &first);
    if (const RunError* e = std::get_if<RunError>(&doubled))
        return *e;
    std::optional<std::variant<std::vector<double>, RunError>> wide;
    if (check.widened) {
        HalfObserver second(observer, 0.5);
        wide = solveLevels(resolveOf(*check.widened, needed), &second);
        if (const RunError* e = std::get_if<RunError>(&*wide))
            return *e;
    }
    if (observer)
        observer->progress(1.0);

    const auto exact = exactLevels(r, count);
    const std::vector<double>& d = std::get<std::vector<double>>(doubled);
    // A re-solve's level on the run's zero: E' + shift' - shift.
    const double zero2N = potentialShift(check.doubled) - check.zero;
    const double zeroWide = check.widened ? potentialShift(*check.widened) - check.zero : 0;
    check.rows.resize(static_cast<std::size_t>(count));
    for (int lv = 0; lv < count; ++lv) {
        const auto i = static_cast<std::size_t>(lv);
        LevelCheckRow& row = check.rows[i];
        row.energy = r.levels()[i];
        if (i < d.size())
            row.energy2N = d[i] + zero2N;
        if (wide && i < std::get<std::vector<double>>(*wide).size())
            row.energyWide = std::get<std::vector<double>>(*wide)[i] + zeroWide;
        row.exact = exact[i];
        row.gridChanged = std::fabs(*row.dGrid()) >= kCheckTolerance;
        row.rangeChanged = row.energyWide && std::fabs(*row.dRange()) >= kCheckTolerance;
        const LevelHint& hint = check.hints.levels[i];
        if (hint.kind == LevelClass::NotBound)
            row.verdict = Verdict::Unbound;
        else if (row.gridChanged || row.rangeChanged)
            row.verdict = Verdict::NotConverged;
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
    out.levels.resize(check.rows.size());
    for (std::size_t v = 0; v < check.rows.size(); ++v) {
        const LevelCheckRow& row = check.rows[v];
        LevelVerdict& verdict = out.levels[v];
        verdict.verdict = row.verdict;
        verdict.byPoints = row.verdict == Verdict::NotConverged && row.gridChanged;
        verdict.byRange = row.verdict == Verdict::NotConverged && row.rangeChanged;
        for (const auto& change : {row.dGrid(), row.dRange()})
            if (change && std::fabs(*change) > std::fabs(verdict.change))
                verdict.change = *change;
        if (v < check.hints.levels.size() && (row.verdict == Verdict::Unbound || row.verdict == Verdict::Edge))
            verdict.end = check.hints.levels[v].end;
    }
    return out;
}

} // namespace quorin
