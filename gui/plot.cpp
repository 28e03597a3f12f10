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

PlotScale plot(SolverState& s, PlotFields& f, DrawingSurface& surface, bool fileSourceSelected)
{
    // N of the last completed run: the point-count field may have changed since.
    const int n = std::min(s.completedN, kMaxPoints);
    if (n < 1)
        return {};

    surface.clear();
    const double w = surface.width();
    const double h = surface.height();

    // Horizontal scale: xmin at 200, xmax at W - 200.
    const double sx = (w - 400) / (s.xmax - s.xmin);
    const AxisMap mapX{sx, kMargin - s.xmin * sx};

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

    double emax = s.d[levels];
    f.energyMax = format(emax, "####0.0");

    // First drawing since Start: a scale no higher than 32000 cm-1 and the default
    // amplitude, one tenth of the plotted energy range per unit component (in steps of 10).
    if (!s.plotscaled) {
        if (emax > kFirstDrawCap)
            emax = kFirstDrawCap;
        bool overflow = false;
        const int r = roundClampInt16((0.2 * (emax - s.vmin)) / 10, overflow);
        const int tenR = std::clamp(10 * r, int{INT16_MIN}, int{INT16_MAX});
        f.amplitude = numberText(tenR);
        s.plotscaled = true;
    }

    // Vertical scale: Emax at y = 1000 and vmin at H - 200; sy is negative since y grows down.
    const double sy = (1200 - h) / (emax - s.vmin);
    const AxisMap mapY{sy, kTop - emax * sy};

    // Potential curve.
    for (int i = 2; i <= n; ++i)
        surface.line(mapX(s.xgrid[i - 1]), mapY(s.vgrid[i - 1]), mapX(s.xgrid[i]), mapY(s.vgrid[i]),
                     DrawingSurface::kForeground);

    // The tabulated points behind a file source.
    if (fileSourceSelected) {
        const int ndata = std::clamp(int{s.points.ndata}, 0, kMaxPoints);
        for (int i = 1; i <= ndata; ++i)
            surface.circle(mapX(s.points.xa[i]), mapY(s.points.ya[i]), kPointRadius);
    }

    // Level lines across the plot.
    const float left = static_cast<float>(kMargin);
    const float right = static_cast<float>(intFloor(w - kMargin));
    for (int i = 1; i <= levels; ++i) {
        const float y = mapY(s.d[i]);
        surface.line(left, y, right, y, DrawingSurface::kForeground);
    }

    const PlotScale scale{sx, mapX.offset, sy, mapY.offset, s.xmin, s.xmax, s.vmin, emax};
    if (!f.eigenvectors)
        return scale;

    // Eigenvectors about their levels: the component times A, in cm-1, added to the level.
    bool amplitudeClamped = false;
    const double amplitude = roundClampInt16(leadingNumber(f.amplitude), amplitudeClamped);
    if (amplitudeClamped)
        f.amplitude = numberText(amplitude);
    for (int i = 1; i <= levels; ++i) {
        const int colour = (i % 8) + 8;
        const double* v = s.hmat.column(i);
        float xPrev = mapX(s.xgrid[1]);
        float uPrev = mapY(s.d[i] + amplitude * v[1]);
        for (int j = 2; j <= n; ++j) {
            const float x = mapX(s.xgrid[j]);
            const float u = mapY(s.d[i] + amplitude * v[j]);
            surface.line(xPrev, uPrev, x, u, colour);
            xPrev = x;
            uPrev = u;
        }
    }
    return scale;
}

} // namespace quorin
