#include "text/message_numbers.h"

#include <cmath>
#include <cstdio>

namespace quorin {

std::string shortNumber(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    std::string text = buffer;
    // %g already drops trailing zeros of the mantissa; "-0" stays as it is.
    return text;
}

std::string messageNumber(const std::string& text, double value)
{
    // numberText() writes at most 17 characters (15 digits, a sign and a point), which a
    // message keeps: a reader may need every digit (the xmax that makes a whole period).
    constexpr std::size_t kLongest = 17;
    return text.size() <= kLongest ? text : shortNumber(value);
}

} // namespace quorin
