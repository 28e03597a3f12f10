#include "text/error_sentences.h"

#include <cmath>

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
    default:
        break;
    }
    return "the run failed (" + std::string(errorName(error)) + "): " + oneLine(runErrorMessage(error).text);
}

std::string oneLine(std::string text)
{
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.replace(at, 2, " ");
    return text;
}

} // namespace quorin
