/*
 * Turns a warning that a run raises about its own grid or solver into one English sentence. The
 * public function hands the variant to a visitor with one overload per kind of warning, and each
 * overload builds its text from the numbers the warning carries, so nothing is shared between
 * calls. Small helpers format level ranges, lengths and plain numbers, which keeps units and
 * digits alike across the messages.
 */
#include "text/problem_warnings_text.h"

#include <algorithm>
#include <cmath>

#include "text/message_numbers.h"
#include "text/number_text.h"

namespace quorin {

namespace {

const char* const kAngstrom = " \xC3\x85";

// Equal ends collapse to one value: 3 and 3 give "v = 3", 3 and 7 give "v = 3 to 7".
std::string levelRange(int a, int b)
{
    return a == b ? "v = " + std::to_string(a) : "v = " + std::to_string(a) + " to " + std::to_string(b);
}

// Lengths to a tenth of a milli-angstrom: enough to say how far, without the grid's rounding noise.
// A value far beyond any grid (1e300) keeps 6 significant digits instead of all of its own.
std::string length(double x) { return messageNumber(format(x, "0.0###"), x) + kAngstrom; }

std::string number(double x) { return messageNumber(numberText(x), x); }

struct Text {
    std::string operator()(const UnboundLevelsWarning& w) const
    {
        const bool one = w.count == 1;
        // The range is full when the count fills it: 4 levels from v = 4 to 7 read "Levels v = 4
        // to 7", while 3 of them read "3 of the levels v = 4 to 7".
        const bool all = w.count == w.last - w.first + 1;
        std::string who = one ? "Level " + levelRange(w.first, w.last)
                          : all ? "Levels " + levelRange(w.first, w.last)
                                : std::to_string(w.count) + " of the levels " + levelRange(w.first, w.last);
        return who + " of the " + std::to_string(w.listed) + " listed " + (one ? "is" : "are") +
               " not bound on this grid: " + (one ? "it lies" : "they lie") +
               " at or above the potential at an end of the grid.";
    }
    std::string operator()(const MinimumAtEndWarning& w) const
    {
        std::string out = "The lowest grid value of V lies at the end of the grid at " + length(w.x);
        // The tolerance grows with the size of dataEnd but stays at 1e-9 or more, so rounding in a
        // grid end placed on the last tabulated point does not count as extrapolation.
        if (w.endOfData && std::abs(w.x - w.dataEnd) > 1e-9 * std::max(1.0, std::abs(w.dataEnd)))
            return out + ", beyond the tabulated points (they end at " + length(w.dataEnd) +
                   "), where V is extrapolated: the minimum may lie beyond the data.";
        if (w.endOfData)
            return out + ", where the tabulated points end: the minimum may lie beyond the data.";
        return out + ": the minimum may lie beyond it; widen the range.";
    }
    std::string operator()(const BeyondDataWarning& w) const
    {
        std::string how;
        if (w.below > 0 && w.above > 0)
            how = length(w.below) + " below and " + length(w.above) + " above";
        else if (w.below > 0)
            how = length(w.below) + " below";
        else
            how = length(w.above) + " above";
        return "The grid runs " + how + " the tabulated points (" + number(w.dataMin) + " to " +
               number(w.dataMax) + kAngstrom + "): V there is extrapolated by the spline.";
    }
    std::string operator()(const NotWholePeriodWarning& w) const
    {
        if (w.declared > 0)
            return "The grid of the periodic formula repeats after " + number(w.period) +
                   " rad, not a whole number of its periods " + number(w.declared) + " rad: xmax = " +
                   number(w.onePeriodXmax) + " makes it one period.";
        return "The grid of the cosine series repeats after " + number(w.period) +
               " rad, not a whole number of periods 2 pi: xmax = " + number(w.onePeriodXmax) +
               " makes it one period.";
    }
    std::string operator()(const SolverFallbackWarning& w) const
    {
        return "The iterative solver did not converge on this grid; the dense solver ran instead, on the same " +
               numberText(w.points) + " points.";
    }
};

} // namespace

std::string problemWarningText(const ProblemWarning& warning)
{
    // A new alternative in the variant needs an overload in Text that accepts it, or this call
    // does not compile.
    return std::visit(Text{}, warning);
}

} // namespace quorin
