/*
 * Rounds doubles to whole numbers; the integer versions test the range after rounding and cast
 * last, because casting a value outside the range is undefined.
 */
#include "engine/rounding.h"

#include <cmath>

namespace quorin {

double roundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    const double f = std::floor(value);
    const double diff = value - f; // exact: the fraction of a double is a double
    if (diff < 0.5)
        return f;
    if (diff > 0.5)
        return f + 1;
    // An exact half goes to the even neighbour: -2.5 has floor -3, which is odd, so it becomes -2.
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

std::optional<std::int16_t> roundToInt16(double value)
{
    const double r = roundHalfEven(value);
    // 32767.5 rounds to 32768 and is refused, while -32768.5 rounds to -32768 and fits.
    if (!(r >= -32768.0 && r <= 32767.0))
        return std::nullopt;
    return static_cast<std::int16_t>(r);
}

std::optional<std::int32_t> roundToInt32(double value)
{
    const double r = roundHalfEven(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        return std::nullopt;
    return static_cast<std::int32_t>(r);
}

double intFloor(double value) { return std::floor(value); }

} // namespace quorin
