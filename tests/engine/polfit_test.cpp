/*
 * Checks a least-squares polynomial fit and the determinant routine that works on matrices of the
 * same kind as its normal equations. Arrays count from 1, so index 0 is filler in y, a and the
 * matrix alike. determ works in place, so its tests look at both the returned value and what is
 * left in the matrix. The fit tests start a or chisqr at marker values where it matters which
 * outputs polfit writes.
 */
#include "engine/polfit.h"

#include <array>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace quorin {
namespace {

/// Values of sum_j c[j] x^j at x = i - 0.5, i = 1..npts, 1-based.
std::vector<double> sample(const std::vector<double>& c, int npts)
{
    // One extra slot, because y[0] stays an unused 0 and the values occupy y[1] to y[npts].
    std::vector<double> y(static_cast<size_t>(npts) + 1, 0.0);
    for (int i = 1; i <= npts; ++i) {
        const double x = i - 0.5;
        double p = 0, xn = 1;
        // xn holds the running power of x: with c = {-3, 2} and x = 0.5, p goes 0, -3, -2.
        for (double cj : c) {
            p += cj * xn;
            xn *= x;
        }
        y[static_cast<size_t>(i)] = p;
    }
    return y;
}

TEST(Determ, ZeroPivotExchangesColumnsAndFlipsSign)
{
    DetArray m{};
    m[1][1] = 0, m[1][2] = 2;
    m[2][1] = 3, m[2][2] = 4;
    EXPECT_EQ(determ(m, 2), -6.0);
    // Columns 1 and 2 were exchanged; the remaining pivot is 3.
    EXPECT_EQ(m[1][1], 2.0);
    EXPECT_EQ(m[1][2], 0.0);
    // The entry below the pivot is not cleared by the elimination; it keeps the 4 that the
    // exchange brought there.
    EXPECT_EQ(m[2][1], 4.0);
    EXPECT_EQ(m[2][2], 3.0);
}

TEST(Determ, ZeroRowReturnsZeroWithoutTouchingTheMatrix)
{
    DetArray m{};
    m[1][1] = 0, m[1][2] = 0;
    m[2][1] = 1, m[2][2] = 2;
    // determ overwrites its argument, so the comparison needs a copy taken before the call.
    const DetArray before = m;
    EXPECT_EQ(determ(m, 2), 0.0);
    EXPECT_EQ(m, before);
}

TEST(Determ, ExchangeInsideTheEliminationLeavesRowsAboveAlone)
{
    // After the first elimination step the (2,2) pivot is exactly 0; the exchange of
    // columns 2 and 3 must only reach rows 2..3. det = -1 by cofactor expansion.
    DetArray m{};
    // Step one turns the lower rows into (0, 1) and (1, 2). The exchange makes them (1, 0) and (2,
    // 1), so the pivots are 1, 1, 1 and the single sign flip gives -1.
    const double rows[3][3] = {{1, 2, 3}, {2, 4, 7}, {1, 3, 5}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i + 1][j + 1] = rows[i][j];
    EXPECT_EQ(determ(m, 3), -1.0);
    EXPECT_EQ(m[1][2], 2.0);
    EXPECT_EQ(m[1][3], 3.0);
}

TEST(Polfit, StraightLineThroughFourValues)
{
    // x = 0.5..3.5: normal matrix (4 8; 8 21), determinant 20; a = (0.55, 1.1), residuals
    // sum 2.7 over 2 degrees of freedom.
    const std::array<double, 5> y{0, 1, 3, 2, 5};
    std::array<double, 4> a{};
    double chisqr = 0;
    polfit(y, 4, 2, a, chisqr);
    EXPECT_NEAR(a[1], 0.55, 1e-13);
    EXPECT_NEAR(a[2], 1.1, 1e-13);
    EXPECT_NEAR(chisqr, 1.35, 1e-12);

    DetArray m{};
    m[1][1] = 4, m[1][2] = 8, m[2][1] = 8, m[2][2] = 21;
    EXPECT_EQ(determ(m, 2), 20.0);
}

TEST(Polfit, RecoversTheCoefficientsOfAnExactPolynomial)
{
    struct Case {
        std::vector<double> coeffs;
        int npts;
    };
    const Case cases[] = {
        {{7.25}, 5},
        {{-3, 2}, 6},
        {{1000, 2000, -40}, 10},
        {{100.5, 2000, -40, 0.8}, 8},
        {{12, 1500, -25, 0.5, -0.01}, 12},
    };
    for (const Case& c : cases) {
        // nterms counts coefficients, so the degree is nterms - 1.
        const int nterms = static_cast<int>(c.coeffs.size());
        SCOPED_TRACE(nterms);
        const std::vector<double> y = sample(c.coeffs, c.npts);
        // 99 marks slots the fit must not write; 12 slots leave room for a[nterms + 1] with up to
        // five terms.
        std::vector<double> a(12, 99.0);
        double chisqr = 1.0;
        polfit(y, c.npts, nterms, a, chisqr);
        for (int j = 1; j <= nterms; ++j)
            EXPECT_NEAR(a[static_cast<size_t>(j)], c.coeffs[static_cast<size_t>(j) - 1],
                        1e-8 * (1 + std::fabs(c.coeffs[static_cast<size_t>(j) - 1])));
        EXPECT_EQ(a[static_cast<size_t>(nterms) + 1], 99.0); // beyond nterms: untouched
        EXPECT_NEAR(chisqr, 0.0, 1e-6);
    }
}

TEST(Polfit, AsManyValuesAsTermsInterpolatesAndKeepsTheCallersChiSquare)
{
    const std::array<double, 4> y{0, 4, -1, 6};
    std::array<double, 4> a{};
    double chisqr = 42.0;
    polfit(y, 3, 3, a, chisqr);
    // With npts equal to nterms there are no degrees of freedom to divide by, so the 42 passed in
    // must survive.
    EXPECT_EQ(chisqr, 42.0);
    for (int i = 1; i <= 3; ++i) {
        const double x = i - 0.5;
        EXPECT_NEAR(a[1] + a[2] * x + a[3] * x * x, y[static_cast<size_t>(i)], 1e-12);
    }
}

TEST(Polfit, SingularSystemGivesZeroCoefficients)
{
    // With fewer distinct abscissae than terms the elimination meets an exactly zero row.
    // The coefficients are then 0 and chisqr = sum y^2 / (npts - nterms).
    struct Case {
        const char* name;
        std::vector<double> y;
        int npts;
        int nterms;
        double chisqr;
    };
    const Case cases[] = {
        {"one value, four terms", {0, 1234.5}, 1, 4, -507996.75},
        {"two values, four terms", {0, 3, 5}, 2, 4, -17.0},
        {"no values", {0}, 0, 3, 0.0},
        {"negative count", {0}, -2, 2, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> a(12, 99.0);
        double chisqr = 5.0;
        polfit(c.y, c.npts, c.nterms, a, chisqr);
        for (int j = 1; j <= c.nterms; ++j)
            EXPECT_EQ(a[static_cast<size_t>(j)], 0.0);
        EXPECT_EQ(a[static_cast<size_t>(c.nterms) + 1], 99.0);
        // For the empty cases a result of -0.0 would also pass, since it compares equal to 0.0.
        EXPECT_EQ(chisqr, c.chisqr);
    }
}

TEST(Polfit, OneTermIsTheMean)
{
    // M = (npts); a(1) = (2 + 4 + 9) / 3 = 5; residuals 9 + 1 + 16 = 26 over 2.
    const std::array<double, 4> y{0, 2, 4, 9};
    // Just large enough for a[1], the single coefficient of a one-term fit.
    std::array<double, 2> a{};
    double chisqr = 0;
    polfit(y, 3, 1, a, chisqr);
    EXPECT_EQ(a[1], 5.0);
    EXPECT_EQ(chisqr, 13.0);
}

} // namespace
} // namespace quorin
