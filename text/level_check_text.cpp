#include "text/level_check_text.h"

#include <algorithm>
#include <cstdio>

#include "text/number_text.h"

namespace quorin {

namespace {

std::string range(int a, int b)
{
    return a == b ? "v = " + std::to_string(a) : "v = " + std::to_string(a) + " to " + std::to_string(b);
}

std::string angstrom(double x) { return numberText(x) + " \xC3\x85"; }

// Which side of the grid an end is on: right is the larger x.
std::string side(const LevelHints& h, GridEnd end)
{
    const bool firstIsLeft = h.xFirst <= h.xLast;
    if (end == GridEnd::Both)
        return "both ends of the grid (" + angstrom(firstIsLeft ? h.xFirst : h.xLast) + " and " +
               angstrom(firstIsLeft ? h.xLast : h.xFirst) + ")";
    const bool first = end == GridEnd::First;
    const double x = first ? h.xFirst : h.xLast;
    const bool left = first == firstIsLeft;
    return std::string(left ? "the left" : "the right") + " end of the grid (" + angstrom(x) + ")";
}

std::string groupText(const LevelHints& h, int a, int b)
{
    const LevelHint& hint = h.levels[static_cast<std::size_t>(a)];
    const bool one = a == b;
    switch (hint.kind) {
    case LevelClass::Confined:
        return range(a, b) + (one ? " is confined" : " are confined");
    case LevelClass::NotBound:
        return range(a, b) + (one ? " lies" : " lie") + " above the potential at " + side(h, hint.end) +
               (one ? " and is not bound on this grid" : " and are not bound on this grid");
    case LevelClass::TouchesEdge:
        if (hint.feelsEnd)
            return range(a, b) + (one ? " feels " : " feel ") + side(h, hint.end);
        return range(a, b) + (one ? " comes" : " come") + " close to " + side(h, hint.end) +
               ", and only the level check can tell whether that moves " + (one ? "it" : "them");
    }
    return {};
}

bool sameGroup(const LevelHint& a, const LevelHint& b)
{
    return a.kind == b.kind && a.end == b.end && a.feelsEnd == b.feelsEnd;
}

std::string fixed(double value, const char* pattern) { return format(value, pattern); }

std::string optionalText(const std::optional<double>& v, const char* pattern)
{
    return v ? fixed(*v, pattern) : std::string();
}

} // namespace

std::string levelSentence(const LevelHints& h)
{
    const int n = static_cast<int>(h.levels.size());
    std::string out;
    for (int a = 0; a < n;) {
        int b = a;
        while (b + 1 < n && sameGroup(h.levels[static_cast<std::size_t>(b + 1)], h.levels[static_cast<std::size_t>(a)]))
            ++b;
        out += out.empty() ? (a == b ? "Level " : "Levels ") : "; ";
        out += groupText(h, a, b);
        a = b + 1;
    }
    if (!out.empty())
        out += ".";
    if (h.minimumAtEdge)
        out += std::string(out.empty() ? "" : " ") +
               (h.minimumAtDataEnd ? "The minimum lies at the edge of the range, where the points end: the data reach no "
                                     "further."
                                   : "The minimum lies at the edge of the range: widen it.");
    return out;
}

std::string levelTooltip(const LevelHints& h, int v)
{
    if (v < 0 || v >= static_cast<int>(h.levels.size()))
        return {};
    const LevelHint& hint = h.levels[static_cast<std::size_t>(v)];
    switch (hint.kind) {
    case LevelClass::Confined:
        return {};
    case LevelClass::NotBound:
        return "Not bound on this grid: the level lies above the potential at " + side(h, hint.end) + ".";
    case LevelClass::TouchesEdge:
        if (hint.feelsEnd)
            return "Feels " + side(h, hint.end) +
                   ": a wider range moves it by 0.05 cm-1 or more. Check Levels tells by how much.";
        return "Close to " + side(h, hint.end) +
               ": only the level check can tell whether a wider range moves it by 0.05 cm-1 or more.";
    }
    return {};
}

std::string fitWarning(const LevelHints& h, int fitted)
{
    std::string list;
    int count = 0;
    for (int v = 0; v < fitted && v < static_cast<int>(h.levels.size()); ++v)
        if (h.levels[static_cast<std::size_t>(v)].kind != LevelClass::Confined) {
            list += (count++ ? ", " : "") + std::to_string(v);
        }
    if (count == 0)
        return {};
    return "The fit used levels that are not confined (v = " + list + "); see the grey rows.";
}

std::string thermoWarning(const LevelHints& h, int summed, double lastInSum)
{
    bool unconfined = false;
    for (int v = 0; v < summed && v < static_cast<int>(h.levels.size()); ++v)
        unconfined = unconfined || h.levels[static_cast<std::size_t>(v)].kind != LevelClass::Confined;
    if (summed > static_cast<int>(h.levels.size()))
        unconfined = true; // levels beyond the listed ones are not judged: treat them as doubtful
    std::string out;
    if (unconfined)
        out = "The sum includes levels that are not confined on this grid.";
    if (lastInSum > 1e-3)
        out += std::string(out.empty() ? "" : " ") + "The last level in the sum still carries more than 1e-3 of the "
               "population: more levels are needed for this temperature.";
    return out;
}

const char* verdictName(Verdict v)
{
    switch (v) {
    case Verdict::Converged:
        return "converged";
    case Verdict::NotConverged:
        return "not-converged";
    case Verdict::Edge:
        return "edge";
    case Verdict::Unbound:
        return "unbound";
    }
    return "";
}

std::vector<std::string> levelCheckHeadings()
{
    return {"v", "E(v)", "E at 2N", "change", "E wider range", "change", "exact E(v)", "error", "verdict"};
}

std::vector<std::string> levelCheckCells(const LevelCheck& c, int v)
{
    const LevelCheckRow& r = c.rows[static_cast<std::size_t>(v)];
    std::string verdict;
    switch (r.verdict) {
    case Verdict::Converged:
        verdict = "converged";
        break;
    case Verdict::NotConverged:
        verdict = r.gridChanged && r.rangeChanged ? "not converged (points and range)"
                  : r.gridChanged                 ? "not converged (points)"
                                                  : "not converged (range)";
        break;
    case Verdict::Edge:
        verdict = "touches the edge";
        break;
    case Verdict::Unbound:
        verdict = "not bound";
        break;
    }
    return {std::to_string(v),
            fixed(r.energy, "0.0000"),
            optionalText(r.energy2N, "0.0000"),
            optionalText(r.dGrid(), "0.0000"),
            optionalText(r.energyWide, "0.0000"),
            optionalText(r.dRange(), "0.0000"),
            optionalText(r.exact, "0.0000"),
            optionalText(r.error(), "0.0000"),
            verdict};
}

std::string levelCheckText(const LevelCheck& c)
{
    std::string out;
    auto line = [&](const std::vector<std::string>& cells) {
        for (const std::string& cell : cells)
            out += cell + "\t";
        out += "\r\n";
    };
    line(levelCheckHeadings());
    for (int v = 0; v < static_cast<int>(c.rows.size()); ++v)
        line(levelCheckCells(c, v));
    return out;
}

namespace {

// Levels of one group say the same words: the end counts only where the words name it.
bool sameVerdict(const LevelVerdict& a, const LevelVerdict& b)
{
    return a.verdict == b.verdict && a.byPoints == b.byPoints && a.byRange == b.byRange &&
           (a.verdict != Verdict::Edge || a.end == b.end);
}

std::string notConvergedWhy(const LevelVerdict& v)
{
    return v.byPoints && v.byRange ? "points and range" : v.byPoints ? "points" : "range";
}

std::string verdictGroup(const LevelVerdicts& vs, int a, int b)
{
    const LevelVerdict& v = vs.levels[static_cast<std::size_t>(a)];
    const bool one = a == b;
    const std::string be = one ? " is " : " are ";
    switch (v.verdict) {
    case Verdict::Converged:
        return range(a, b) + be + "converged";
    case Verdict::NotConverged:
        return range(a, b) + be + "not converged (" + notConvergedWhy(v) + ")";
    case Verdict::Edge:
        return range(a, b) + (one ? " touches " : " touch ") + side(vs.hints, v.end) +
               " (the wider range does not apply)";
    case Verdict::Unbound:
        return range(a, b) + be + "not bound on this grid";
    }
    return {};
}

} // namespace

std::string verdictSentence(const LevelVerdicts& vs)
{
    const int n = static_cast<int>(vs.levels.size());
    std::string out;
    for (int a = 0; a < n;) {
        int b = a;
        while (b + 1 < n && sameVerdict(vs.levels[static_cast<std::size_t>(b + 1)], vs.levels[static_cast<std::size_t>(a)]))
            ++b;
        out += out.empty() ? (a == b ? "Level check: level " : "Level check: levels ") : "; ";
        out += verdictGroup(vs, a, b);
        a = b + 1;
    }
    if (!out.empty())
        out += ".";
    if (vs.clipped)
        out += std::string(out.empty() ? "" : " ") + "The wider range stopped short of x = 0.";
    return out;
}

std::string verdictTooltip(const LevelVerdicts& vs, int v)
{
    if (v < 0 || v >= static_cast<int>(vs.levels.size()))
        return {};
    const LevelVerdict& l = vs.levels[static_cast<std::size_t>(v)];
    switch (l.verdict) {
    case Verdict::Converged:
        return {};
    case Verdict::NotConverged:
        return "Not converged (" + notConvergedWhy(l) + "): the level check moves it by " + format(l.change, "0.0000") +
               " cm-1.";
    case Verdict::Edge:
        return "Touches the edge at " + side(vs.hints, l.end) +
               ": the wider range does not apply to this source, so the check cannot tell whether it moves it.";
    case Verdict::Unbound:
        return "Not bound on this grid: the level lies above the potential at " + side(vs.hints, l.end) + ".";
    }
    return {};
}

std::string levelCheckNote(const LevelCheck& c)
{
    std::string out = "Solved again at " + numberText(c.doubled.grid.points) + " points on the same range";
    if (c.widened)
        out += ", and at " + numberText(c.widened->grid.points) + " points on " + format(c.widened->grid.xmin, "0.0###") +
               " to " + format(c.widened->grid.xmax, "0.0###") + " \xC3\x85 (the range widened by a quarter at each end, same spacing)";
    out += ". A level is converged when every change is below 0.05 cm-1.";
    if (c.clipped && c.widened)
        out += " The wider range stops at " + format(std::min(c.widened->grid.xmin, c.widened->grid.xmax), "0.0###") +
               " \xC3\x85, its smallest point above x = 0, where the centrifugal term of a rotating molecule is infinite.";
    if (c.doubled.J > 0)
        out += " There is no closed form with J above 0: the exact column is empty.";
    // The double well's own zero moves with the grid; say which zero every column is on.
    if (std::holds_alternative<DoubleWell>(c.doubled.potential))
        out += " Every energy is on the level table's scale, the double well less its lowest grid value (" +
               format(c.zero, "0.0#####") + " cm-1 here); the other grids' levels are moved onto it, and the exact "
               "levels of C2 alone are (v + 1/2) w less it.";
    if (!c.widened) {
        if (std::holds_alternative<PointCurve>(c.doubled.potential))
            out += " The wider range does not apply to a point list: its spline would extrapolate beyond the points.";
        else
            out += " The wider range does not apply to the cosine series: its grid is one period.";
    }
    return out;
}

} // namespace quorin
