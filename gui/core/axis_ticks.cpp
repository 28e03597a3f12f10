#include "gui/core/axis_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace quorin {

namespace {

constexpr const char* kMinus = "\u2212";
constexpr const char* kTimesTen = "\u00d710";
constexpr double kMaxMultiple = 4503599627370496.0; // 2^52: k * m stays an exact integer

// 10^e as a double; exact for 0 <= e <= 22.
double powerOfTen(int e)
{
    return std::pow(10.0, e);
}

// n * 10^p, the nearest double: an exact integer divided by an exact power when p < 0.
double scaled(std::int64_t n, int p)
{
    const double dn = static_cast<double>(n);
    return p >= 0 ? dn * powerOfTen(p) : dn / powerOfTen(-p);
}

std::string superscript(int e)
{
    static const char* digits[] = {"\u2070", "\u00b9", "\u00b2", "\u00b3", "\u2074",
                                   "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
    std::string out = e < 0 ? "\u207b" : "";
    const std::string d = std::to_string(std::abs(e));
    for (char c : d)
        out += digits[c - '0'];
    return out;
}

// The decimal text of |n| * 10^p with exactly max(0, -p) decimals.
std::string plainDigits(std::uint64_t n, int p)
{
    std::string digits = std::to_string(n);
    if (p >= 0)
        return n == 0 ? digits : digits + std::string(static_cast<size_t>(p), '0');
    const size_t decimals = static_cast<size_t>(-p);
    if (digits.size() <= decimals)
        digits.insert(0, decimals + 1 - digits.size(), '0');
    digits.insert(digits.size() - decimals, ".");
    return digits;
}

// |n| * 10^p as mantissa times a power of ten, the mantissa without trailing zeros.
std::string scientificDigits(std::uint64_t n, int p)
{
    std::string digits = std::to_string(n);
    const int exponent = p + static_cast<int>(digits.size()) - 1;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string mantissa = digits.substr(0, 1);
    if (digits.size() > 1)
        mantissa += "." + digits.substr(1);
    return mantissa + kTimesTen + superscript(exponent);
}

} // namespace

std::vector<AxisTick> axisTicks(double lo, double hi, int maxIntervals)
{
    if (lo > hi)
        std::swap(lo, hi);
    const double span = hi - lo;
    if (maxIntervals < 1 || !std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(span) || !(span > 0))
        return {};

    // The smallest round step with at most maxIntervals steps over the range. The raw step
    // is a shade smaller than span/maxIntervals so that an exact fit (0..10 in 5 steps of 2)
    // keeps its step.
    const double raw = span / maxIntervals * (1 - 1e-9);
    if (!(raw > 0))
        return {};
    // log10 may land one off either way near a power of ten: start a decade lower and take
    // the first candidate that is large enough.
    const int decade = static_cast<int>(std::floor(std::log10(raw))) - 1;
    int m = 0;
    int p = decade;
    for (int e = decade; e <= decade + 2 && m == 0; ++e) {
        for (int candidate : {1, 2, 5}) {
            if (scaled(candidate, e) >= raw) {
                m = candidate;
                p = e;
                break;
            }
        }
    }
    if (m == 0)
        return {};
    const double step = scaled(m, p);
    if (!(step > 0) || !std::isfinite(step))
        return {};

    // Multiples of the step inside [lo, hi], with a millionth of a step of slack for the
    // rounding of lo/step: 100000.002 / 0.0005 comes out just below 200000004.
    const double kLoReal = std::ceil(lo / step - 1e-6);
    const double kHiReal = std::floor(hi / step + 1e-6);
    if (std::fabs(kLoReal) * m > kMaxMultiple || std::fabs(kHiReal) * m > kMaxMultiple)
        return {};
    const auto kLo = static_cast<std::int64_t>(kLoReal);
    const auto kHi = static_cast<std::int64_t>(kHiReal);

    const double largest = std::max(std::fabs(scaled(kLo * m, p)), std::fabs(scaled(kHi * m, p)));
    const bool scientific = largest >= 1e7 || largest < 1e-4;

    std::vector<AxisTick> ticks;
    for (std::int64_t k = kLo; k <= kHi; ++k) {
        const std::int64_t n = k * m;
        AxisTick t;
        t.value = scaled(n, p);
        const std::uint64_t magnitude = static_cast<std::uint64_t>(n < 0 ? -n : n);
        if (n == 0 && scientific)
            t.label = "0";
        else
            t.label = std::string(n < 0 ? kMinus : "") +
                      (scientific ? scientificDigits(magnitude, p) : plainDigits(magnitude, p));
        ticks.push_back(std::move(t));
    }
    return ticks;
}

} // namespace quorin
