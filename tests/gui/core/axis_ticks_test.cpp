/*
 * Pins the tick positions and label texts that axisTicks gives for a range and a limit on the
 * number of intervals. One table runs through ordinary, reversed, negative, tiny and huge ranges
 * and compares value and label tick by tick. A second holds ranges that cannot be cut and expects
 * an empty list. The rows share no state, so a new case is just a new row.
 */
#include "gui/core/axis_ticks.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quorin {
namespace {

// Each case's ticks worked out by hand: the step is the smallest of 1, 2, 5 times a power of
// ten that cuts the range into at most maxIntervals parts, the ticks are its multiples inside.
struct Case {
    const char* what;
    double lo, hi;
    // An upper limit, not a target. For 0.9 to 1.8 with 5 intervals, a step of 0.1 would make 9
    // parts, so 0.2 is taken and the first multiple inside is 1.0; with 10 intervals 0.1 fits and
    // both ends get a tick.
    int maxIntervals;
    std::vector<double> values;
    // Plain labels of one case share their number of decimals, so zero may read "0.0" or "0.0000".
    // In power-of-ten cases zero stays "0". The minus is U+2212, not the ASCII hyphen.
    std::vector<std::string> labels;
};

TEST(AxisTicks, RoundStepsAndExactLabels)
{
    const Case cases[] = {
        {"exact fit keeps its step", 0, 10, 5, {0, 2, 4, 6, 8, 10}, {"0", "2", "4", "6", "8", "10"}},
        {"one interval", 0, 1000, 1, {0, 1000}, {"0", "1000"}},
        {"default grid, few ticks", 0.9, 1.8, 5, {1.0, 1.2, 1.4, 1.6, 1.8}, {"1.0", "1.2", "1.4", "1.6", "1.8"}},
        {"ends given backwards", 1.8, 0.9, 5, {1.0, 1.2, 1.4, 1.6, 1.8}, {"1.0", "1.2", "1.4", "1.6", "1.8"}},
        {"default grid, a tick on each end", 0.9, 1.8, 10,
         {0.9, 1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8},
         {"0.9", "1.0", "1.1", "1.2", "1.3", "1.4", "1.5", "1.6", "1.7", "1.8"}},
        {"one period in radians", 0, 5.969026042, 6, {0, 1, 2, 3, 4, 5}, {"0", "1", "2", "3", "4", "5"}},
        {"energies from below zero", -1000, 35000, 6, {0, 10000, 20000, 30000}, {"0", "10000", "20000", "30000"}},
        {"negative energies", -48000, -12000, 4, {-40000, -30000, -20000},
         {"\u221240000", "\u221230000", "\u221220000"}},
        {"across zero", -0.35, 0.35, 7, {-0.3, -0.2, -0.1, 0, 0.1, 0.2, 0.3},
         {"\u22120.3", "\u22120.2", "\u22120.1", "0.0", "0.1", "0.2", "0.3"}},
        {"tiny energies", 0, 0.003, 6, {0, 0.0005, 0.001, 0.0015, 0.002, 0.0025, 0.003},
         {"0.0000", "0.0005", "0.0010", "0.0015", "0.0020", "0.0025", "0.0030"}},
        {"tinier still", 0, 4e-5, 4, {0, 1e-5, 2e-5, 3e-5, 4e-5},
         {"0", "1\u00d710\u207b\u2075", "2\u00d710\u207b\u2075", "3\u00d710\u207b\u2075", "4\u00d710\u207b\u2075"}},
        {"large but plain", 0, 2.5e6, 5, {0, 5e5, 1e6, 1.5e6, 2e6, 2.5e6},
         {"0", "500000", "1000000", "1500000", "2000000", "2500000"}},
        {"huge energies", 0, 3.2e7, 4, {0, 1e7, 2e7, 3e7},
         {"0", "1\u00d710\u2077", "2\u00d710\u2077", "3\u00d710\u2077"}},
        {"huge with a mantissa", 1.2e7, 1.6e7, 4, {1.2e7, 1.3e7, 1.4e7, 1.5e7, 1.6e7},
         {"1.2\u00d710\u2077", "1.3\u00d710\u2077", "1.4\u00d710\u2077", "1.5\u00d710\u2077", "1.6\u00d710\u2077"}},
        {"narrow range far from zero", 100000, 100000.002, 4,
         {100000, 100000.0005, 100000.001, 100000.0015, 100000.002},
         {"100000.0000", "100000.0005", "100000.0010", "100000.0015", "100000.0020"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<AxisTick> ticks = axisTicks(c.lo, c.hi, c.maxIntervals);
        // Fatal on a mismatch, because the loop indexes both expected lists by the tick count.
        ASSERT_EQ(ticks.size(), c.values.size());
        for (size_t i = 0; i < ticks.size(); ++i) {
            // Values may differ by a few ulps, as a multiple of 0.1 is rarely exact; labels must
            // match byte for byte.
            EXPECT_DOUBLE_EQ(ticks[i].value, c.values[i]) << i;
            EXPECT_EQ(ticks[i].label, c.labels[i]) << i;
        }
    }
}

TEST(AxisTicks, NoTicksWithoutARangeToCut)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Empty {
        const char* what;
        double lo, hi;
        int maxIntervals;
    };
    // The span of -1e308 to 1e308 is 2e308, which overflows to infinity although both ends are
    // finite. At 1e16 neighbouring doubles are 2 apart, so a step of 1 would land on values that
    // do not exist.
    const Empty cases[] = {
        {"empty range", 1, 1, 5},
        {"NaN end", 0, kNaN, 5},
        {"infinite end", 0, kInf, 5},
        {"span beyond double", -1e308, 1e308, 5},
        {"no interval allowed", 0, 1, 0},
        {"steps finer than the doubles there", 1e16, 1e16 + 4, 4},
    };
    for (const Empty& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(axisTicks(c.lo, c.hi, c.maxIntervals).empty());
    }
}

} // namespace
} // namespace quorin
