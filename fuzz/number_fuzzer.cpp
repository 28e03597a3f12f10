// The leading-number parse and the strict conversions on arbitrary text, held against
// std::from_chars (a correctly rounded reader of the same decimal numbers), and the rounding
// helpers on the raw bits of a double.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "text/number_text.h"

using namespace quorin;

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text with blanks around it cut, a leading '+' dropped and a D exponent written as E:
// the form from_chars reads. Nothing when it holds characters the field grammar never has
// (from_chars would also take "inf", "nan" and hex digits).
std::optional<std::string> asFromCharsText(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::string out;
    for (char c : text) {
        if (c == 'd' || c == 'D')
            c = 'e';
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
        out.push_back(c);
    }
    return out;
}

void checkRounding(double value)
{
    const double r = roundHalfEven(value);
    if (!std::isfinite(value)) {
        FUZZ_CHECK(std::isnan(value) ? std::isnan(r) : r == value);
    } else {
        FUZZ_CHECK(r == std::floor(r));
        const double diff = std::fabs(r - value);
        FUZZ_CHECK(diff <= 0.5);
        if (diff == 0.5)
            FUZZ_CHECK(std::fmod(r, 2.0) == 0);
    }
    if (const auto i16 = roundToInt16(value))
        FUZZ_CHECK(static_cast<double>(*i16) == r);
    else
        FUZZ_CHECK(!(r >= -32768.0 && r <= 32767.0));
    if (const auto i32 = roundToInt32(value))
        FUZZ_CHECK(static_cast<double>(*i32) == r);
    else
        FUZZ_CHECK(!(r >= -2147483648.0 && r <= 2147483647.0));
    FUZZ_CHECK(std::isnan(value) ? std::isnan(intFloor(value)) : intFloor(value) == std::floor(value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const double leading = leadingNumber(text);
    FUZZ_CHECK(!std::isnan(leading));
    const std::optional<double> strict = strictNumber(text);
    if (strict) {
        // A whole number is also its own leading number.
        FUZZ_CHECK(std::isfinite(*strict));
        FUZZ_CHECK(*strict == leading);
        if (const auto reference = asFromCharsText(text)) {
            double expected = 0;
            const char* first = reference->data();
            const char* last = first + reference->size();
            const auto [end, ec] = std::from_chars(first, last, expected);
            // from_chars leaves the value alone on underflow, which the field reads as 0.
            if (ec == std::errc())
                FUZZ_CHECK(end == last && expected == *strict);
        }
    }
    const std::optional<std::int16_t> i16 = strictInt16(text);
    FUZZ_CHECK(i16.has_value() == (strict && roundToInt16(*strict)));
    if (i16)
        FUZZ_CHECK(*i16 == *roundToInt16(*strict));

    checkRounding(leading);
    if (size >= sizeof(double)) {
        double raw;
        std::memcpy(&raw, data, sizeof raw);
        checkRounding(raw);
    }
    return 0;
}
