#pragma once
// The plot window's picture painted onto any Qt paint device: the window itself, an image for
// the clipboard or a PNG file, an SVG drawing and a PDF page all come from paintPicture(), so
// every copy shows what the window shows.
//
// Two styles. Classic paints the display list of plot() as the window always showed it: pure
// palette colours, one-pixel lines without smoothing, on the window's grey. Figure maps the
// same display list into a framed plot area with round-valued ticks, axis titles in their
// units and a dashed line at the potential of the grid's higher end (not for the cosine
// series, whose grid is one period), on white.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>
#include <limits>
#include <optional>

#include "gui/plot.h"

class QPainter;

namespace quorin {

/// What the plot window keeps of its last drawing.
struct PlotPicture {
    RecordingSurface list;      ///< the drawing of plot(), twips
    PlotScale scale;            ///< the map it drew with
    QSize pixels;               ///< the drawing area when it drew, logical pixels
    double dpiX = 96;           ///< the area's logical DPI then
    double dpiY = 96;
    bool angle = false;         ///< x is an angle in radians (the cosine series)
    /// The higher of V(1) and V(N) of the run, cm-1: above it a level is not held in by the
    /// grid's walls. NaN when there is none.
    double edgeEnergy = std::numeric_limits<double>::quiet_NaN();
};

enum class PlotStyle { Classic, Figure };

/// Colour of palette entry 8..15 (DrawingSurface::kForeground and any other index: black).
/// Classic: the standard palette's upper half, dark grey, blue, green, cyan, red, magenta,
/// yellow, white. Figure, on white: the same order, with green, cyan and yellow in the
/// palette's own darker shades of their hues (0,128,0), (0,128,128), (128,128,0) and white as
/// the dark grey (80,80,80), so that every line keeps at least 3:1 contrast against white.
QColor plotColour(int paletteIndex, PlotStyle style);

/// Paints the picture over the rectangle (0, 0, size) of the painter's device, size in the
/// device's logical pixels. Classic fills it with background; Figure with white. Text uses
/// font at the device's logical DPI, so a device of another resolution shows the same layout.
void paintPicture(QPainter& painter, const QSizeF& size, const PlotPicture& picture, PlotStyle style,
                  const QColor& background, const QFont& font);

/// The picture as an image of size * scale pixels (device pixel ratio scale), its resolution
/// recorded as scale times the picture's logical DPI so that it prints at the window's size.
QImage pictureImage(const QSize& size, int scale, const PlotPicture& picture, PlotStyle style,
                    const QColor& background, const QFont& font);

enum class ImageFormat { Png, Svg, Pdf };

/// The format a file name asks for by its suffix (.png, .svg, .pdf in any case); none for
/// any other name.
std::optional<ImageFormat> imageFormatOf(const QString& path);

/// Writes the picture to path: PNG at twice the size's pixels, SVG and PDF as drawings of
/// the size's aspect, 1 logical pixel per 1/dpi inch. Writes through writeWholeFile, so a
/// failure leaves any earlier file of that name as it was.
/// @returns empty text on success, else why the file could not be written
QString savePicture(const QString& path, ImageFormat format, const QSize& size, const PlotPicture& picture,
                    PlotStyle style, const QColor& background, const QFont& font);

} // namespace quorin
