#include "engine/polfit.h"

#include <cassert>
#include <utility>

namespace quorin {

double determ(DetArray& array, int norder)
{
    assert(norder >= 1 && norder <= kMaxFitTerms);
    const int n = norder;
    double d = 1.0;
    for (int k = 1; k <= n; ++k) {
        if (array[k][k] == 0.0) {
            // Zero pivot: bring the first non-zero element of row k onto the diagonal.
            int found = 0;
            for (int j = k; j <= n; ++j) {
                if (array[k][j] != 0.0) {
                    found = j;
                    break;
                }
            }
            if (found == 0)
                return 0.0; // row k of the remaining block is zero
            for (int i = k; i <= n; ++i)
                std::swap(array[i][found], array[i][k]);
            d = -d;
        }
        d = d * array[k][k];
        if (k >= n)
            break;
        // Eliminate below the pivot: product first, then the division, then the subtraction.
        for (int i = k + 1; i <= n; ++i) {
            for (int j = k + 1; j <= n; ++j)
                array[i][j] = array[i][j] - (array[i][k] * array[k][j]) / array[k][k];
        }
    }
    return d;
}

void polfit(std::span<const double> y, int npts, int nterms, std::span<double> a, double& chisqr)
{
    assert(nterms >= 1 && nterms <= kMaxFitTerms);
    assert(static_cast<int>(a.size()) > nterms);
    assert(npts <= 0 || static_cast<int>(y.size()) > npts);

    // Power sums sumx[n] = Sum x^(n-1), n = 1..2*nterms-1, and moments sumy[n] = Sum y x^(n-1).
    std::array<double, 2 * kMaxFitTerms> sumx{};
    std::array<double, kMaxFitTerms + 1> sumy{};
    double chisq = 0.0;
    const int nmax = 2 * nterms - 1;

    for (int i = 1; i <= npts; ++i) {
        const double x = i - 0.5;
        const double yi = y[static_cast<size_t>(i)];
        double t = 1.0;
        for (int n = 1; n <= nmax; ++n) {
            sumx[n] = sumx[n] + t;
            t = t * x;
        }
        t = yi;
        for (int n = 1; n <= nterms; ++n) {
            sumy[n] = sumy[n] + t;
            t = t * x;
        }
        chisq = chisq + yi * yi;
    }

    DetArray m{};
    for (int j = 1; j <= nterms; ++j)
        for (int k = 1; k <= nterms; ++k)
            m[j][k] = sumx[j + k - 1];
    const double delta = determ(m, nterms);
    if (delta == 0.0) {
        chisqr = 0.0;
        for (int j = 1; j <= nterms; ++j)
            a[static_cast<size_t>(j)] = 0.0;
    } else {
        // Cramer's rule: coefficient l from the matrix with column l replaced by the moments.
        for (int l = 1; l <= nterms; ++l) {
            for (int j = 1; j <= nterms; ++j) {
                for (int k = 1; k <= nterms; ++k)
                    m[j][k] = sumx[j + k - 1];
                m[j][l] = sumy[j];
            }
            a[static_cast<size_t>(l)] = determ(m, nterms) / delta;
        }
    }

    // Residual sum Sum (y - p(x))^2 expanded in the accumulated sums.
    for (int j = 1; j <= nterms; ++j) {
        chisq = chisq - sumy[j] * (2.0 * a[static_cast<size_t>(j)]);
        for (int k = 1; k <= nterms; ++k)
            chisq = chisq + sumx[j + k - 1] * (a[static_cast<size_t>(j)] * a[static_cast<size_t>(k)]);
    }

    const int free = npts - nterms;
    if (free != 0)
        chisqr = chisq / free;
}

} // namespace quorin
