#pragma once
// The pieces every plot of the program is painted with: a frame that maps data to pixels,
// round ticks that fit their labels, tick marks with their labels, curves broken where a value
// is missing, and axis titles. The plot window's figure, the thermodynamics table's plot and
// the import preview all draw through these, so a fix to ticks, labels or curves is made once.
#include <QFontMetricsF>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "gui/core/axis_ticks.h"

class QPainter;

namespace quorin::plotting {

/// Where data land in a frame: x from xLo at the left edge to xHi at the right, y from yLo at
/// the bottom edge to yHi at the top. Pixels are the painter's logical pixels.
struct FrameMap {
    QRectF frame;
    double xLo = 0, xHi = 1, yLo = 0, yHi = 1;
    double px(double x) const { return frame.left() + (x - xLo) / (xHi - xLo) * frame.width(); }
    double py(double y) const { return frame.top() + (yHi - y) / (yHi - yLo) * frame.height(); }
};

/// Half a logical pixel off the grid, so that a one-pixel line covers whole pixels.
double crisp(double v);

/// Text of a tick label or a number for the painter.
QString qs(const std::string& s);

/// The widest label of a set of ticks.
double widest(const std::vector<AxisTick>& ticks, const QFontMetricsF& fm);

/// [lo, hi] widened by 5 % on each side, or to some width when it has none.
std::pair<double, double> padded(double lo, double hi);

/// The ticks of an axis length pixels long from lo to hi: as many as fit with at least
/// minSpacing between them and room for their labels, labelExtent(ticks) being the room a set
/// of labels needs along the axis. None when the axis has no length.
template <typename Extent>
std::vector<AxisTick> fittingTicks(double lo, double hi, double length, double minSpacing, Extent labelExtent)
{
    if (!(length > 0))
        return {};
    for (int n = std::max(1, static_cast<int>(length / minSpacing)); n >= 1; --n) {
        std::vector<AxisTick> ticks = axisTicks(lo, hi, n);
        if (ticks.size() < 2)
            return ticks;
        const double spacing = (ticks[1].value - ticks[0].value) / (hi - lo) * length;
        if (spacing >= labelExtent(ticks))
            return ticks;
    }
    return axisTicks(lo, hi, 1);
}

/// Tick marks of length tickLength inside the frame on all four sides, at whole-pixel
/// positions, with their labels below the bottom edge and left of the left edge, gap away
/// from it, in lines line pixels high. Drawn with the painter's pen.
void drawInsideTicks(QPainter& painter, const FrameMap& map, const std::vector<AxisTick>& xTicks,
                     const std::vector<AxisTick>& yTicks, double tickLength, double gap, double line);

/// Light grid lines across the frame at every tick, marks of tickLength outside the bottom and
/// left edges and their labels beside them, then the frame over them in axisPen.
void drawGridTicks(QPainter& painter, const FrameMap& map, const std::vector<AxisTick>& xTicks,
                   const std::vector<AxisTick>& yTicks, const QPen& gridPen, const QPen& axisPen, double tickLength);

/// A curve through (x[i], y[i]) in data units, broken where y[i] is missing; a curve of one
/// point shows it as a dot of radius dotRadius (none when 0).
void drawCurve(QPainter& painter, const FrameMap& map, std::span<const double> x,
               std::span<const std::optional<double>> y, const QPen& pen, double dotRadius = 0);

/// Text turned a quarter left (reading upwards), centred on the point centre and as high as
/// the box's height across: the title of a vertical axis.
void drawTurnedTitle(QPainter& painter, const QPointF& centre, const QRectF& box, const QString& text);

} // namespace quorin::plotting
