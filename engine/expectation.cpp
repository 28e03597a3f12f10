#include "engine/expectation.h"

#include <algorithm>
#include <cmath>

namespace quorin {

double Expec1(const double* x, const double* z, int n)
{
    double sum = 0;
    for (int k = 1; k <= n; ++k)
        sum = sum + (z[k] * x[k]) * z[k];
    return sum;
}

double Expec2(const double* x, const double* z, int n)
{
    double sum = 0;
    for (int k = 1; k <= n; ++k)
        sum = sum + ((z[k] * x[k]) * x[k]) * z[k];
    const double root = std::sqrt(sum);
    if (std::isfinite(root) || std::isnan(root))
        return root;
    // x^2 left the double range (a grid reaching past about 1e154 A) although sqrt<x^2>,
    // never above the largest |x|, is a finite number. Same sum with x divided by that
    // largest |x|; ordinary grids never come here, so their values keep every bit.
    double scale = 0;
    for (int k = 1; k <= n; ++k)
        scale = std::max(scale, std::fabs(x[k]));
    double scaled = 0;
    for (int k = 1; k <= n; ++k) {
        const double u = x[k] / scale;
        scaled = scaled + ((z[k] * u) * u) * z[k];
    }
    return scale * std::sqrt(scaled);
}

} // namespace quorin
