// Number-text rules: the leading-number parse, strict conversions, rounding to
// integers, the default number text and Format. Expected texts are worked out by hand from
// the exact binary value of each double (checked with Python's decimal module), never taken
// from a run of the code under test.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/number_text.h"

namespace quorin {
namespace {

// Expected results for texts beyond the double range and inputs for the rounding and text tests.
constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN compares unequal to itself, so tests that expect it as a result use isnan instead of
// EXPECT_EQ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- Leading-number parse ------------------------------------------------------------------

struct LeadingCase {
    const char* text;
    // Compared exactly, since the parse has to return the closest double and not one near it.
    double expected;
};

// The parse never reports an error: text without a leading number gives 0, so a caller who must
// tell "abc" from "0" needs strictNumber.
TEST(LeadingNumber, ReadsTheLeadingNumberAndStopsAtTheFirstOtherCharacter)
{
    // D and d mark an exponent as E does. A sign must be followed directly by the number, so "- 1"
    // and "+-1" give 0. 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes to the
    // even one, 2^53.
    const LeadingCase cases[] = {
        {"  -1.5e3xyz", -1500},
        {"1D2", 100},
        {"1d-2", 0.01},
        {"2.5E+1", 25},
        {"abc", 0},
        {".", 0},
        {"", 0},
        {"   ", 0},
        {"+.5", 0.5},
        {".5", 0.5},
        {"5.", 5},
        {"-.5e1", -5},
        {"0000123", 123},
        {"\t 7 8", 7},
        {"12abc", 12},
        {"1.5.3", 1.5},
        {"1e", 1},      // an exponent mark without digits is not part of the number
        {"1e+", 1},
        {"1ex", 1},
        {"-", 0},
        {"+-1", 0},
        {"- 1", 0},
        {"-0", 0},
        {"0.1", 0.1},
        {"2.675", 2.675},
        {"0.9", 0.9},
        {"1.00787", 1.00787},
        // correctly rounded: the closest double, halves to even on the binary digits
        {"9007199254740993", 9007199254740992.0},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"4.9406564584124654e-324", 5e-324},
        {"1e-320", 1e-320},
        {"1.7976931348623157e308", 1.7976931348623157e308},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const double v = leadingNumber(c.text);
        EXPECT_EQ(v, c.expected);
        // EXPECT_EQ treats -0 and +0 as equal, so the sign bit needs its own check; "-0" is the
        // case that would show it.
        EXPECT_FALSE(std::signbit(v) && v == 0) << "a zero comes back as +0";
    }
}

TEST(LeadingNumber, OutOfRangeGivesInfinityOrZeroAndHugeExponentsDoNotHang)
{
    // The leading-number parse passes overflow on as infinity with its sign, and underflow as 0.
    EXPECT_EQ(leadingNumber("1e999"), kInf);
    EXPECT_EQ(leadingNumber("-1D999"), -kInf);
    EXPECT_EQ(leadingNumber("1.8e308"), kInf);
    EXPECT_EQ(leadingNumber("1e-999"), 0.0);
    EXPECT_EQ(leadingNumber("-1e-999"), 0.0);
    // This exponent does not fit any built-in integer type, so reading it digit by digit must not
    // overflow or loop that many times.
    EXPECT_EQ(leadingNumber("1e99999999999999999999999999999999999999"), kInf);
    EXPECT_EQ(leadingNumber("1e-99999999999999999999999999999999999999"), 0.0);
    // With a mantissa of zero the exponent has no effect, so the result is 0 and not infinity or
    // NaN.
    EXPECT_EQ(leadingNumber("0e99999999999999999999"), 0.0);
    // the exponent and the digits balance out
    const std::string tiny = "0." + std::string(100000, '0') + "1e100001";
    // The text is 1e-100001 times 1e100001. Judging the range by the exponent alone would give
    // infinity; the position of the first nonzero digit has to be counted in.
    EXPECT_EQ(leadingNumber(tiny), 1.0);
    const std::string big = "1" + std::string(100000, '0') + "e-100000";
    // The mirror case: 100000 zeros before the point are cancelled by the exponent.
    EXPECT_EQ(leadingNumber(big), 1.0);
}

TEST(StrictNumber, TheWholeTextMustBeOneNumber)
{
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    // Blanks around the number are allowed, blanks inside are not. Overflow is refused here, where
    // leadingNumber gives infinity, but underflow is accepted as 0.
    const Case cases[] = {
        {" 1.5 ", 1.5}, {"1D3", 1000}, {"-2", -2}, {"+.5", 0.5}, {"5.", 5}, {"1e-999", 0.0},
        {"1.5x", std::nullopt}, {"", std::nullopt}, {"  ", std::nullopt}, {"abc", std::nullopt},
        {".", std::nullopt}, {"-", std::nullopt}, {"1e", std::nullopt}, {"1 2", std::nullopt},
        {"1e999", std::nullopt}, {"-1e999", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(strictNumber(c.text), c.expected);
    }
}

// ---- Rounding --------------------------------------------------------------------------------

TEST(RoundHalfEven, HalvesGoToEven)
{
    // The large values lie just below 2^52, where doubles are 0.5 apart. 4503599627370494.5 must
    // go down to the even 4503599627370494; adding 0.5 and taking the floor would give the odd
    // number above.
    const std::pair<double, double> cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {-0.5, 0},
        {2.4999999999999996, 2}, {2.5000000000000004, 3}, {-7.2, -7}, {7.7, 8},
        {4503599627370495.5, 4503599627370496.0}, {4503599627370494.5, 4503599627370494.0},
        {1e300, 1e300}, {-1e300, -1e300}, {0, 0},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(roundHalfEven(in), out);
    }
    // Values that are not finite pass through unchanged; refusing them is left to the roundToInt
    // functions.
    EXPECT_EQ(roundHalfEven(kInf), kInf);
    EXPECT_TRUE(std::isnan(roundHalfEven(kNaN)));
}

TEST(RoundToInt, OutOfRangeAndNaNGiveNothing)
{
    // The range applies after rounding. 32767.4 becomes 32767 and fits, 32767.5 becomes 32768 and
    // does not, while -32768.5 goes to the even -32768 and is still accepted.
    const std::pair<double, std::optional<std::int16_t>> cases16[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {32767.4, 32767}, {32767.5, std::nullopt},
        {32768, std::nullopt}, {-32768.5, -32768}, {-32768.6, std::nullopt},
        {-32769, std::nullopt}, {1e300, std::nullopt}, {kNaN, std::nullopt}, {-kInf, std::nullopt},
    };
    for (const auto& [in, out] : cases16) {
        SCOPED_TRACE(in);
        EXPECT_EQ(roundToInt16(in), out);
    }
    // The lowest value is written as -2147483647 - 1 because 2147483648 by itself is too large for
    // a 32-bit int.
    const std::pair<double, std::optional<std::int32_t>> cases32[] = {
        {2.5, 2}, {-3.5, -4}, {2147483646.5, 2147483646}, {2147483647.5, std::nullopt},
        {-2147483648.5, -2147483647 - 1}, {-2147483649.0, std::nullopt}, {kNaN, std::nullopt},
        {kInf, std::nullopt},
    };
    for (const auto& [in, out] : cases32) {
        SCOPED_TRACE(in);
        EXPECT_EQ(roundToInt32(in), out);
    }
}

TEST(StrictInt16, ConvertsWholeTextAndRoundsHalfEven)
{
    // Combines the rules above: the whole text must be a number, halves go to even (2.5 to 2, -3.5
    // to -4), and 40000 is refused because it exceeds 32767.
    EXPECT_EQ(strictInt16("20"), std::int16_t{20});
    EXPECT_EQ(strictInt16(" 2.5"), std::int16_t{2});
    EXPECT_EQ(strictInt16("-3.5"), std::int16_t{-4});
    EXPECT_EQ(strictInt16("40000"), std::nullopt);
    EXPECT_EQ(strictInt16("7x"), std::nullopt);
    EXPECT_EQ(strictInt16(""), std::nullopt);
}

TEST(IntFloor, IsTheFloor)
{
    // Truncation would turn -2.5 into -2; the floor is -3.
    EXPECT_EQ(intFloor(-2.5), -3);
    EXPECT_EQ(intFloor(2.5), 2);
    EXPECT_EQ(intFloor(-3), -3);
    // This is the double just below 1, which must not be rounded up first.
    EXPECT_EQ(intFloor(0.9999999999999999), 0);
}

// ---- Default number text ----------------------------------------------------------------------

TEST(NumberText, ShortestWithAtMostFifteenDigits)
{
    // Plain digits are used from 0.00001 up to below 1E+15, and an exponent of at least two digits
    // outside that. The choice follows rounding to 15 digits: 999999999999999.9 is below 1e15 but
    // rounds to it and gets the exponent. The double nearest 1e-320 is about
    // 9.99988867182683e-321, so its short text relies on reading back, not on 15 digits. Both
    // zeros give "0".
    const std::pair<double, const char*> cases[] = {
        {20, "20"},
        {19 * 2 * 3.141592654 / 20, "5.9690260426"},
        {0.9, "0.9"},
        {-0.5, "-0.5"},
        {0.1 + 0.2, "0.3"},                   // 0.30000000000000004 has 17 digits
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {-2201.6, "-2201.6"},
        {1.00787, "1.00787"},
        {100, "100"},
        {123456789012345, "123456789012345"},
        {999999999999999.9, "1E+15"},         // rounds up to 16 integer digits
        {1e15, "1E+15"},
        {1.5e15, "1.5E+15"},
        {0.00001, "0.00001"},
        {0.000012345, "0.000012345"},
        {0.000001, "1E-06"},
        {-1.5e-7, "-1.5E-07"},
        {1e100, "1E+100"},
        {1e308, "1E+308"},
        {1.7976931348623157e308, "1.79769313486232E+308"},
        {1e-320, "1E-320"},                   // subnormal: shortest text that reads back
        {5e-324, "5E-324"},
        {0.0, "0"},
        {-0.0, "0"},
        {kNaN, "NaN"},
        {kInf, "Inf"},
        {-kInf, "-Inf"},
    };
    for (const auto& [v, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(numberText(v), text);
    }
}

TEST(NumberText, ReadsBackThroughTheLeadingNumberParse)
{
    // These values have short texts. Reading back does not hold for every double: 0.1 + 0.2 is
    // written as "0.3", which reads as a different double.
    for (double v : {0.9, 1e-320, 2201.6, -7.25, 1e300, 123456.789})
        EXPECT_EQ(leadingNumber(numberText(v)), v) << numberText(v);
}

// ---- Format --------------------------------------------------------------------------------------

struct FormatCase {
    // The double nearest the written number, which decides how apparent ties round.
    double value;
    const char* pattern;
    const char* expected;
};

// The documented examples, then every pattern in use with a few values each.
const FormatCase kFormatCases[] = {
    // The documented examples
    {0.9, "###.#####", ".9"},
    {2, "###.#####", "2."},
    {0, "#.###", "."},
    {-0.12345678, "##.######", "-.123457"},
    {1234.56, "#####.#", "1234.6"},
    {0.5, "#0.00000", "0.50000"},
    {3, "0", "3"},
    // "0": halves away from zero
    {0.5, "0", "1"}, {1.5, "0", "2"}, {2.5, "0", "3"}, {-0.5, "0", "-1"}, {0.4, "0", "0"},
    {-0.4, "0", "0"}, {0, "0", "0"}, {19, "0", "19"},
    // "0.0"
    {0.05, "0.0", "0.1"},      // 0.05000000000000000277
    {0.25, "0.0", "0.3"},      // exact tie
    {-0.04, "0.0", "0.0"},     // all zeros: no "-"
    {12.34, "0.0", "12.3"},
    {-12.35, "0.0", "-12.3"},  // -12.3499999999999996447
    // "0.000", "0.0000"
    {2.675, "0.000", "2.675"}, {1.0005, "0.000", "1.000"}, {0.0005, "0.000", "0.001"},
    {-1.2345, "0.000", "-1.234"}, {0.12345, "0.0000", "0.1235"}, {1, "0.0000", "1.0000"},
    {-0.00005, "0.0000", "-0.0001"},
    // "##0.000", "#0.00000", "####0.0"
    {1.221, "##0.000", "1.221"}, {0.0625, "##0.000", "0.063"}, {-0.0004, "##0.000", "0.000"},
    {123.4567, "##0.000", "123.457"}, {1234.5, "##0.000", "1234.500"},
    {1.00809, "#0.00000", "1.00809"}, {0.000005, "#0.00000", "0.00001"},
    {-5.3715, "#0.00000", "-5.37150"},
    {2201.6, "####0.0", "2201.6"}, {0.04, "####0.0", "0.0"}, {99999.96, "####0.0", "100000.0"},
    {-0.05, "####0.0", "-0.1"},
    // "##.0", "#.#", "#.##", "#.###", "#.######"
    {0.25, "##.0", ".3"}, {5, "##.0", "5.0"}, {0, "##.0", ".0"}, {-0.04, "##.0", ".0"},
    {123.45, "##.0", "123.5"},
    {0, "#.#", "."}, {0.25, "#.#", ".3"}, {1.04, "#.#", "1."}, {-0.96, "#.#", "-1."},
    {0.125, "#.##", ".13"}, {0.1, "#.##", ".1"}, {10, "#.##", "10."}, {0.005, "#.##", ".01"},
    {0.0625, "#.###", ".063"}, {0.0004, "#.###", "."}, {-0.0004, "#.###", "."},
    {3.1, "#.###", "3.1"},
    {0.1234565, "#.######", ".123456"}, {0.0000005, "#.######", "."}, {2.5e-7, "#.######", "."},
    {-1.0000004, "#.######", "-1."},
    // the export's patterns
    {1.05, "###.#####", "1.05"}, {1, "###.#####", "1."}, {0.000005, "###.#####", ".00001"},
    {1.8, "###.#####", "1.8"},
    {10528.9, "#####.#", "10528.9"}, {0.04, "#####.#", "."}, {-0.05, "#####.#", "-.1"},
    {0.05, "#####.#", ".1"},
    {-0.5, "##.######", "-.5"}, {0.0000005, "##.######", "."}, // 4.99999999999999977e-7
    {0.0375, "##.######", ".0375"}, {0.00000051, "##.######", ".000001"},
    // rounding sees the exact double
    {2.675, "0.00", "2.67"}, {1.005, "0.00", "1.00"},
    // zero padding from the first '0' of the integer places
    {5, "00.0", "05.0"}, {123, "00.0", "123.0"},
    // not finite
    {kNaN, "0.0", "NaN"}, {kInf, "##.######", "Inf"}, {-kInf, "0", "-Inf"},
};

// A "#" place drops its digit where a "0" place would write a zero, but the point stays, so 0
// under "#.###" is ".". Ties go away from zero, unlike roundHalfEven: 2.5 under "0" gives 3. A tie
// is judged on the exact binary value: 0.25 under "0.0" is one and gives 0.3, while 2.675 under
// "0.00" lies slightly below and gives 2.67. A result with all digits zero loses its minus sign.
TEST(Format, ExamplesAndPatternsInUse)
{
    for (const auto& c : kFormatCases) {
        // to_string writes six decimals, so very small values look like zero in the trace; the
        // pattern helps to find the case.
        SCOPED_TRACE(std::string(c.pattern) + " " + std::to_string(c.value));
        EXPECT_EQ(format(c.value, c.pattern), c.expected);
        // format may take the integer route, so the exact route is also called directly to hold
        // both to the same expected text.
        EXPECT_EQ(detail::formatExact(c.value, c.pattern), c.expected);
    }
}

TEST(Format, HugeValuesWriteEveryIntegerDigit)
{
    // The exact integer value of the double nearest 1e308.
    const std::string digits =
        "100000000000000001097906362944045541740492309677311846336810682903157585404911491537"
        "163328978494688899061249669721172515611590283743140088328307009198146046031271664502"
        "933027185697489699588559043338384466165001178426897626212945177628091195786707458122"
        "783970171784415105291802893207873272974885715430223118336";
    // Guards the long literal above against a typing slip: 1e308 has 309 digits before the point.
    ASSERT_EQ(digits.size(), 309u);
    EXPECT_EQ(format(1e308, "0.0"), digits + ".0");
    EXPECT_EQ(format(-1e308, "#.#"), "-" + digits + ".");
    EXPECT_EQ(format(4503599627370496.0, "#.#"), "4503599627370496.");  // 2^52
    EXPECT_EQ(format(9007199254740993.0, "0"), "9007199254740992");     // reads as 2^53
    EXPECT_EQ(format(1e20, "##.######"), "100000000000000000000.");
    const double maxDouble = std::numeric_limits<double>::max();
    // 309 integer digits, the point and one decimal make 311.
    EXPECT_EQ(format(maxDouble, "0.0").size(), 311u);
    // maxLength has to cover the largest finite double.
    EXPECT_LE(format(maxDouble, "0.0").size(), FormatPattern("0.0").maxLength());
}

TEST(Format, TinyValuesRoundToZero)
{
    // Digits far below the last place must neither round up nor leave a minus sign, as -1e-300 on
    // the next line would show.
    EXPECT_EQ(format(5e-324, "0.000000"), "0.000000");
    EXPECT_EQ(format(-1e-300, "##.######"), ".");
    EXPECT_EQ(format(1e-320, "0"), "0");
}

TEST(Format, LongFractionPatternsTakeTheExactRoute)
{
    // 0.1 is 0.1000000000000000055511151231257827021181583404541015625
    EXPECT_EQ(format(0.1, "0.00000000000000000000"), "0.10000000000000000555");
    // The double has exactly 55 decimals, and "#" places write no zeros after the last of them.
    EXPECT_EQ(format(0.1, "0.##########################################################"),
              "0.1000000000000000055511151231257827021181583404541015625");
}

TEST(Format, EmptyPatternGivesTheDefaultNumberText)
{
    // An empty pattern means the same text as numberText, not an empty result.
    EXPECT_EQ(format(0.9, ""), "0.9");
    EXPECT_EQ(format(-20, ""), "-20");
}

// glibc's printf rounds the exact binary value too, but halves to even; away from exact ties
// its digits must be Format's. An independent check of the integer route at every place count.
TEST(Format, AgreesWithPrintfAwayFromExactTies)
{
    // The array index is the number of decimal places, which the loop below relies on.
    const char* patterns[] = {"0", "0.0", "0.00", "0.000", "0.0000", "0.00000", "0.000000",
                              "0.0000000", "0.00000000", "0.000000000"};
    // The fixed seed repeats the same sequence on every run, so a failure can be reproduced.
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-12, 14);
    char buf[512];
    for (int i = 0; i < 20000; ++i) {
        // Exponents go in steps of 3 from -36 to 42, so the sizes stay below 2^42.
        const double v = std::ldexp(mantissa(rng), exponent(rng) * 3);
        for (int places = 0; places <= 9; ++places) {
            // A tie at n places needs v * 10^n * 2 to be an integer, and for a binary fraction
            // that requires v * 2^(n+1) to be one. For example 0.125 at 2 places gives 0.125 * 8 =
            // 1. Whole numbers are skipped too, though they are no ties. ldexp only shifts the
            // exponent, so the test itself adds no rounding.
            const double scaled = std::ldexp(v, places + 1); // an exact tie needs this integral
            if (scaled == std::trunc(scaled))
                continue;
            // printf gets the absolute value and the sign is added afterwards, because it would
            // write "-0.0" where format writes "0.0".
            std::snprintf(buf, sizeof buf, "%.*f", places, std::fabs(v));
            std::string expected = buf;
            const bool allZero = expected.find_first_not_of("0.") == std::string::npos;
            if (v < 0 && !allZero)
                expected = "-" + expected;
            // The assertion stops at the first difference, since one wrong rule would otherwise
            // fail thousands of times.
            ASSERT_EQ(format(v, patterns[places]), expected) << v;
        }
    }
}

// The integer route of format() and the exact-digit route give the same text for every
// pattern in use, on random values of all magnitudes and on ties and their neighbours.
TEST(Format, IntegerRouteEqualsExactRoute)
{
    const char* patterns[] = {"0", "0.0", "0.000", "0.0000", "##0.000", "#0.00000", "####0.0",
                              "##.0", "#.#", "#.##", "#.###", "#.######", "###.#####", "#####.#",
                              "##.######", "0.#########"};
    std::mt19937_64 rng(777);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    // A wider span than in the printf test, from about 2^-80 to 2^60, so values beyond 2^52, which
    // have no fraction, are included.
    std::uniform_int_distribution<int> exponent(-80, 60);
    std::vector<double> values;
    for (int i = 0; i < 20000; ++i)
        values.push_back(std::ldexp(mantissa(rng), exponent(rng)));
    for (int k = -40; k <= 40; ++k) { // halves at every place count, and their neighbours
        const double tie = (2 * k + 1) * 0.5;
        for (int places = 0; places <= 9; ++places) {
            // A decimal half at this place count, such as 1.5 / 10 = 0.15. Most of these are not
            // exact in binary, so the double lies slightly to one side of the tie.
            const double t = tie / std::pow(10.0, places);
            values.insert(values.end(), {t, std::nextafter(t, 0.0), std::nextafter(t, 10.0)});
            // An odd number over 2^(places+1) is a tie held exactly: k = 1 with 1 place gives 3/4
            // = 0.75, halfway between 0.7 and 0.8.
            const double exactTie = std::ldexp(2 * k + 1, -places - 1); // exact binary halves
            values.push_back(exactTie);
        }
    }
    // Each of the 23240 values meets each of the 16 patterns. No expected text is written down:
    // the exact route is the reference, and its own results are checked against known texts in the
    // tests above.
    for (double v : values)
        for (const char* p : patterns)
            ASSERT_EQ(format(v, p), detail::formatExact(v, p)) << p << " " << v;
}

} // namespace
} // namespace quorin
