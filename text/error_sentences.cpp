/*
 * Builds the plain sentences for runs that were refused or failed. Errors with a rule of their own
 * get a fixed text from the switch, and the rest fall through to the engine's error name and
 * message, flattened by oneLine(). The memory and steep-wall sentences are put together from a run
 * plan or a measured wall. The functions share no state and can be called in any order.
 */
#include "text/error_sentences.h"

#include <cmath>
#include <cstdio>

#include "text/messages.h"
#include "text/number_text.h"

namespace quorin {

std::string errorSentence(RunError error, double maxPoints)
{
    switch (error) {
    case RunError::OddCount:
        return "the number of points must be even";
    case RunError::TooFew:
        return "the number of points must be at least 10";
    // With maxPoints = 711, floor(355.5) is 355 and the sentence names 710.
    case RunError::TooMany:
        // Only even counts are taken, so the largest one is the even number at or below the limit.
        return "the number of points must be at most " + numberText(2 * std::floor(maxPoints / 2));
    case RunError::Fraction:
        return "the number of points must be a whole number";
    case RunError::Range:
        return "the range ends must be two different finite numbers (A)";
    case RunError::Mass:
        return "the mass must be a number above 0 (amu)";
    case RunError::BadFormula:
        return "the formula cannot be evaluated on this grid";
    case RunError::BadList:
        return std::string(kBadDataText) + " (at least two points, as many V as x, x strictly increasing)";
    // Leaving the switch here leads to the general sentence below, whose message may hold line
    // breaks and so passes through oneLine().
    default:
        break;
    }
    return "the run failed (" + std::string(errorName(error)) + "): " + oneLine(runErrorMessage(error).text);
}

std::string bytesText(double bytes)
{
    char buffer[64];
    // The unit is chosen before rounding, so 999999999 bytes reads "1000 MB". The kB branch rounds
    // up, which keeps a size of 1 byte from showing as "0 kB".
    if (bytes >= 1e9)
        std::snprintf(buffer, sizeof buffer, "%.1f GB", bytes / 1e9);
    else if (bytes >= 1e6)
        std::snprintf(buffer, sizeof buffer, "%.0f MB", bytes / 1e6);
    else
        std::snprintf(buffer, sizeof buffer, "%.0f kB", std::ceil(bytes / 1e3));
    return buffer;
}

std::string memorySentence(const RunPlan& plan, double availableBytes)
{
    const std::string points = numberText(plan.points) + " points";
    const std::string need = plan.solver == SolverChoice::Iterative
                                 ? "the iterative solver needs " + bytesText(plan.bytes) + " for " +
                                       numberText(plan.levels) + (plan.levels == 1 ? " level of " : " levels of ") + points
                                 : "the dense solver needs " + bytesText(plan.bytes) + " for " + points +
                                       " (the N x N matrix and its transformations, about 12 N^2 bytes)";
    return need + " and " + bytesText(availableBytes) + " of memory is available";
}

std::string steepWallSentence(const SteepWall& wall, bool increasing, std::string_view unit)
{
    const auto g6 = [](double v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.6g", v);
        return std::string(buffer);
    };
    std::string out = std::isfinite(wall.V) ? "V reaches " + g6(wall.V) + " cm-1" : "V is not a finite number";
    out += " at x = " + g6(wall.x) + " " + std::string(unit) + ", beyond what this grid resolves (V above " +
           g6(wall.limit) + " cm-1, a million times the grid's largest kinetic energy above the well's floor)";
    // The edge may be absent, and this return keeps the dereference below from being reached
    // without one.
    if (!wall.atEnd || !wall.edge)
        return out + "; the eigensolvers cannot give its levels";
    // The grid's own names: xmin is its first point, which lies at the high-x end of a grid
    // that runs downwards.
    const bool first = wall.lowEnd == increasing;
    // A low-end wall on a downward grid (lowEnd true, increasing false) lies at the last point, so
    // the advice is "end the grid at xmax = ... or above".
    return out + ": " + (first ? "start the grid at xmin = " : "end the grid at xmax = ") + g6(*wall.edge) + " " +
           std::string(unit) + (wall.lowEnd ? " or above" : " or below");
}

std::string oneLine(std::string text)
{
    // The search resumes at the blank just written, which cannot begin another pair. A lone "\r"
    // or "\n" stays as it is.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.replace(at, 2, " ");
    return text;
}

} // namespace quorin
