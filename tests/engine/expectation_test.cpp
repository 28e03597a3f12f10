#include "engine/expectation.h"

#include <cmath>

#include <gtest/gtest.h>

namespace quorin {
namespace {

// Found by the run fuzzer: on a grid reaching past about 1e154 A, x^2 overflows and the
// table showed sqrt<x^2> as "Inf". For the even vector z = 1/2 on four points the value is
// |x1| sqrt((1 + 4 + 9 + 16) / 4) = sqrt(7.5) |x1|.
TEST(Expectation, RootMeanSquareOfAHugeGridIsFinite)
{
    for (const double x1 : {1e200, -4e300}) {
        SCOPED_TRACE(x1);
        double x[5] = {0}, z[5] = {0};
        for (int k = 1; k <= 4; ++k) {
            x[k] = k * x1;
            z[k] = 0.5;
        }
        const double expected = std::sqrt(7.5) * std::fabs(x1);
        EXPECT_NEAR(Expec2(x, z, 4), expected, 1e-15 * expected);
    }
}

} // namespace
} // namespace quorin
