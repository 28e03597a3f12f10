#include "engine/level_check.h"

#include <algorithm>
#include <cmath>

#include "engine/rounding.h"
#include "engine/units.h"

namespace quorin {

int edgePointCount(int n)
{
    return std::max(1, static_cast<int>(std::ceil(kEdgeFraction * n)));
}

LevelHints classifyLevels(const Result& r, int count)
{
    LevelHints h;
    const int n = r.points();
    count = std::clamp(count, 0, n);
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

    const int edge = edgePointCount(n);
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
            hint.end = aboveFirst && aboveLast ? GridEnd::Both : aboveFirst ? GridEnd::First : GridEnd::Last;
        } else if (!h.periodic && (first > kEdgeProbability || last > kEdgeProbability)) {
            // (A period has no edge: the ends of the cosine series' grid are neighbours.)
            hint.kind = LevelClass::TouchesEdge;
            const bool f = first > kEdgeProbability, l = last > kEdgeProbability;
            hint.end = f && l ? GridEnd::Both : f ? GridEnd::First : GridEnd::Last;
        }
    }
    return h;
}

std::vector<std::optional<double>> exactLevels(const Result& r, int count)
{
    count = std::clamp(count, 0, r.points());
    std::vector<std::optional<double>> out(static_cast<std::size_t>(count));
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
        // The double well is shifted so that its lowest grid value is 0.
        double lowest = 1e300;
        for (double x : r.x())
            lowest = std::min(lowest, well->c[0] * (x * x));
        for (int lv = 0; lv < count; ++lv)
            out[static_cast<std::size_t>(lv)] = w * (lv + 0.5) - lowest;
    }
    return out;
}

Problem doubledProblem(const Problem& p)
{
    Problem q = p;
    q.grid.points = 2 * p.grid.points;
    return q;
}

std::optional<Problem> widenedProblem(const Problem& p)
{
    if (std::holds_alternative<PointCurve>(p.potential) || std::holds_alternative<CosSeries>(p.potential))
        return std::nullopt;
    const double n = p.grid.points;
    const double dx = (p.grid.xmax - p.grid.xmin) / (n - 1);
    const double k = roundHalfEven(0.25 * (n - 1));
    Problem q = p;
    q.grid.xmin = p.grid.xmin - k * dx;
    q.grid.xmax = p.grid.xmax + k * dx;
    q.grid.points = n + 2 * k;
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

} // namespace

std::variant<LevelCheck, RunError> checkLevels(const Result& r, int count, RunObserver* observer)
{
    count = std::clamp(count, 0, r.points());
    LevelCheck check;
    check.hints = classifyLevels(r, count);
    check.doubled = doubledProblem(r.problem());
    check.widened = widenedProblem(r.problem());
    check.wideApplies = check.widened.has_value();

    // Energies are all the re-solves are compared by: levels only, the same bits.
    HalfObserver first(observer, 0.0);
    auto doubled = solveLevels(check.doubled, &first);
    if (const RunError* e = std::get_if<RunError>(&doubled))
        return *e;
    std::optional<std::variant<std::vector<double>, RunError>> wide;
    if (check.widened) {
        HalfObserver second(observer, 0.5);
        wide = solveLevels(*check.widened, &second);
        if (const RunError* e = std::get_if<RunError>(&*wide))
            return *e;
    }
    if (observer)
        observer->progress(1.0);

    const auto exact = exactLevels(r, count);
    const std::vector<double>& d = std::get<std::vector<double>>(doubled);
    check.rows.resize(static_cast<std::size_t>(count));
    for (int lv = 0; lv < count; ++lv) {
        const auto i = static_cast<std::size_t>(lv);
        LevelCheckRow& row = check.rows[i];
        row.energy = r.levels()[i];
        row.energy2N = d[i];
        if (wide)
            row.energyWide = std::get<std::vector<double>>(*wide)[i];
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

} // namespace quorin
