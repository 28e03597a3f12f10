#include "gui/plot.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "text/number_text.h"

namespace quorin {

namespace {

constexpr double kMargin = 200;        // twips left and right of the data, and below vmin
constexpr double kTop = 1000;          // y of Emax, below the fields
constexpr double kFirstDrawCap = 32000; // cm-1: highest Emax of the first drawing of a run
constexpr float kPointRadius = 50;     // twips

// Rounds half to even into 16 bits. A value beyond them gives the nearest bound and NaN gives
// 0; clamped tells the caller to show the value it got.
std::int16_t roundClampInt16(double value, bool& clamped)
{
    if (const std::optional<std::int16_t> r = roundToInt16(value)) {
        clamped = false;
        return *r;
    }
    clamped = true;
    if (value > 0)
        return INT16_MAX;
    if (value < 0)
        return INT16_MIN;
    return 0;
}

// The linear map of one axis onto whole twips: Int(scale*v + offset).
struct AxisMap {
    double scale;
    double offset;
    float operator()(double v) const { return static_cast<float>(intFloor(scale * v + offset)); }
};

} // namespace

PlotScale plot(const Result& run, bool& scaled, PlotFields& f, DrawingSurface& surface, const PointList* dataPoints)
{
    // N of the run: the point-count field may have changed since. x, V, the levels and the
    // vectors are 0-based: index i - 1 is grid point i, index v - 1 level v.
    const int n = run.points();
    if (n < 1)
        return {};
    const auto x = run.x();
    const auto V = run.V();
    const auto d = run.levels();
    const auto at = [](std::span<const double> a, int i) { return a[static_cast<std::size_t>(i - 1)]; };
    const double xmin = run.problem().grid.xmin;
    const double xmax = run.problem().grid.xmax;
    const double vmin = run.vmin();

    surface.clear();
    const double w = surface.width();
    const double h = surface.height();

    // Horizontal scale: xmin at 200, xmax at W - 200.
    const double sx = (w - 400) / (xmax - xmin);
    const AxisMap mapX{sx, kMargin - xmin * sx};

    // Number of levels drawn, 1..N.
    bool clamped = false;
    int levels = roundClampInt16(leadingNumber(f.levels), clamped);
    if (levels > n) {
        levels = n;
        clamped = true;
    } else if (levels < 1) {
        levels = 1;
        clamped = true;
    }
    if (clamped)
        f.levels = numberText(levels);

    double emax = at(d, levels);
    f.energyMax = format(emax, "####0.0");

    // First drawing since Start: a scale no higher than 32000 cm-1 and the default
    // amplitude, one tenth of the plotted energy range per unit component (in steps of 10).
    if (!scaled) {
        if (emax > kFirstDrawCap)
            emax = kFirstDrawCap;
        bool overflow = false;
        const int r = roundClampInt16((0.2 * (emax - vmin)) / 10, overflow);
        const int tenR = std::clamp(10 * r, int{INT16_MIN}, int{INT16_MAX});
        f.amplitude = numberText(tenR);
        scaled = true;
    }

    // Vertical scale: Emax at y = 1000 and vmin at H - 200; sy is negative since y grows down.
    const double sy = (1200 - h) / (emax - vmin);
    const AxisMap mapY{sy, kTop - emax * sy};

    // Potential curve.
    for (int i = 2; i <= n; ++i)
        surface.line(mapX(at(x, i - 1)), mapY(at(V, i - 1)), mapX(at(x, i)), mapY(at(V, i)),
                     DrawingSurface::kForeground);

    // The tabulated points behind a file source.
    if (dataPoints && dataPoints->holdsPoints()) {
        for (int i = 1; i <= dataPoints->ndata; ++i)
            surface.circle(mapX(dataPoints->xa[i]), mapY(dataPoints->ya[i]), kPointRadius);
    }

    // Level lines across the plot.
    const float left = static_cast<float>(kMargin);
    const float right = static_cast<float>(intFloor(w - kMargin));
    for (int i = 1; i <= levels; ++i) {
        const float y = mapY(at(d, i));
        surface.line(left, y, right, y, DrawingSurface::kForeground);
    }

    const PlotScale scale{sx, mapX.offset, sy, mapY.offset, xmin, xmax, vmin, emax};
    if (!f.eigenvectors)
        return scale;

    // Eigenvectors about their levels: the component times A, in cm-1, added to the level.
    bool amplitudeClamped = false;
    const double amplitude = roundClampInt16(leadingNumber(f.amplitude), amplitudeClamped);
    if (amplitudeClamped)
        f.amplitude = numberText(amplitude);
    for (int i = 1; i <= levels; ++i) {
        const int colour = (i % 8) + 8;
        const auto v = run.vector(i - 1);
        const double level = at(d, i);
        float xPrev = mapX(at(x, 1));
        float uPrev = mapY(level + amplitude * at(v, 1));
        for (int j = 2; j <= n; ++j) {
            const float xj = mapX(at(x, j));
            const float u = mapY(level + amplitude * at(v, j));
            surface.line(xPrev, uPrev, xj, u, colour);
            xPrev = xj;
            uPrev = u;
        }
    }
    return scale;
}

} // namespace quorin
