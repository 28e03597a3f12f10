#pragma once
// The picture of a run: the potential curve, the data points of a point-list file, the level
// lines and, on request, each level's eigenvector drawn about its level line. The drawing
// logic knows nothing of the toolkit: it draws on a DrawingSurface in twips, which the plot
// window paints and tests record.
#include <string>
#include <vector>

#include "engine/solve.h"
#include "text/point_list.h"

namespace quorin {

/// Where the plot draws: a client area in twips, origin at its top-left corner, y growing
/// downwards. Coordinates come as single-precision reals, already whole twips.
class DrawingSurface {
public:
    /// The default foreground colour (black) of line().
    static constexpr int kForeground = -1;

    virtual ~DrawingSurface() = default;
    /// Removes everything drawn so far.
    virtual void clear() = 0;
    /// Width W of the client area, twips.
    virtual double width() const = 0;
    /// Height H of the client area, twips.
    virtual double height() const = 0;
    /// A straight line from (x1, y1) to (x2, y2), twips, in palette colour paletteIndex (8..15)
    /// or, for kForeground, in the default foreground colour.
    virtual void line(float x1, float y1, float x2, float y2, int paletteIndex) = 0;
    /// A circle of radius r about (x, y), twips, in the default foreground colour.
    virtual void circle(float x, float y, float r) = 0;
};

/// One recorded drawing call.
struct PlotPrimitive {
    enum class Kind { Line, Circle };
    Kind kind = Kind::Line;
    float x1 = 0, y1 = 0; ///< line start, or circle centre (twips)
    float x2 = 0, y2 = 0; ///< line end (twips); unused for a circle
    float r = 0;          ///< circle radius (twips); unused for a line
    int paletteIndex = DrawingSurface::kForeground;
};

/// A surface that keeps every primitive in drawing order: the plot window's display list,
/// which it paints again whenever it is exposed, and the tests' record of what was drawn.
class RecordingSurface : public DrawingSurface {
public:
    RecordingSurface(double width = 0, double height = 0) : m_width(width), m_height(height) {}

    void setSize(double width, double height)
    {
        m_width = width;
        m_height = height;
    }

    void clear() override
    {
        m_primitives.clear();
        ++m_clears;
    }
    double width() const override { return m_width; }
    double height() const override { return m_height; }
    void line(float x1, float y1, float x2, float y2, int paletteIndex) override
    {
        m_primitives.push_back({PlotPrimitive::Kind::Line, x1, y1, x2, y2, 0.0f, paletteIndex});
    }
    void circle(float x, float y, float r) override
    {
        m_primitives.push_back({PlotPrimitive::Kind::Circle, x, y, 0.0f, 0.0f, r, kForeground});
    }

    const std::vector<PlotPrimitive>& primitives() const { return m_primitives; }
    /// Number of clear() calls so far.
    int clears() const { return m_clears; }

private:
    double m_width;
    double m_height;
    std::vector<PlotPrimitive> m_primitives;
    int m_clears = 0;
};

/// The plot window's fields as text, the way the user sees and types them.
struct PlotFields {
    std::string energyMax = "10000"; ///< Text1: energy of the highest level drawn, cm-1 (written only)
    std::string levels = "15";       ///< Text2: L, the number of levels drawn
    std::string amplitude = "2000";  ///< Text3: A, cm-1 of drawing per unit eigenvector component
    bool eigenvectors = false;       ///< Check1: draw the eigenvectors
};

/// The map plot() drew with: a position x (angstrom) at X = Int(sx*x + ox) and an energy E
/// (cm-1) at Y = Int(sy*E + oy), in twips of the surface; xmin..xmax and eBottom..eTop are the
/// data that fall on the margins (eTop the scale's top, capped on a run's first drawing).
struct PlotScale {
    double sx = 0, ox = 0;
    double sy = 0, oy = 0;
    double xmin = 0, xmax = 0;
    double eBottom = 0, eTop = 0;
};

/// Draws a completed run on a cleared surface: its grid range xmin..xmax (angstrom), x(i),
/// V(i), vmin and the levels E(v) (cm-1) and eigenvectors of the first L levels, i = 1..N.
///
/// x maps to Int(sx*x + ox) with xmin at 200 and xmax at W - 200; an energy E maps to
/// Int(sy*E + oy) with Emax = E(L - 1) at 1000 and vmin at H - 200. On the first drawing of a
/// run (scaled false) Emax is capped at 32000 for the scale and the default amplitude
/// 10*R, R = round((0.2*(Emax - vmin))/10), is written to f.amplitude.
///
/// Fields that would lead outside the data are clamped and the clamped value is written
/// back: L below 1 becomes 1, L above N (or beyond 16 bits) becomes N; an amplitude, typed or
/// default, beyond 16 bits becomes 32767 or -32768.
///
/// @param[in] run the run drawn; a run of no points draws nothing at all
/// @param[in,out] scaled whether the default amplitude was set for this run; set by the call
/// @param[in,out] f the window's fields: reads levels, amplitude and eigenvectors, writes
///                  energyMax and, as above, levels and amplitude
/// @param[in,out] surface cleared, then drawn on in the order curve, data points, level
///                  lines, eigenvectors
/// @param[in] dataPoints the tabulated points behind a "Read File" source, drawn as circles of
///                  radius 50 twips; none for other sources
/// @returns the map of the drawing; all zero when nothing was drawn
PlotScale plot(const Result& run, bool& scaled, PlotFields& f, DrawingSurface& surface,
               const PointList* dataPoints = nullptr);

} // namespace quorin
