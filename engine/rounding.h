#pragma once
// Explicit rounding of doubles to whole numbers: every place that turns a real into a count
// or an index says which rule it uses.
#include <cstdint>
#include <optional>

namespace quorin {

/// Rounds to the nearest integer, halves to even (2.5 -> 2, 3.5 -> 4). Exact for every double;
/// NaN and infinities come back unchanged.
double roundHalfEven(double value);

/// Rounds half to even into a 16-bit signed integer; nothing when out of range or NaN.
std::optional<std::int16_t> roundToInt16(double value);
/// Rounds half to even into a 32-bit signed integer; nothing when out of range or NaN.
std::optional<std::int32_t> roundToInt32(double value);

/// Int: the floor (-2.5 -> -3).
double intFloor(double value);

} // namespace quorin
