#include "engine/tabulated.h"

#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>


namespace quorin {
namespace {

PointCurve makeList(const std::vector<std::pair<double, double>>& points)
{
    PointCurve list;
    for (const auto& [x, v] : points) {
        list.x.push_back(x);
        list.V.push_back(v);
    }
    return list;
}

using Array = std::vector<double>;
constexpr std::size_t kSize = 64; // grid arrays of the tests, 1-based

Array filled(double value) { return Array(kSize, value); }

constexpr double kUntouched = -12345.0;

// A list whose step double precision holds exactly is the grid itself when N equals its
// count: copied as it stands, y2 left alone, and the ends come from the list even though
// the range fields say something else.
TEST(Setpot, ExactlyUniformListIsCopied)
{
    for (double step : {1.0, 0.5, 0.25}) {
        SCOPED_TRACE(step);
        std::vector<std::pair<double, double>> points;
        for (int i = 0; i < 10; ++i)
            points.push_back({2.0 + i * step, 100.0 * i * i});
        const PointCurve list = makeList(points);
        Array y2 = filled(kUntouched), xgrid = filled(kUntouched), vgrid = filled(kUntouched);

        ASSERT_TRUE(Setpot({0.9, 1.8, 10}, list, y2, xgrid, vgrid));
        for (int i = 1; i <= 10; ++i) {
            EXPECT_EQ(xgrid[i], list.x[i - 1]);
            EXPECT_EQ(vgrid[i], list.V[i - 1]);
        }
        EXPECT_EQ(xgrid[11], kUntouched);
        EXPECT_EQ(y2, filled(kUntouched));
    }
}

// 0.9, 1.0, ... 1.8 typed as decimals do not step evenly in binary (1.0 - 0.9 and 1.1 - 1.0
// differ in the last bits), so the list is resampled on the grid of the range fields; where
// grid and list points meet, the spline gives the list values back.
TEST(Setpot, TenthStepListIsResampled)
{
    const std::vector<double> xs = {0.9, 1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8};
    std::vector<std::pair<double, double>> points;
    for (double x : xs)
        points.push_back({x, 5000.0 * (x - 1.2) * (x - 1.2)});
    const PointCurve list = makeList(points);
    Array y2 = filled(kUntouched), xgrid = filled(kUntouched), vgrid = filled(kUntouched);

    ASSERT_TRUE(Setpot({0.9, 1.8, 10}, list, y2, xgrid, vgrid));
    EXPECT_EQ(y2[1], 0.0); // the spline ran: natural end
    EXPECT_EQ(xgrid[1], 0.9);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_NEAR(xgrid[i], xs[i - 1], 1e-15);
        EXPECT_NEAR(vgrid[i], list.V[i - 1], 1e-9);
    }

    // The same list on another range and an even N from an odd count: the grid is the range's.
    points.push_back({1.9, 2450.0});
    const PointCurve odd = makeList(points);
    ASSERT_TRUE(Setpot({1.0, 1.5, 10}, odd, y2, xgrid, vgrid));
    EXPECT_EQ(xgrid[1], 1.0);
    EXPECT_NEAR(xgrid[10], 1.5, 1e-15);
    EXPECT_NEAR(vgrid[1], 5000.0 * 0.04, 1e-9);
}

// Natural spline through (0,0), (1,1), (2,0), worked by hand: the middle second derivative
// solves 4 M = 6 (0 - 2 + 0) / 1, so M = -3, and each interval's cubic is
// A y(lo) + B y(hi) + (A^3 - A) M(lo) / 6 + (B^3 - B) M(hi) / 6 with h = 1.
TEST(Spline, HumpAgainstHandValues)
{
    const PointCurve list = makeList({{0, 0}, {1, 1}, {2, 0}});
    Array y2 = filled(kUntouched);
    spline(list, y2);
    EXPECT_DOUBLE_EQ(y2[1], 0.0);
    EXPECT_DOUBLE_EQ(y2[2], -3.0);
    EXPECT_DOUBLE_EQ(y2[3], 0.0);
    EXPECT_EQ(y2.size(), 4u); // sized to the list

    const struct {
        double x, v;
    } cases[] = {
        {0.5, 0.6875}, {1.5, 0.6875}, {1.0, 1.0},
        {2.0, 0.0},                  // last point: A = 0, B = 1 give ya(ndata) exactly
        {-1.0, -1.0}, {3.0, -1.0},   // beyond the ends: the end intervals' cubics
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        bool bad = false;
        EXPECT_DOUBLE_EQ(splint(list, y2, c.x, bad), c.v);
        EXPECT_FALSE(bad);
    }
}

// f = x^3 - 2x has f'' = 0 at x = 0 but not at x = 2, so the natural spline is wrong near the
// right end only; that error dies off geometrically, and in the middle the spline is the
// cubic itself to well below 1e-6.
TEST(Spline, FollowsAKnownCubicInTheInterior)
{
    auto f = [](double x) { return x * x * x - 2 * x; };
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i <= 40; ++i)
        points.push_back({i * 0.05, f(i * 0.05)});
    const PointCurve list = makeList(points);
    Array y2(kSize);
    spline(list, y2);
    for (double x = 0.525; x < 1.5; x += 0.05) {
        bool bad = false;
        EXPECT_NEAR(splint(list, y2, x, bad), f(x), 1e-6) << "x = " << x;
        EXPECT_FALSE(bad);
    }
}

// Two points: every y2 is 0, the grid gets the straight line, extended beyond both ends.
TEST(Setpot, TwoPointsGiveTheLineThroughThem)
{
    const PointCurve list = makeList({{1.0, 100.0}, {2.0, 300.0}});
    Array y2(kSize), xgrid(kSize), vgrid(kSize);
    ASSERT_TRUE(Setpot({0.0, 4.0, 10}, list, y2, xgrid, vgrid));
    for (int i = 1; i <= 10; ++i)
        EXPECT_NEAR(vgrid[i], 100.0 + 200.0 * (xgrid[i] - 1.0), 1e-9) << "x = " << xgrid[i];
    EXPECT_EQ(y2[1], 0.0);
    EXPECT_EQ(y2[2], 0.0);
}

// Every list the spline cannot take is refused with nothing written (run with
// QUORIN_SANITIZE to see the unequal lengths checked for reads past the arrays).
TEST(Setpot, UnusableListsAreRefused)
{
    PointCurve moreV = makeList({{1, 1}, {2, 2}});
    moreV.V.push_back(3);
    PointCurve moreX = makeList({{1, 1}, {2, 2}});
    moreX.x.push_back(3);
    const struct {
        const char* name;
        PointCurve list;
        double ngrid;
    } cases[] = {
        {"one point", makeList({{1.0, 5.0}}), 10},
        {"no points", makeList({}), 10},
        {"two points, same x", makeList({{1.0, 5.0}, {1.0, 7.0}}), 10},
        {"repeated x first", makeList({{1.0, 5.0}, {1.0, 7.0}, {2.0, 1.0}}), 10},
        {"repeated x last", makeList({{1.0, 5.0}, {2.0, 7.0}, {2.0, 1.0}}), 10},
        // Evenly "spaced" by zero: would pass the direct-path test and give a grid of step 0.
        {"all the same x, N = count", makeList({{1.0, 5.0}, {1.0, 7.0}, {1.0, 1.0}}), 3},
        {"NaN x", makeList({{1.0, 5.0}, {std::nan(""), 7.0}, {2.0, 1.0}}), 10},
        {"more V than x", moreV, 10},
        {"more x than V", moreX, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Array y2 = filled(kUntouched), xgrid = filled(kUntouched), vgrid = filled(kUntouched);
        EXPECT_FALSE(Setpot({0.9, 1.8, c.ngrid}, c.list, y2, xgrid, vgrid));
        EXPECT_EQ(y2, filled(kUntouched));
        EXPECT_EQ(xgrid, filled(kUntouched));
        EXPECT_EQ(vgrid, filled(kUntouched));
    }
}

// Called directly on lists Setpot would refuse, the helpers still stay inside the arrays
// and flag the zero-width interval with a finite value.
TEST(Splint, ZeroWidthIntervalIsFlagged)
{
    const PointCurve same = makeList({{1.0, 5.0}, {1.0, 7.0}});
    Array y2(kSize);
    spline(same, y2);
    bool bad = false;
    EXPECT_TRUE(std::isfinite(splint(same, y2, 1.5, bad)));
    EXPECT_TRUE(bad);

    PointCurve empty;
    bad = false;
    splint(empty, y2, 1.0, bad);
    EXPECT_TRUE(bad);

    PointCurve unequal = makeList({{1, 1}, {2, 2}});
    unequal.V.pop_back();
    bad = false;
    spline(unequal, y2);
    EXPECT_EQ(y2.size(), 2u);
    splint(unequal, y2, 1.5, bad);
    EXPECT_FALSE(std::isnan(splint(unequal, y2, 1.5, bad)));
}

} // namespace
} // namespace quorin
