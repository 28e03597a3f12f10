/*
 * Rescales a run's unit eigenvectors on request: normalizedVector copies one level's components
 * and multiplies them by the factor vectorScale derives from the grid's end points.
 */
#include "engine/vector_normalization.h"

#include <cmath>

namespace quorin {

double vectorScale(const Result& r, VectorNormalization normalization)
{
    if (normalization == VectorNormalization::Sum)
        return 1.0;
    const auto x = r.x();
    const int n = r.points();
    if (n < 2 || x.size() < static_cast<std::size_t>(n))
        return 1.0;
    // 101 points from 1 to 5 give dx = 4 / 100 = 0.04 and a factor of 5.
    const double dx = (x[static_cast<std::size_t>(n) - 1] - x[0]) / static_cast<double>(n - 1);
    // The negated test also catches a NaN spacing, which dx <= 0 would let through.
    if (!(dx > 0.0))
        return 1.0;
    return 1.0 / std::sqrt(dx);
}

std::vector<double> normalizedVector(const Result& r, int v, VectorNormalization normalization)
{
    if (v < 0 || v >= r.levelCount())
        return {};
    const std::span<const double> psi = r.vector(v);
    std::vector<double> out(psi.begin(), psi.end());
    if (normalization == VectorNormalization::Sum)
        return out;
    const double scale = vectorScale(r, normalization);
    for (double& c : out)
        c = c * scale;
    return out;
}

} // namespace quorin
