#pragma once
// Numbers inside sentences: a message names a value so the reader can find it, and a value of
// 300 digits (a wall of 1e300 cm-1 written in full) buries the sentence around it.
#include <string>

namespace quorin {

/// At most 6 significant digits: "%.6g" without trailing zeros, the exponent as "e+300" or
/// "e-07" ("1234.57", "1e+300", "-2.5e-07"); "NaN", "inf" and "-inf" for the rest.
std::string shortNumber(double value);

/// The text a message has for value, kept when it is at most 17 characters long (every text
/// of numberText(), and the digits a display pattern gives an ordinary value), else
/// shortNumber(value): a wall of 1e300 cm-1 is "1e+300", not its 301 digits.
std::string messageNumber(const std::string& text, double value);

} // namespace quorin
