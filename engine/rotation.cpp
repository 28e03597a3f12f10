#include "engine/rotation.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/level_check.h"
#include "engine/polfit.h"
#include "engine/units.h"

namespace quorin {

std::variant<RotationalConstants, RotationRefusal> rotationalConstants(const Result& r, int count)
{
    const Problem& p = r.problem();
    if (isPeriodic(p.potential))
        return RotationRefusal::Angle;
    const int n = r.points();
    const auto x = r.x();
    if (std::any_of(x.begin(), x.end(), [](double xi) { return !(xi > 0); }))
        return RotationRefusal::NonPositiveX;
    count = std::clamp(count, 0, r.levelCount());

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

    // Be, alpha_e, gamma_e from the confined levels v = 0, 1, ... (polfit's abscissae are
    // v + 1/2 for the values 1..npts).
    int confined = 0;
    while (confined < count && out.levels[static_cast<std::size_t>(confined)].confined)
        ++confined;
    if (confined >= 2) {
        std::vector<double> y(static_cast<std::size_t>(confined) + 1, 0.0);
        for (int v = 0; v < confined; ++v)
            y[static_cast<std::size_t>(v) + 1] = out.levels[static_cast<std::size_t>(v)].B;
        const int terms = std::min(confined, 3);
        std::array<double, kMaxFitTerms + 1> a{};
        double chi2 = 0;
        polfit(y, confined, terms, a, chi2);
        RotationalFit fit;
        fit.levels = confined;
        fit.Be = a[1];
        fit.alphaE = -a[2];
        if (terms == 3)
            fit.gammaE = a[3];
        if (std::isfinite(fit.Be) && std::isfinite(fit.alphaE) && (!fit.gammaE || std::isfinite(*fit.gammaE)))
            out.fit = fit;
    }
    return out;
}

} // namespace quorin
