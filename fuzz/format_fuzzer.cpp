// Format and the default number text on arbitrary doubles (raw bit patterns, so NaN,
// infinities, denormals and values near 1e308 all come up) with every pattern the program
// uses, checked by reading the text back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "fuzz/fuzz_check.h"
#include "text/number_text.h"

using namespace quorin;

namespace {

constexpr const char* kPatterns[] = {"0",    "0.0",      "0.000",    "0.0000",    "##0.000",
                                     "#0.00000", "####0.0", "##.0",  "#.#",       "#.##",
                                     "#.###", "#.######", "###.#####", "#####.#", "##.######"};

int fractionPlaces(std::string_view pattern)
{
    const std::size_t point = pattern.find('.');
    return point == std::string_view::npos ? 0 : static_cast<int>(pattern.size() - point - 1);
}

void checkFormat(double value, const char* pattern)
{
    const FormatPattern parsed(pattern);
    // write() into a buffer of exactly maxLength() characters: AddressSanitizer sees any
    // character written past it.
    const std::unique_ptr<char[]> buffer(new char[parsed.maxLength()]);
    const std::string text(buffer.get(), parsed.write(buffer.get(), value));
    FUZZ_CHECK(!text.empty());
    FUZZ_CHECK(text == format(value, pattern));

    if (!std::isfinite(value)) {
        FUZZ_CHECK(text == (std::isnan(value) ? "NaN" : value < 0 ? "-Inf" : "Inf"));
        return;
    }
    // The fast route and the exact-digits route agree to the byte.
    FUZZ_CHECK(text == detail::formatExact(value, pattern));
    FUZZ_CHECK(fuzz::showsNoNonFinite(text));

    // Read back, the text is the value rounded to the pattern's places: within half a step,
    // plus the rounding of the read itself (half an ulp of the text's value).
    const double back = leadingNumber(text);
    FUZZ_CHECK(std::isfinite(back));
    const double halfStep = 0.5 * std::pow(10.0, -fractionPlaces(pattern));
    const double readError = std::fabs(value) * std::numeric_limits<double>::epsilon();
    FUZZ_CHECK(std::fabs(back - value) <= halfStep * (1 + 1e-12) + readError);
    // A "-" only in front of digits that are not all zero.
    if (text[0] == '-')
        FUZZ_CHECK(value < 0 && back != 0);
}

void checkNumberText(double value)
{
    const std::string text = numberText(value);
    FUZZ_CHECK(!text.empty());
    FUZZ_CHECK(text.find(' ') == std::string::npos);
    FUZZ_CHECK(text == format(value, ""));
    if (!std::isfinite(value)) {
        FUZZ_CHECK(text == (std::isnan(value) ? "NaN" : value < 0 ? "-Inf" : "Inf"));
        return;
    }
    // At most 15 significant digits: the text is within half a unit of the 15th digit of the
    // value, and reading it back rounds once more (half an ulp, or of the smallest denormal).
    const double back = leadingNumber(text);
    const double max = std::numeric_limits<double>::max();
    if (std::fabs(value) > 1.797693134862315e308) {
        // Rounded to 15 digits, the largest doubles spell a number just past the range.
        FUZZ_CHECK(std::fabs(back) == std::numeric_limits<double>::infinity() || std::fabs(back) <= max);
        return;
    }
    FUZZ_CHECK(std::isfinite(back));
    const double eps = std::numeric_limits<double>::epsilon();
    FUZZ_CHECK(std::fabs(back - value)
               <= (5e-15 + eps) * std::fabs(value) + std::numeric_limits<double>::denorm_min());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Each 8 bytes are one double; a short tail is padded with zero bytes.
    for (std::size_t at = 0; at < size; at += sizeof(double)) {
        std::uint8_t bytes[sizeof(double)] = {};
        std::memcpy(bytes, data + at, std::min(sizeof bytes, size - at));
        double value;
        std::memcpy(&value, bytes, sizeof value);
        for (const char* pattern : kPatterns)
            checkFormat(value, pattern);
        checkNumberText(value);
    }
    return 0;
}
