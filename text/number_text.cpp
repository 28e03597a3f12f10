#include "text/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace quorin {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// One number scanned from the start of a text (after its blanks).
struct Scan {
    std::size_t end = 0;  ///< index one past the number's last character (0: no number)
    bool found = false;   ///< at least one mantissa digit
    double value = 0;
};

/// Exponent digits beyond this are saturated: any larger exponent already leaves the double
/// range whatever the mantissa, and saturating keeps the arithmetic below in int64 range.
constexpr std::int64_t kExponentCap = 1'000'000'000'000LL;

/// Reads sign, digits, "." digits and an exponent (E or D, either case, signed digits) from
/// text[pos..]. Stops at the first character that cannot continue the number; an exponent
/// mark without digits is not part of the number. The value is the correctly rounded double
/// of the text read: the significant digits are handed to std::from_chars as 0.DIGITSeP.
Scan scanNumber(std::string_view text, std::size_t pos)
{
    Scan s;
    std::size_t i = pos;
    const std::size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    // Significant digits without leading zeros; point position relative to them.
    std::string digits;
    std::int64_t pointPos = 0;
    bool anyDigit = false;
    for (; i < n && isDigit(text[i]); ++i) {
        anyDigit = true;
        if (digits.empty() && text[i] == '0')
            continue;
        digits.push_back(text[i]);
        ++pointPos;
    }
    if (i < n && text[i] == '.') {
        std::size_t j = i + 1;
        bool fracDigit = false;
        for (; j < n && isDigit(text[j]); ++j) {
            fracDigit = true;
            if (digits.empty() && text[j] == '0') {
                --pointPos;
                continue;
            }
            digits.push_back(text[j]);
        }
        if (anyDigit || fracDigit) {
            anyDigit = true;
            i = j;
        }
    }
    if (!anyDigit)
        return s; // no number: not even a sign is consumed
    s.found = true;

    std::int64_t exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < n && (text[j] == '+' || text[j] == '-')) {
            expNegative = text[j] == '-';
            ++j;
        }
        if (j < n && isDigit(text[j])) {
            for (; j < n && isDigit(text[j]); ++j)
                exponent = std::min(exponent * 10 + (text[j] - '0'), kExponentCap);
            if (expNegative)
                exponent = -exponent;
            i = j;
        }
    }
    s.end = i;

    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    if (digits.empty()) {
        s.value = 0.0;
        return s;
    }
    // value = 0.DIGITS x 10^p
    const std::int64_t p = pointPos + exponent;
    const double inf = std::numeric_limits<double>::infinity();
    if (p > 400) {
        s.value = negative ? -inf : inf;
        return s;
    }
    if (p < -400) {
        s.value = 0.0;
        return s;
    }
    std::string normal;
    normal.reserve(digits.size() + 16);
    normal += "0.";
    normal += digits;
    normal += 'e';
    normal += std::to_string(p);
    double v = 0;
    auto [ptr, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), v);
    (void)ptr;
    if (ec == std::errc::result_out_of_range)
        v = p > 0 ? inf : 0.0;
    else if (ec != std::errc())
        v = 0.0;
    if (v == 0.0)
        s.value = 0.0;
    else
        s.value = negative ? -v : v;
    return s;
}

std::size_t skipBlanks(std::string_view text, std::size_t i)
{
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return i;
}

char* copyText(char* out, std::string_view t)
{
    std::memcpy(out, t.data(), t.size());
    return out + t.size();
}

/// NaN and infinities in every text: "NaN", "Inf", "-Inf".
std::string_view nonFiniteText(double value)
{
    if (std::isnan(value))
        return "NaN";
    return value < 0 ? "-Inf" : "Inf";
}

/// The double as m x 2^e with m a 53-bit (or subnormal) integer; value must be finite, > 0.
struct Binary {
    std::uint64_t m;
    int e;
};

Binary decompose(double a)
{
    const auto bits = std::bit_cast<std::uint64_t>(a);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t frac = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0)
        return {frac, -1074};
    return {frac | (std::uint64_t{1} << 52), biased - 1075};
}

/// Decimal digits of u, most significant first, into the end of buf; returns their start.
char* digitsBackward(char* end, std::uint64_t u)
{
    do {
        *--end = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    return end;
}

__extension__ typedef unsigned __int128 u128;

constexpr int kFastMaxPlaces = 9; // 10^9 < 2^30: m * 10^places < 2^83 fits 128 bits

} // namespace

double leadingNumber(std::string_view text)
{
    const std::size_t start = skipBlanks(text, 0);
    const Scan s = scanNumber(text, start);
    return s.found ? s.value : 0.0;
}

std::optional<double> strictNumber(std::string_view text)
{
    const std::size_t start = skipBlanks(text, 0);
    const Scan s = scanNumber(text, start);
    if (!s.found || skipBlanks(text, s.end) != text.size() || !std::isfinite(s.value))
        return std::nullopt;
    return s.value;
}

std::optional<std::int16_t> strictInt16(std::string_view text)
{
    const auto v = strictNumber(text);
    if (!v)
        return std::nullopt;
    return roundToInt16(*v);
}

std::string numberText(double value)
{
    if (!std::isfinite(value))
        return std::string(nonFiniteText(value));
    if (value == 0)
        return "0";
    const double a = std::fabs(value);

    // Digits and decimal exponent: the shortest round-trip text when it has at most 15
    // significant digits, else the exact value rounded to 15.
    std::array<char, 64> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::scientific);
    auto split = [&](const char* end, std::string& digits, int& exp10) {
        digits.clear();
        const char* p = buf.data();
        for (; p < end && *p != 'e'; ++p)
            if (isDigit(*p))
                digits.push_back(*p);
        ++p; // 'e'
        std::from_chars(*p == '+' ? p + 1 : p, end, exp10);
    };
    std::string digits;
    int exp10 = 0;
    split(res.ptr, digits, exp10);
    if (digits.size() > 15) {
        res = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::scientific, 14);
        split(res.ptr, digits, exp10);
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out;
    out.reserve(32);
    if (value < 0)
        out += '-';
    const int k = static_cast<int>(digits.size());
    if (exp10 >= -5 && exp10 < 15) {
        if (exp10 >= 0) {
            const int intLen = exp10 + 1;
            if (k <= intLen) {
                out += digits;
                out.append(static_cast<std::size_t>(intLen - k), '0');
            } else {
                out.append(digits, 0, static_cast<std::size_t>(intLen));
                out += '.';
                out.append(digits, static_cast<std::size_t>(intLen));
            }
        } else {
            out += "0.";
            out.append(static_cast<std::size_t>(-exp10 - 1), '0');
            out += digits;
        }
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += exp10 < 0 ? "E-" : "E+";
        const int ae = exp10 < 0 ? -exp10 : exp10;
        if (ae < 10)
            out += '0';
        out += std::to_string(ae);
    }
    return out;
}

// ---- Format ------------------------------------------------------------------------------

FormatPattern::FormatPattern(std::string_view pattern)
{
    if (pattern.empty()) {
        m_general = true;
        m_maxLength = 32; // "-1.23456789012345E-308"
        return;
    }
    const std::size_t point = pattern.find('.');
    const std::string_view intPlaces = pattern.substr(0, point);
    const std::size_t firstZero = intPlaces.find('0');
    m_minInt = firstZero == std::string_view::npos ? 0 : intPlaces.size() - firstZero;
    if (point != std::string_view::npos) {
        m_hasPoint = true;
        for (char c : pattern.substr(point + 1))
            m_frac.push_back(c == '0' ? '0' : '#');
    }
    // sign, integer digits (a double below 2^1024 has at most 309, one more for a carry),
    // point and fraction places; room for "-Inf" too.
    m_maxLength = 1 + std::max<std::size_t>(310, m_minInt) + 1 + m_frac.size();
    if (m_frac.size() <= static_cast<std::size_t>(kFastMaxPlaces))
        for (std::size_t i = 0; i < m_frac.size(); ++i)
            m_scale *= 10;
}

char* FormatPattern::writeDigits(char* out, bool negative, const char* intDigits, std::size_t intLen,
                                 const char* fracDigits) const
{
    while (intLen > 0 && *intDigits == '0') {
        ++intDigits;
        --intLen;
    }
    const std::size_t places = m_frac.size();
    std::size_t lastNonzero = places; // none
    for (std::size_t k = places; k-- > 0;)
        if (fracDigits[k] != '0') {
            lastNonzero = k;
            break;
        }
    // An all-zero result shows no "-".
    if (negative && (intLen > 0 || lastNonzero != places))
        *out++ = '-';
    for (std::size_t i = intLen; i < m_minInt; ++i)
        *out++ = '0';
    std::memcpy(out, intDigits, intLen);
    out += intLen;
    if (m_hasPoint)
        *out++ = '.';
    for (std::size_t k = 0; k < places; ++k)
        if (m_frac[k] == '0' || (lastNonzero != places && k <= lastNonzero))
            *out++ = fracDigits[k];
    return out;
}

char* FormatPattern::writeExact(char* out, double value) const
{
    const double a = std::fabs(value);
    const std::size_t places = m_frac.size();
    // Enough places that to_chars writes the exact value: m x 2^-s has exactly s decimal
    // fraction digits (s without the trailing zero bits of m). One more than the pattern's
    // places gives the digit that decides the rounding.
    std::size_t precision = places + 1;
    if (a != 0) {
        Binary b = decompose(a);
        if (b.e < 0) {
            const int tz = std::min(std::countr_zero(b.m), -b.e);
            precision = std::max(precision, static_cast<std::size_t>(-b.e - tz));
        }
    }
    std::string buf(precision + 320, '\0');
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::fixed,
                                   static_cast<int>(precision));
    const std::size_t len = static_cast<std::size_t>(res.ptr - buf.data());
    const std::size_t point = std::string_view(buf.data(), len).find('.');
    // digits = integer digits then the first `places` fraction digits; a leading '0' slot
    // takes the carry of the rounding.
    std::string digits;
    digits.reserve(point + places + 1);
    digits += '0';
    digits.append(buf.data(), point);
    digits.append(buf.data() + point + 1, places);
    if (buf[point + 1 + places] >= '5') { // half away from zero on the exact digits
        std::size_t i = digits.size();
        while (i-- > 0) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
        }
    }
    const std::size_t intLen = digits.size() - places;
    return writeDigits(out, value < 0, digits.data(), intLen, digits.data() + intLen);
}

char* FormatPattern::write(char* out, double value) const
{
    if (!std::isfinite(value))
        return copyText(out, nonFiniteText(value));
    if (m_general)
        return copyText(out, numberText(value));
    const std::size_t places = m_frac.size();
    if (places > static_cast<std::size_t>(kFastMaxPlaces))
        return writeExact(out, value);

    // Exact integer route: |value| x 10^places = m x 10^places x 2^e, rounded half away
    // from zero by comparing the bits shifted out with one half.
    std::uint64_t q = 0;
    if (value != 0) {
        const Binary b = decompose(std::fabs(value));
        if (b.e >= 0)
            return writeExact(out, value); // |value| >= 2^52: no fraction, huge integer part
        const int s = -b.e;
        // m x 10^places < 2^83 <= 2^(s-1) for s >= 84: below one half, rounds to 0.
        if (s < 84) {
            const u128 scaled = static_cast<u128>(b.m) * m_scale;
            const u128 whole = scaled >> s;
            const u128 rest = scaled - (whole << s);
            const u128 half = static_cast<u128>(1) << (s - 1);
            const u128 rounded = whole + (rest >= half ? 1 : 0);
            if ((rounded >> 64) != 0)
                return writeExact(out, value);
            q = static_cast<std::uint64_t>(rounded);
        }
    }
    std::array<char, 24> intBuf;
    std::array<char, kFastMaxPlaces> fracBuf;
    const std::uint64_t intPart = q / m_scale;
    std::uint64_t frac = q % m_scale;
    for (std::size_t k = places; k-- > 0;) {
        fracBuf[k] = static_cast<char>('0' + frac % 10);
        frac /= 10;
    }
    char* intStart = intBuf.data() + intBuf.size();
    std::size_t intLen = 0;
    if (intPart != 0) {
        intStart = digitsBackward(intBuf.data() + intBuf.size(), intPart);
        intLen = static_cast<std::size_t>(intBuf.data() + intBuf.size() - intStart);
    }
    return writeDigits(out, value < 0, intStart, intLen, fracBuf.data());
}

std::string FormatPattern::operator()(double value) const
{
    std::string out(m_maxLength, '\0');
    out.resize(static_cast<std::size_t>(write(out.data(), value) - out.data()));
    return out;
}

std::string format(double value, std::string_view pattern) { return FormatPattern(pattern)(value); }

namespace detail {
std::string formatExact(double value, std::string_view pattern)
{
    const FormatPattern p(pattern);
    if (!std::isfinite(value) || pattern.empty())
        return p(value);
    std::string out(p.maxLength(), '\0');
    out.resize(static_cast<std::size_t>(p.writeExact(out.data(), value) - out.data()));
    return out;
}
} // namespace detail

} // namespace quorin
