/*
 * Paints axis ticks with labels, data curves and turned titles through a QPainter, turning data
 * values into pixels with FrameMap's px() and py(). The caller chooses the frame, the ticks and
 * the pens beforehand. No state is held between calls, but the painter itself carries some:
 * drawGridTicks() and drawCurve() leave their last pen set, while drawTurnedTitle() puts
 * everything back.
 */
#include "gui/plot_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace quorin::plotting {

// Values from 12 up to just under 13 give 12.5. floor() rather than a cast keeps this true left of
// zero: -0.3 gives -0.5, where truncation would give 0.5.
double crisp(double v)
{
    return std::floor(v) + 0.5;
}

QString qs(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

double widest(const std::vector<AxisTick>& ticks, const QFontMetricsF& fm)
{
    double w = 0;
    for (const AxisTick& t : ticks)
        w = std::max(w, fm.horizontalAdvance(qs(t.label)));
    return w;
}

std::pair<double, double> padded(double lo, double hi)
{
    // An axis of no width would make FrameMap divide by zero. With lo = hi = 100, half is 5 and
    // the result 95..105; with both 0, the floor of 1 gives -1..1.
    if (!(hi > lo)) {
        const double half = std::max(1.0, std::abs(lo) * 0.05);
        return {lo - half, hi + half};
    }
    const double pad = (hi - lo) * 0.05;
    return {lo - pad, hi + pad};
}

void drawInsideTicks(QPainter& painter, const FrameMap& map, const std::vector<AxisTick>& xTicks,
                     const std::vector<AxisTick>& yTicks, double tickLength, double gap, double line)
{
    const QRectF& frame = map.frame;
    const QFontMetricsF fm(painter.font(), painter.device());
    for (const AxisTick& t : xTicks) {
        const double x = crisp(map.px(t.value));
        painter.drawLine(QPointF(x, frame.bottom()), QPointF(x, frame.bottom() - tickLength));
        painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.top() + tickLength));
        const double w = fm.horizontalAdvance(qs(t.label));
        // The box is symmetrical about x, so centring puts the label under its tick: x = 100.5, w
        // = 20 and line = 12 give a box from 78.5 to 122.5.
        painter.drawText(QRectF(x - w / 2 - line, frame.bottom() + gap, w + 2 * line, line), Qt::AlignCenter,
                         qs(t.label));
    }
    for (const AxisTick& t : yTicks) {
        const double y = crisp(map.py(t.value));
        painter.drawLine(QPointF(frame.left(), y), QPointF(frame.left() + tickLength, y));
        painter.drawLine(QPointF(frame.right(), y), QPointF(frame.right() - tickLength, y));
        painter.drawText(QRectF(0, y - line / 2, frame.left() - gap, line), Qt::AlignRight | Qt::AlignVCenter,
                         qs(t.label));
    }
}

void drawGridTicks(QPainter& painter, const FrameMap& map, const std::vector<AxisTick>& xTicks,
                   const std::vector<AxisTick>& yTicks, const QPen& gridPen, const QPen& axisPen, double tickLength)
{
    const QRectF& frame = map.frame;
    const QFontMetricsF fm(painter.font());
    for (const AxisTick& tick : xTicks) {
        const double x = map.px(tick.value);
        painter.setPen(gridPen);
        painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
        painter.setPen(axisPen);
        painter.drawLine(QPointF(x, frame.bottom()), QPointF(x, frame.bottom() + tickLength));
        const QString label = qs(tick.label);
        const double w = fm.horizontalAdvance(label);
        // This drawText() overload takes the baseline, not the top, so the ascent is added to
        // start the text where the mark ends.
        painter.drawText(QPointF(x - w / 2, frame.bottom() + tickLength + fm.ascent()), label);
    }
    for (const AxisTick& tick : yTicks) {
        const double y = map.py(tick.value);
        painter.setPen(gridPen);
        painter.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
        painter.setPen(axisPen);
        painter.drawLine(QPointF(frame.left() - tickLength, y), QPointF(frame.left(), y));
        const QString label = qs(tick.label);
        painter.drawText(QPointF(frame.left() - tickLength - 2 - fm.horizontalAdvance(label), y + fm.ascent() / 2 - 1),
                         label);
    }
    painter.setPen(axisPen);
    // drawRect() also fills with the painter's brush, so a brush set by the caller would cover the
    // grid lines just drawn.
    painter.drawRect(frame);
}

void drawCurve(QPainter& painter, const FrameMap& map, std::span<const double> x,
               std::span<const std::optional<double>> y, const QPen& pen, double dotRadius)
{
    painter.setPen(pen);
    QPainterPath path;
    bool open = false;
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
        // A gap ends the subpath and the next present value starts a new one: 1, none, 3, 4 draws
        // just the segment from 3 to 4.
        if (!y[i]) {
            open = false;
            continue;
        }
        const QPointF p(map.px(x[i]), map.py(*y[i]));
        if (open)
            path.lineTo(p);
        else
            path.moveTo(p);
        open = true;
    }
    painter.drawPath(path);
    if (n == 1 && y[0] && dotRadius > 0) {
        // The brush must not outlast the dot, because drawPath() fills too and the next curve
        // would come out as a filled shape.
        painter.save();
        painter.setBrush(pen.color());
        painter.drawEllipse(QPointF(map.px(x[0]), map.py(*y[0])), dotRadius, dotRadius);
        painter.restore();
    }
}

void drawTurnedTitle(QPainter& painter, const QPointF& centre, const QRectF& box, const QString& text)
{
    painter.save();
    painter.translate(centre);
    painter.rotate(-90);
    // The box is in turned coordinates about centre: its width runs up the page, and a box centred
    // on (0, 0) centres the text there.
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

} // namespace quorin::plotting
