#include "engine/rotation.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/level_check.h"
#include "engine/units.h"

namespace quorin {

namespace {

// Least squares of B_v over v = range.first..range.last by a polynomial of `terms` (1..3)
// coefficients in s = v + 1/2: returns a[0] + a[1] s + a[2] s^2 (unused ones 0). The columns
// are taken about the mean s and made orthogonal (modified Gram-Schmidt), so that the normal
// equations' loss of digits never enters; the coefficients are then expanded back in s.
std::array<double, 3> fitPolynomial(const std::vector<RotationalLevel>& levels, LevelRange range, int terms)
{
    const auto n = static_cast<std::size_t>(range.count());
    const double centre = range.first + 0.5 + (range.count() - 1) / 2.0;
    std::array<std::vector<double>, 3> q;
    std::vector<double> y(n);
    for (std::size_t i = 0; i < n; ++i) {
        const int v = range.first + static_cast<int>(i);
        const double t = v + 0.5 - centre;
        q[0].push_back(1);
        q[1].push_back(t);
        q[2].push_back(t * t);
        y[i] = levels[static_cast<std::size_t>(v)].B;
    }
    const auto dot = [n](const std::vector<double>& a, const std::vector<double>& b) {
        double s = 0;
        for (std::size_t i = 0; i < n; ++i)
            s += a[i] * b[i];
        return s;
    };
    // Q R = [1, t, t^2]: r(j, k) for j <= k, then b = R^-1 Q^T y.
    std::array<std::array<double, 3>, 3> r{};
    for (int k = 0; k < terms; ++k) {
        for (int j = 0; j < k; ++j) {
            r[j][k] = dot(q[j], q[k]);
            for (std::size_t i = 0; i < n; ++i)
                q[k][i] -= r[j][k] * q[j][i];
        }
        r[k][k] = std::sqrt(dot(q[k], q[k]));
        for (std::size_t i = 0; i < n; ++i)
            q[k][i] /= r[k][k];
    }
    std::array<double, 3> b{};
    for (int k = 0; k < terms; ++k)
        b[k] = dot(q[k], y);
    for (int k = terms - 1; k >= 0; --k) {
        for (int j = k + 1; j < terms; ++j)
            b[k] -= r[k][j] * b[j];
        b[k] /= r[k][k];
    }
    // b0 + b1 t + b2 t^2 with t = s - centre, in powers of s.
    return {b[0] - b[1] * centre + b[2] * centre * centre, b[1] - 2 * b[2] * centre, b[2]};
}

} // namespace

std::optional<LevelRange> defaultFitRange(const std::vector<RotationalLevel>& levels)
{
    const int count = static_cast<int>(levels.size());
    if (count < 2 || !levels[0].confined || !levels[1].confined)
        return std::nullopt;
    LevelRange range{0, 1};
    while (range.last + 1 < count && levels[static_cast<std::size_t>(range.last) + 1].confined) {
        const LevelRange next{0, range.last + 1};
        const auto a = fitPolynomial(levels, next, 2);
        const double tolerance = kBvLineTolerance * std::fabs(a[1]);
        bool described = true;
        for (int v = next.first; v <= next.last && described; ++v)
            described = std::fabs(levels[static_cast<std::size_t>(v)].B - (a[0] + a[1] * (v + 0.5))) <= tolerance;
        if (!described)
            break;
        range = next;
    }
    return range;
}

std::optional<RotationalFit> fitRotational(const std::vector<RotationalLevel>& levels, std::optional<LevelRange> fitRange)
{
    const int count = static_cast<int>(levels.size());
    if (fitRange && (fitRange->first < 0 || fitRange->last >= count || fitRange->count() < 2))
        return std::nullopt;
    const std::optional<LevelRange> range = fitRange ? fitRange : defaultFitRange(levels);
    if (!range)
        return std::nullopt;
    const int terms = std::min(range->count(), 3);
    const auto a = fitPolynomial(levels, *range, terms);
    RotationalFit fit;
    fit.levels = range->count();
    fit.range = *range;
    fit.chosen = fitRange.has_value();
    fit.Be = a[0];
    fit.alphaE = -a[1];
    if (terms == 3)
        fit.gammaE = a[2];
    if (!std::isfinite(fit.Be) || !std::isfinite(fit.alphaE) || (fit.gammaE && !std::isfinite(*fit.gammaE)))
        return std::nullopt;
    return fit;
}

std::variant<RotationalConstants, RotationRefusal> rotationalConstants(const Result& r, int count,
                                                                       std::optional<LevelRange> fitRange)
{
    const Problem& p = r.problem();
    if (isPeriodic(p.potential))
        return RotationRefusal::Angle;
    const int n = r.points();
    const auto x = r.x();
    if (std::any_of(x.begin(), x.end(), [](double xi) { return !(xi > 0); }))
        return RotationRefusal::NonPositiveX;
    count = std::clamp(count, 0, r.levelCount());
    if (fitRange && (fitRange->first < 0 || fitRange->last >= count || fitRange->count() < 2))
        return RotationRefusal::FitRange;

    // B(x) on the grid, 0-based like the result's spans.
    std::vector<double> b(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        b[static_cast<std::size_t>(i)] = rotationalFunction(x[static_cast<std::size_t>(i)], p.mass);

    const auto levels = r.levels();
    const LevelHints hints = classifyLevels(r, count);
    RotationalConstants out;
    out.levels.resize(static_cast<std::size_t>(count));
    std::vector<double> w(static_cast<std::size_t>(n));
    for (int v = 0; v < count; ++v) {
        RotationalLevel& level = out.levels[static_cast<std::size_t>(v)];
        const auto z = r.vector(v);
        const double ev = levels[static_cast<std::size_t>(v)];
        level.energy = ev;
        level.confined = hints.levels[static_cast<std::size_t>(v)].kind == LevelClass::Confined;

        // First order: B_v = Sum_i z(i) B(x_i) z(i); w = B z is reused by every <v'|B|v>.
        double bv = 0;
        for (int i = 0; i < n; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            w[k] = b[k] * z[k];
            bv += w[k] * z[k];
        }
        level.B = bv;
        level.BMHz = bv * kMHzPerWavenumber;

        // Second order over every other state of the run.
        double dv = 0;
        bool defined = true;
        for (int u = 0; u < n && defined; ++u) {
            if (u == v)
                continue;
            const double gap = levels[static_cast<std::size_t>(u)] - ev;
            if (gap == 0) {
                defined = false;
                break;
            }
            const auto y = r.vector(u);
            double m = 0;
            for (int i = 0; i < n; ++i)
                m += y[static_cast<std::size_t>(i)] * w[static_cast<std::size_t>(i)];
            dv += (m * m) / gap;
        }
        if (defined && std::isfinite(dv))
            level.D = dv;
    }

    out.fit = fitRotational(out.levels, fitRange);
    return out;
}

} // namespace quorin
