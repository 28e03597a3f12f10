/*
 * Puts into English what is known about the levels of a potential on a grid: first the hints
 * available without a check, then the verdicts of a level check that solves again with more
 * points, a wider range or another interpolation. Both sentence builders work alike: they walk the
 * levels from v = 0, join neighbours that would get the same words into one run, and let a group
 * function word that run. The tooltips word one level at a time, and the table functions turn a
 * check into headings and cells that must stay in the same order. The text of a failed check is
 * made once in checkFailureText and reaches the verdict texts through a field that has to be
 * filled beforehand. No state is kept between calls.
 */
#include "text/level_check_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "text/error_sentences.h"
#include "text/messages.h"
#include "text/number_text.h"

namespace quorin {

namespace {

// Both ends are included: range(2, 2) gives "v = 2" and range(2, 5) gives "v = 2 to 5".
std::string range(int a, int b)
{
    return a == b ? "v = " + std::to_string(a) : "v = " + std::to_string(a) + " to " + std::to_string(b);
}

// The escaped bytes are the angstrom sign in UTF-8, so the result does not depend on the encoding
// of the source file.
std::string angstrom(double x) { return numberText(x) + " \xC3\x85"; }

// Which side of the grid an end is on: right is the larger x.
std::string side(const LevelHints& h, GridEnd end)
{
    // The grid may run downwards in x, so first and left are kept apart. With xFirst = 5 and xLast
    // = 1, GridEnd::First is the right end, at 5; for both ends the smaller x is named first.
    const bool firstIsLeft = h.xFirst <= h.xLast;
    if (end == GridEnd::Both)
        return "both ends of the grid (" + angstrom(firstIsLeft ? h.xFirst : h.xLast) + " and " +
               angstrom(firstIsLeft ? h.xLast : h.xFirst) + ")";
    const bool first = end == GridEnd::First;
    const double x = first ? h.xFirst : h.xLast;
    const bool left = first == firstIsLeft;
    return std::string(left ? "the left" : "the right") + " end of the grid (" + angstrom(x) + ")";
}

// Words the run of levels a to b from level a alone, so the caller must pass a run whose members
// agree under sameGroup. The verb follows the length of the run: one level "lies", several "lie".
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

// Compares the fields that groupText reads. A field added to its wording has to be added here too,
// or a run would describe its later levels with the words of its first.
bool sameGroup(const LevelHint& a, const LevelHint& b)
{
    return a.kind == b.kind && a.end == b.end && a.feelsEnd == b.feelsEnd;
}

std::string fixed(double value, const char* pattern) { return format(value, pattern); }

// A missing value becomes an empty string, so a table cell stays in place and the columns after it
// do not shift.
std::string optionalText(const std::optional<double>& v, const char* pattern)
{
    return v ? fixed(*v, pattern) : std::string();
}

} // namespace

// With levels 0 to 2 confined and level 3 not bound, the text starts "Levels v = 0 to 2 are
// confined; v = 3 lies above the potential at". The word "Level" or "Levels" stands only before
// the first run and follows the length of that run.
std::string levelSentence(const LevelHints& h)
{
    const int n = static_cast<int>(h.levels.size());
    std::string out;
    for (int a = 0; a < n;) {
        int b = a;
        // Each candidate is compared with the first level of the run, and b ends on the last level
        // that matches. The next run starts at b + 1, so the loop moves on by at least one level
        // each time.
        while (b + 1 < n && sameGroup(h.levels[static_cast<std::size_t>(b + 1)], h.levels[static_cast<std::size_t>(a)]))
            ++b;
        out += out.empty() ? (a == b ? "Level " : "Levels ") : "; ";
        out += groupText(h, a, b);
        a = b + 1;
    }
    if (!out.empty())
        out += ".";
    // This remark does not need any level in the list; checkSentence relies on that to get it
    // alone.
    if (h.minimumAtEdge)
        out += std::string(out.empty() ? "" : " ") +
               (h.minimumAtDataEnd ? "The minimum lies at the edge of the range, where the points end: the data reach no "
                                     "further."
                                   : "The minimum lies at the edge of the range: widen it.");
    return out;
}

// An empty string means there is nothing to say: the level is confined, or v is outside the list.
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

// Looks at the levels v = 0 to fitted - 1 and names those not confined: with fitted = 5 and levels
// 3 and 4 doubtful, the list reads "3, 4". Levels beyond the end of the hints are passed over
// here, whereas thermoWarning counts them as doubtful.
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

// Two independent remarks, either of which may stand alone: one on the levels v = 0 to summed - 1,
// one on lastInSum, the share of the population in the last level. Empty when neither applies.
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
    // The bound itself passes: a share of exactly 1e-3 gives no remark, 0.002 does.
    if (lastInSum > 1e-3)
        out += std::string(out.empty() ? "" : " ") + "The last level in the sum still carries more than 1e-3 of the "
               "population: more levels are needed for this temperature.";
    return out;
}

// Names without blanks, separate from the wording in levelCheckCells, which also tells points from
// range. The pointers are to string literals, so the caller does not free them.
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
    case Verdict::NotChecked:
        return "not-checked";
    case Verdict::DataLimited:
        return "data-limited";
    }
    return "";
}

// The verdict must stay last: the overload that takes a check inserts its extra columns just
// before the final heading.
std::vector<std::string> levelCheckHeadings()
{
    return {"v", "E(v)", "E at 2N", "change", "E wider range", "change", "exact E(v)", "error", "verdict"};
}

// One row of the table, in the order of levelCheckHeadings(c): nine cells, or eleven when the
// other interpolation was solved. v indexes c.rows without a test, so the caller must keep it
// within the rows.
std::vector<std::string> levelCheckCells(const LevelCheck& c, int v)
{
    const LevelCheckRow& r = c.rows[static_cast<std::size_t>(v)];
    std::string verdict;
    switch (r.verdict) {
    case Verdict::Converged:
        verdict = "converged";
        break;
    case Verdict::NotConverged:
        // Both causes are tested first, then the points; what remains is put down to the range.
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
    case Verdict::NotChecked:
        verdict = "not checked";
        break;
    case Verdict::DataLimited:
        verdict = "limited by the data";
        break;
    }
    std::vector<std::string> cells{std::to_string(v),
                                   fixed(r.energy, "0.0000"),
                                   optionalText(r.energy2N, "0.0000"),
                                   optionalText(r.dGrid(), "0.0000"),
                                   optionalText(r.energyWide, "0.0000"),
                                   optionalText(r.dRange(), "0.0000"),
                                   optionalText(r.exact, "0.0000"),
                                   optionalText(r.error(), "0.0000")};
    // The same condition as in levelCheckHeadings(c). If the two differed, the verdict would land
    // under the wrong heading.
    if (c.other) {
        cells.push_back(optionalText(r.energyOther, "0.0000"));
        cells.push_back(optionalText(r.dData(), "0.0000"));
    }
    cells.push_back(verdict);
    return cells;
}

std::vector<std::string> levelCheckHeadings(const LevelCheck& c)
{
    std::vector<std::string> h = levelCheckHeadings();
    if (c.other)
        h.insert(h.end() - 1, {"E other interpolation", "change"});
    return h;
}

// Names the solve that failed and the reason, without a final full stop, because the callers set
// the text in parentheses or add the stop themselves. Empty when the check has no failure.
std::string checkFailureText(const LevelCheck& c)
{
    if (!c.failure)
        return {};
    std::string stage;
    switch (c.failure->stage) {
    case CheckStage::Points:
        stage = "the re-solve at " + numberText(c.doubled.grid.points) + " points";
        break;
    case CheckStage::Range:
        // The wider grid may be absent, and then the range is left out of the words. Its ends are
        // ordered by min and max, since xmin may be the larger one.
        stage = c.widened ? "the re-solve on the wider range (" + format(std::min(c.widened->grid.xmin, c.widened->grid.xmax), "0.0###") +
                                " to " + format(std::max(c.widened->grid.xmin, c.widened->grid.xmax), "0.0###") + " \xC3\x85)"
                          : "the re-solve on the wider range";
        break;
    case CheckStage::Interpolation:
        stage = "the re-solve with the other interpolation";
        break;
    }
    // These two errors share one sentence about the grid of the repeated solve; the others take
    // the general message for the error.
    if (c.failure->error == RunError::BadFormula || c.failure->error == RunError::PotentialNotFinite)
        return stage + " failed: V is not a finite number on its grid";
    return stage + " failed: " + oneLine(runErrorMessage(c.failure->error).text);
}

// A header line and one line per level. A tab follows each cell, the last included, and the lines
// end in CR LF.
std::string levelCheckText(const LevelCheck& c)
{
    std::string out;
    auto line = [&](const std::vector<std::string>& cells) {
        for (const std::string& cell : cells)
            out += cell + "\t";
        out += "\r\n";
    };
    line(levelCheckHeadings(c));
    for (int v = 0; v < static_cast<int>(c.rows.size()); ++v)
        line(levelCheckCells(c, v));
    return out;
}

namespace {

// Levels of one group say the same words: the end counts only where the words name it.
bool sameVerdict(const LevelVerdict& a, const LevelVerdict& b)
{
    return a.verdict == b.verdict && a.byPoints == b.byPoints && a.byRange == b.byRange && a.byData == b.byData &&
           (a.verdict != Verdict::Edge || a.end == b.end);
}

std::string notConvergedWhy(const LevelVerdict& v)
{
    return v.byPoints && v.byRange ? "points and range" : v.byPoints ? "points" : "range";
}

// Words the run a to b from level a, which is enough because sameVerdict held for the others. The
// change of a level limited by the data is the exception: it is gathered over the whole run.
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
    case Verdict::NotChecked:
        return range(a, b) + be + "not checked (" + vs.failureText + ")";
    case Verdict::DataLimited: {
        // The sizes count, not the signs: changes of 0.06 and -0.11 give "up to" 0.11. A single
        // level gets its own size without "up to".
        double most = 0;
        for (int k = a; k <= b; ++k)
            most = std::max(most, std::fabs(vs.levels[static_cast<std::size_t>(k)].change));
        return range(a, b) + be + "limited by the data (the other interpolation of the points moves " +
               (one ? "it" : "them") + " by " + (one ? "" : "up to ") + format(most, "0.0000") + " cm-1)";
    }
    }
    return {};
}

} // namespace

// Groups the levels as levelSentence does, with verdicts in place of hints. For levels not checked
// it quotes vs.failureText, so that field must be filled before the call.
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
    // Added even when the list of levels is empty, in which case it is the whole text.
    if (vs.clipped)
        out += std::string(out.empty() ? "" : " ") + "The wider range stopped short of x = 0.";
    return out;
}

// Empty for a converged level and for v outside the list. Unlike the sentence, the tooltip of an
// unbound level names the end of the grid, and the change is passed on with its sign.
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
    case Verdict::NotChecked:
        return "Not checked: " + vs.failureText + ".";
    case Verdict::DataLimited:
        return "Limited by the data: the other interpolation of the points moves it by " + format(l.change, "0.0000") +
               " cm-1. Denser points would fix it.";
    }
    return {};
}

std::string checkSentence(const LevelCheck& check)
{
    LevelVerdicts verdicts = levelVerdicts(check);
    // Has to come before verdictSentence, which copies this text into the words for levels not
    // checked.
    verdicts.failureText = checkFailureText(check);
    std::string out = verdictSentence(verdicts);
    // The remark on a minimum at the edge of the range stays as the hints put it.
    LevelHints minimum = check.hints;
    // With no levels left, levelSentence returns just the remark on the minimum. The clearing is
    // done on a copy, so the hints in the check keep their levels.
    minimum.levels.clear();
    const std::string remark = levelSentence(minimum);
    if (!remark.empty())
        out += (out.empty() ? "" : " ") + remark;
    return out;
}

namespace {

// The reason why one end of the wider range lies where it does, x being that end. The result
// starts with a blank so that it can be appended directly to a sentence, and is empty for an end
// that was not stopped. Rotation changes the words only for a stop at positive x.
std::string stopText(WideStop why, double x, bool rotating)
{
    const std::string at = " The wider range stops at " + format(x, "0.0###") + " \xC3\x85";
    switch (why) {
    case WideStop::None:
        return {};
    case WideStop::PositiveX:
        return at + (rotating ? ", its smallest point above x = 0, where the centrifugal term of a rotating molecule is infinite."
                              : ", its smallest point above x = 0: x is a distance.");
    case WideStop::NotFinite:
        return at + ": V beyond it is not a finite number.";
    case WideStop::FarAbove:
        return at + ": V beyond it exceeds every level checked by far, so the wavefunctions end before it.";
    }
    return {};
}

} // namespace

// Builds the explanation of a whole check in a fixed order: which solves were done, the rule for
// converged, then the remarks that apply to this potential and J. The first sentence stays open
// until its full stop is added, so a further solve must be mentioned before that point.
std::string levelCheckNote(const LevelCheck& c)
{
    std::string out = "Solved again at " + numberText(c.doubled.grid.points) + " points on the same range";
    const bool stopped = c.wideStops.low != WideStop::None || c.wideStops.high != WideStop::None;
    if (c.widened)
        out += ", and at " + numberText(c.widened->grid.points) + " points on " + format(c.widened->grid.xmin, "0.0###") +
               " to " + format(c.widened->grid.xmax, "0.0###") +
               (stopped && !(c.clipped && c.doubled.J > 0)
                    ? " \xC3\x85 (the range widened by up to a quarter at each end, same spacing)"
                    : " \xC3\x85 (the range widened by a quarter at each end, same spacing)");
    // The text names the interpolation used for the repeat, the opposite of the curve's own: a
    // cubic spline is checked with the rational form, and the other way round.
    if (const auto* curve = std::get_if<PointCurve>(&c.doubled.potential); curve && c.other)
        out += ", and at " + numberText(c.doubled.grid.points) + " points with the " +
               (curve->interpolation == Interpolation::CubicSpline ? "rational interpolation of the points instead of the cubic spline"
                                                                  : "cubic spline instead of the rational interpolation of the points");
    out += ". A level is converged when every change is below 0.05 cm-1.";
    if (c.other)
        out += " A level the two interpolations place 0.05 cm-1 or more apart is limited by the data: the points are too "
               "sparse to fix it.";
    if (c.widened) {
        // The smaller x is paired with the low stop and the larger with the high one, whichever
        // way the grid runs. For a grid from 6 to 0.5, the low stop is reported at 0.5.
        const double low = std::min(c.widened->grid.xmin, c.widened->grid.xmax);
        const double high = std::max(c.widened->grid.xmin, c.widened->grid.xmax);
        out += stopText(c.wideStops.low, low, c.doubled.J > 0);
        out += stopText(c.wideStops.high, high, c.doubled.J > 0);
    }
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
        else if (std::holds_alternative<CosSeries>(c.doubled.potential))
            out += " The wider range does not apply to the cosine series: its grid is one period.";
        else
            out += " The wider range does not apply to a periodic formula: its grid is one period (x in radians).";
    }
    if (c.failure)
        out += " Not checked: " + checkFailureText(c) + ".";
    return out;
}

} // namespace quorin
