#include "gui/figure.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gui/core/axis_ticks.h"
#include "gui/plot_painter.h"
#include "gui/whole_file.h"
#include "text/number_text.h"

namespace quorin {

namespace {

constexpr double kTwipsPerInch = 1440;
constexpr double kPointRadiusTwips = 50; // the data points' circles, as plot() draws them

bool finite(const PlotPrimitive& p)
{
    return std::isfinite(p.x1) && std::isfinite(p.y1) && std::isfinite(p.x2) && std::isfinite(p.y2) &&
           std::isfinite(p.r);
}

// ---- Classic: the display list as the window always painted it ----

void paintClassic(QPainter& painter, const QSizeF& size, const PlotPicture& picture, const QColor& background)
{
    painter.fillRect(QRectF(QPointF(0, 0), size), background);
    // Whole pixels in pure palette colours, as the picture always looked.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const RecordingSurface& list = picture.list;
    if (size == QSizeF(picture.pixels) || !(list.width() > 0) || !(list.height() > 0))
        painter.scale(picture.dpiX / kTwipsPerInch, picture.dpiY / kTwipsPerInch);
    else // the area has been resized since: the drawing stretches with it
        painter.scale(size.width() / list.width(), size.height() / list.height());

    QPen pen;
    pen.setCosmetic(true);
    pen.setWidth(1);
    painter.setBrush(Qt::NoBrush);
    for (const PlotPrimitive& p : list.primitives()) {
        // A degenerate run (zero range, empty energy range) maps to infinities: nothing to draw.
        if (!finite(p))
            continue;
        pen.setColor(plotColour(p.paletteIndex, PlotStyle::Classic));
        painter.setPen(pen);
        if (p.kind == PlotPrimitive::Kind::Line)
            painter.drawLine(QPointF(p.x1, p.y1), QPointF(p.x2, p.y2));
        else
            painter.drawEllipse(QPointF(p.x1, p.y1), p.r, p.r);
    }
}

// ---- Figure ----

using plotting::crisp;
using plotting::FrameMap;
using plotting::qs;

// Cuts the segment a-b to the rectangle (Liang-Barsky); false when nothing of it is inside.
// Done here rather than by the painter's clip, which an SVG drawing does not keep.
bool clipSegment(QPointF& a, QPointF& b, const QRectF& r)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false; // parallel to this edge and outside it
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const QPointF start = a;
    a = start + t0 * QPointF(dx, dy);
    b = start + t1 * QPointF(dx, dy);
    return true;
}

QString edgeLabel(double energy)
{
    return QStringLiteral("V at range end %1 cm\u207b\u00b9").arg(qs(format(energy, "0.0")));
}

// The figure's layout: the data range (the grid's x range, and the energies of the scale
// with a little room above the top level for its eigenvector and below the potential's
// minimum), the ticks that fit, and the frame they leave room for.
struct FigureLayout {
    bool haveData = false;
    FrameMap map;
    std::vector<AxisTick> xTicks, yTicks;
    double line = 0, gap = 0, tickLength = 0;
    bool fits = false; ///< the area is large enough for a frame
};

FigureLayout layoutFigure(const QSizeF& size, const PlotPicture& picture, const QFontMetricsF& fm)
{
    FigureLayout l;
    l.line = fm.height();
    l.gap = std::ceil(l.line / 3);
    l.tickLength = std::ceil(l.line / 2);
    const double line = l.line;
    const double gap = l.gap;

    const PlotScale& sc = picture.scale;
    const bool drawn = picture.list.clears() > 0 && !picture.list.primitives().empty();
    const double xLo = std::min(sc.xmin, sc.xmax);
    const double xHi = std::max(sc.xmin, sc.xmax);
    const double range = sc.eTop - sc.eBottom;
    const double eLo = sc.eBottom - 0.03 * range;
    const double eHi = sc.eTop + 0.08 * range;
    l.haveData = drawn && std::isfinite(xLo) && std::isfinite(xHi) && xHi > xLo && std::isfinite(range) &&
                 range > 0 && std::isfinite(eLo) && std::isfinite(eHi) && sc.sx != 0 && sc.sy != 0 &&
                 std::isfinite(sc.sx) && std::isfinite(sc.sy) && std::isfinite(sc.ox) && std::isfinite(sc.oy);

    // Margins: tick labels and axis titles outside the frame.
    const double top = std::ceil(line / 2) + gap;
    const double bottom = gap + line + gap + line + gap;
    const double frameHeight = size.height() - top - bottom;
    if (l.haveData)
        l.yTicks = plotting::fittingTicks(eLo, eHi, frameHeight, 2.5 * line, [&](const auto&) { return 1.5 * line; });
    const double left = std::ceil(gap + line + 2 * gap +
                                  std::max(plotting::widest(l.yTicks, fm), fm.horizontalAdvance(QStringLiteral("0"))) +
                                  gap);
    const double right = std::ceil(line * 1.5);
    const double frameWidth = size.width() - left - right;
    if (l.haveData)
        l.xTicks = plotting::fittingTicks(xLo, xHi, frameWidth, 4 * line,
                                          [&](const auto& t) { return plotting::widest(t, fm) + 2 * line; });
    l.fits = !(frameWidth < 2 * line || frameHeight < 2 * line);
    l.map = FrameMap{QRectF(crisp(left), crisp(top), std::floor(frameWidth), std::floor(frameHeight)), xLo, xHi, eLo,
                     eHi};
    return l;
}

// The display list mapped from its twips back to its data, then into the frame; lines are
// cut to the frame and points outside it left out.
void paintFigureData(QPainter& painter, const PlotPicture& picture, const FrameMap& map, QPen pen)
{
    const PlotScale& sc = picture.scale;
    const QRectF& frame = map.frame;
    painter.save();
    auto fx = [&](double X) { return map.px((X - sc.ox) / sc.sx); };
    auto fy = [&](double Y) { return map.py((Y - sc.oy) / sc.sy); };
    const double pointRadius = kPointRadiusTwips * picture.dpiX / kTwipsPerInch;
    painter.setBrush(Qt::NoBrush);
    for (const PlotPrimitive& p : picture.list.primitives()) {
        if (!finite(p))
            continue;
        pen.setColor(plotColour(p.paletteIndex, PlotStyle::Figure));
        painter.setPen(pen);
        if (p.kind == PlotPrimitive::Kind::Circle) {
            const QPointF centre(fx(p.x1), fy(p.y1));
            if (frame.contains(centre))
                painter.drawEllipse(centre, pointRadius, pointRadius);
            continue;
        }
        QPointF a(fx(p.x1), fy(p.y1));
        QPointF b(fx(p.x2), fy(p.y2));
        if (p.y1 == p.y2 && p.paletteIndex == DrawingSurface::kForeground) {
            const double y = crisp(a.y()); // a level line: sharp across the frame
            a.setY(y);
            b.setY(y);
        }
        // A point far off the scale (a huge potential wall) may not map to a finite pixel.
        if (std::isfinite(a.x()) && std::isfinite(a.y()) && std::isfinite(b.x()) && std::isfinite(b.y()) &&
            clipSegment(a, b, frame))
            painter.drawLine(a, b);
    }
    painter.restore();
}

// Axis titles: x below its labels, the energy turned along the left edge.
void paintFigureTitles(QPainter& painter, const FigureLayout& l, bool angle)
{
    const QRectF& frame = l.map.frame;
    const QString xTitle = angle ? QStringLiteral("angle (rad)") : QStringLiteral("x (\u00c5)");
    painter.drawText(QRectF(frame.left(), frame.bottom() + l.gap + l.line + l.gap, frame.width(), l.line),
                     Qt::AlignCenter, xTitle);
    plotting::drawTurnedTitle(painter, QPointF(l.gap, frame.center().y()),
                              QRectF(-frame.height() / 2, 0, frame.height(), l.line),
                              QStringLiteral("E (cm\u207b\u00b9)"));
}

// The potential at the grid's higher end: levels above it are not held in by the walls.
// A cosine series has no walls: its grid is one period, and its ends are the same place.
void paintEdgeLine(QPainter& painter, const FigureLayout& l, const PlotPicture& picture, const QPen& pen)
{
    const double edge = picture.edgeEnergy;
    const FrameMap& map = l.map;
    const QRectF& frame = map.frame;
    if (!l.haveData || picture.angle || !std::isfinite(edge) || !(edge >= map.yLo))
        return;
    const QFontMetricsF fm(painter.font(), painter.device());
    const bool above = edge > map.yHi;
    const QString label = above ? edgeLabel(edge) + QStringLiteral(" (above)") : edgeLabel(edge);
    const double textWidth = fm.horizontalAdvance(label);
    double textTop = frame.top() + 2;
    if (!above) {
        const double y = crisp(map.py(edge));
        painter.setPen(QPen(pen.color(), 1.0, Qt::DashLine));
        painter.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
        // Above the line, or below it when the line runs along the top of the frame.
        textTop = y - l.line - 1 >= frame.top() + 1 ? y - l.line - 1 : y + 2;
    }
    // On a white ground, so that the lines under it do not cross the text.
    const QRectF textBox(frame.right() - l.gap - textWidth, textTop, textWidth, l.line);
    painter.fillRect(textBox.adjusted(-2, 0, 2, 0), Qt::white);
    painter.setPen(pen);
    painter.drawText(textBox, Qt::AlignRight | Qt::AlignVCenter, label);
}

void paintFigure(QPainter& painter, const QSizeF& size, const PlotPicture& picture, const QFont& font)
{
    painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font);
    const QFontMetricsF fm(font, painter.device());
    const FigureLayout l = layoutFigure(size, picture, fm);
    if (!l.fits)
        return; // too small for a figure: a white area

    QPen pen(QColor(0, 0, 0), 1.0);
    pen.setCapStyle(Qt::FlatCap);
    if (l.haveData)
        paintFigureData(painter, picture, l.map, pen);

    // The frame with its ticks inside, on all four sides.
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(l.map.frame);
    plotting::drawInsideTicks(painter, l.map, l.xTicks, l.yTicks, l.tickLength, l.gap, l.line);
    paintFigureTitles(painter, l, picture.angle);
    paintEdgeLine(painter, l, picture, pen);
}

} // namespace

QColor plotColour(int paletteIndex, PlotStyle style)
{
    // The upper half of the standard 16-colour palette.
    static const QColor classic[8] = {
        QColor(128, 128, 128), QColor(0, 0, 255),   QColor(0, 255, 0),   QColor(0, 255, 255),
        QColor(255, 0, 0),     QColor(255, 0, 255), QColor(255, 255, 0), QColor(255, 255, 255),
    };
    // On white: green (1.4:1), cyan (1.3:1), yellow (1.1:1) and white (1:1) would all but
    // vanish; they take darker shades of their hues. The others keep 3:1 or more as they are.
    static const QColor onWhite[8] = {
        QColor(128, 128, 128), QColor(0, 0, 255),   QColor(0, 128, 0),   QColor(0, 128, 128),
        QColor(255, 0, 0),     QColor(255, 0, 255), QColor(128, 128, 0), QColor(80, 80, 80),
    };
    if (paletteIndex >= 8 && paletteIndex <= 15)
        return (style == PlotStyle::Classic ? classic : onWhite)[paletteIndex - 8];
    return QColor(0, 0, 0);
}

void paintPicture(QPainter& painter, const QSizeF& size, const PlotPicture& picture, PlotStyle style,
                  const QColor& background, const QFont& font)
{
    painter.save();
    if (style == PlotStyle::Classic)
        paintClassic(painter, size, picture, background);
    else
        paintFigure(painter, size, picture, font);
    painter.restore();
}

QImage pictureImage(const QSize& size, int scale, const PlotPicture& picture, PlotStyle style,
                    const QColor& background, const QFont& font)
{
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // Text is laid out at the picture's own DPI, as in the window.
    const int perMetreX = static_cast<int>(std::lround(picture.dpiX / 0.0254));
    const int perMetreY = static_cast<int>(std::lround(picture.dpiY / 0.0254));
    image.setDotsPerMeterX(perMetreX);
    image.setDotsPerMeterY(perMetreY);
    image.fill(background);
    {
        QPainter painter(&image);
        paintPicture(painter, QSizeF(size), picture, style, background, font);
    }
    // scale pixels per logical pixel: the file prints at the window's size.
    image.setDotsPerMeterX(perMetreX * scale);
    image.setDotsPerMeterY(perMetreY * scale);
    return image;
}

std::optional<ImageFormat> imageFormatOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return ImageFormat::Png;
    if (suffix == QLatin1String("svg"))
        return ImageFormat::Svg;
    if (suffix == QLatin1String("pdf"))
        return ImageFormat::Pdf;
    return std::nullopt;
}

QString savePicture(const QString& path, ImageFormat format, const QSize& size, const PlotPicture& picture,
                    PlotStyle style, const QColor& background, const QFont& font)
{
    // Drawn into memory first, then written whole: a painter's device hides the write errors
    // of the file under it, and a picture is small beside the disk.
    QByteArray bytes;
    QBuffer file(&bytes);
    file.open(QIODevice::WriteOnly);

    const double dpi = picture.dpiX;
    bool painted = true;
    switch (format) {
    case ImageFormat::Png:
        painted = pictureImage(size, 2, picture, style, background, font).save(&file, "PNG");
        break;
    case ImageFormat::Svg: {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setResolution(static_cast<int>(std::lround(dpi)));
        svg.setTitle(QStringLiteral("Quorin plot"));
        QPainter painter;
        painted = painter.begin(&svg);
        if (painted) {
            paintPicture(painter, QSizeF(size), picture, style, background, font);
            painted = painter.end();
        }
        break;
    }
    case ImageFormat::Pdf: {
        QPdfWriter pdf(&file);
        pdf.setCreator(QStringLiteral("Quorin"));
        pdf.setTitle(QStringLiteral("Quorin plot"));
        pdf.setResolution(static_cast<int>(std::lround(dpi)));
        // One page the drawing's size, without margins: a logical pixel is 1/dpi inch.
        const QSizeF points(size.width() * 72.0 / dpi, size.height() * 72.0 / dpi);
        pdf.setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        painted = painter.begin(&pdf);
        if (painted) {
            paintPicture(painter, QSizeF(pdf.width(), pdf.height()), picture, style, background, font);
            painted = painter.end();
        }
        break;
    }
    }
    if (!painted)
        return QStringLiteral("The drawing could not be written in that format.");
    file.close();
    return writeWholeFile(path, bytes);
}

} // namespace quorin
