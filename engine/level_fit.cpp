/*
 * Fits a polynomial in v + 1/2 to level energies and measures how closely it follows them.
 * fitLevels turns the asked terms into a coefficient count, has polfit fill the coefficients and
 * chi-square, then evaluates each level and its deviation. residualChi2 takes that fit with the
 * same levels and sums the squared residuals directly.
 */
#include "engine/level_fit.h"

#include <algorithm>
#include <cmath>

#include "engine/polfit.h"

namespace quorin {

int fitTermCount(const FitTerms& terms)
{
    // Later tests override earlier ones, so z alone gives 5.
    int count = 2;
    if (terms.x)
        count = 3;
    if (terms.y)
        count = 4;
    if (terms.z)
        count = 5;
    return count;
}

std::optional<LevelFit> fitLevels(std::span<const double> levels, const FitTerms& terms)
{
    const int count = static_cast<int>(levels.size());
    LevelFit fit;
    fit.terms = fitTermCount(terms);

    // polfit reads its values from index 1.
    std::vector<double> y(static_cast<std::size_t>(count) + 1, 0.0);
    std::copy(levels.begin(), levels.end(), y.begin() + 1);
    double chisq = 0.0;
    polfit(y, count, fit.terms, fit.a, chisq);
    fit.chi2 = chisq;

    // Only the asked terms enter the calculated level, whatever the fit contained.
    bool finite = std::all_of(fit.a.begin(), fit.a.end(), [](double c) { return std::isfinite(c); })
                  && std::isfinite(chisq);
    fit.calc.resize(static_cast<std::size_t>(count));
    fit.diff.resize(static_cast<std::size_t>(count));
    const auto& a = fit.a;
    for (int i = 1; i <= count; ++i) {
        // i is 1-based: i = 1 is v = 0, at x = 0.5.
        const double x = i - 0.5;
        double e = a[1] + a[2] * x;
        if (terms.x)
            e = e + a[3] * x * x;
        if (terms.y)
            e = e + a[4] * x * x * x;
        if (terms.z)
            e = e + a[5] * x * x * x * x;
        const double observed = y[static_cast<std::size_t>(i)];
        fit.calc[static_cast<std::size_t>(i - 1)] = e;
        fit.diff[static_cast<std::size_t>(i - 1)] = e - observed;
        finite = finite && std::isfinite(e) && std::isfinite(e - observed);
    }
    if (!finite)
        return std::nullopt;
    return fit;
}

double residualChi2(std::span<const double> levels, const LevelFit& fit)
{
    const int count = static_cast<int>(levels.size());
    double sum = 0;
    for (int v = 0; v < count; ++v) {
        const double s = v + 0.5;
        double p = 0;
        // Horner's scheme, highest coefficient first: three terms give (a[3] s + a[2]) s + a[1].
        // Fitted terms that calc leaves out count here, so diff can give another sum.
        for (int k = fit.terms; k >= 1; --k)
            p = p * s + fit.a[static_cast<std::size_t>(k)];
        const double r = p - levels[static_cast<std::size_t>(v)];
        sum += r * r;
    }
    // The guard keeps the divisor positive.
    return count > fit.terms ? sum / (count - fit.terms) : 0.0;
}

} // namespace quorin
