#pragma once
// Reading and writing numbers as the program's fields show them: "." is the decimal
// separator everywhere, whatever the locale.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/rounding.h"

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

/// Strict conversion of text to a 16-bit integer (rounded half to even).
std::optional<std::int16_t> strictInt16(std::string_view text);

/// Default number text: the shortest decimal form with at most 15 significant digits,
/// "-" for negatives, "0" before the point below 1, no trailing zeros, no trailing point and
/// no blank ("20", "0.9", "5.9690260426"). The digits are those of the shortest text that
/// reads back as the same double when it has at most 15 digits, else the exact value
/// rounded to 15 significant digits. Positional for 1e-5 <= |value| < 1e15 (after that
/// rounding), otherwise mantissa, "E", sign and at least two exponent digits: "1E+15",
/// "1.5E-06", "1E+308", "1E-320". Zero (either sign) gives "0"; NaN "NaN"; infinities
/// "Inf" and "-Inf".
std::string numberText(double value);

/// Format(value, pattern) with the display patterns of the program ("0.0", "#.###",
/// "###.#####", ...): integer places '#'/'0', optional '.', fraction places '0's then '#'s.
/// Rounds to the number of fraction places with halves away from zero.
///
/// Choices made here:
/// - Rounding sees the exact binary value of the double, not a 15-digit form: 2.675 is
///   2.67499999999999982236431605997495353221893310546875, so "0.00" gives "2.67"; 0.5 with
///   "0" gives "1"; 0.25 with "#.#" gives ".3".
/// - A result whose digits are all zero drops the "-": -0.0001 with "0.0" gives "0.0".
/// - Every integer digit of the exact value is written: 1e308 with "0.0" gives its 309 digits.
/// - NaN gives "NaN", infinities "Inf" and "-Inf", whatever the pattern.
/// - The integer places are padded with zeros from the leftmost '0' on ("00.0" with 5
///   gives "05.0"); any character other than '0' and '.' counts as '#'; only the first '.'
///   separates the places. An empty pattern gives numberText(value).
std::string format(double value, std::string_view pattern);

/// A Format pattern parsed once, for writing many numbers with it without allocating (the
/// eigenvector export). write() gives exactly the text of format(value, pattern).
class FormatPattern {
public:
    explicit FormatPattern(std::string_view pattern);

    /// Most characters write() produces for any double (NaN and infinities included).
    std::size_t maxLength() const { return m_maxLength; }
    /// Writes Format(value, pattern) at out, which must have room for maxLength() chars,
    /// and returns the end of what it wrote. No allocation for patterns of at most nine
    /// fraction places and |value| < 2^52.
    char* write(char* out, double value) const;
    std::string operator()(double value) const;
    /// The reference route of write() for finite values (see detail::formatExact); same
    /// text, always through the exact decimal digits.
    char* writeExact(char* out, double value) const;

    int fractionPlaces() const { return static_cast<int>(m_frac.size()); }

private:
    char* writeDigits(char* out, bool negative, const char* intDigits, std::size_t intLen,
                      const char* fracDigits) const;

    bool m_general = false;    ///< empty pattern: the default number text
    bool m_hasPoint = false;
    std::size_t m_minInt = 0;  ///< integer digits written at least (places from the first '0')
    std::string m_frac;        ///< fraction places, each '0' or '#'
    std::size_t m_maxLength = 0;
    std::uint64_t m_scale = 1; ///< 10^fraction places, for the integer route (places <= 9)
};

namespace detail {
/// The reference route of Format: the exact decimal expansion of the double (std::to_chars
/// fixed with as many places as the binary fraction has), rounded half away from zero on
/// those digits. format() takes an exact integer route for ordinary values; tests hold the
/// two to the byte.
std::string formatExact(double value, std::string_view pattern);
} // namespace detail

} // namespace quorin
