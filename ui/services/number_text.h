#pragma once
// Reading and writing numbers as the program's fields show them: "." is the decimal
// separator everywhere, whatever the locale.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorin {

/// Leading-number parse of a field: skips leading blanks, reads an optional sign, digits,
/// an optional "." with digits and an optional exponent (E or D, signed digits) and stops at
/// the first character that cannot continue the number. Returns 0 when there is no number.
/// A value beyond the double range gives +-infinity only if the text spells one: callers
/// that need a finite value check with std::isfinite.
double leadingNumber(std::string_view text);

/// Strict conversion: the whole text (blanks around it allowed) must be one number.
/// Returns nothing when it is not, or when the value leaves the double range.
std::optional<double> strictNumber(std::string_view text);

/// Rounds to the nearest integer, halves to even (2.5 -> 2, 3.5 -> 4). Exact for every double.
double roundHalfEven(double value);

/// Rounds half to even into a 16-bit signed integer; nothing when out of range or NaN.
std::optional<std::int16_t> roundToInt16(double value);
/// Rounds half to even into a 32-bit signed integer; nothing when out of range or NaN.
std::optional<std::int32_t> roundToInt32(double value);

/// Strict conversion of text to a 16-bit integer (rounded half to even).
std::optional<std::int16_t> strictInt16(std::string_view text);

/// Int: the floor (-2.5 -> -3).
double intFloor(double value);

/// Default number text: the shortest decimal form with at most 15 significant digits,
/// "-" for negatives, "0" before the point below 1, no trailing zeros, no trailing point and
/// no blank ("20", "0.9", "5.9690260426").
std::string numberText(double value);

/// Format(value, pattern) with the display patterns of the program ("0.0", "#.###",
/// "###.#####", ...): integer places '#'/'0', optional '.', fraction places '0's then '#'s.
/// Rounds to the number of fraction places with halves away from zero.
std::string format(double value, std::string_view pattern);

} // namespace quorin
