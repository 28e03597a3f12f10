#pragma once
// Positions and sizes of the windows are laid out in twips (1440 per inch) and converted to
// pixels with the screen's logical DPI: 15 twips per pixel at 96 DPI.
#include <QRect>
#include <QWidget>

namespace quorin {

inline int twipsToPixels(const QWidget* w, int twips)
{
    const int dpi = w ? w->logicalDpiX() : 96;
    return (twips * dpi + 720) / 1440;
}

inline void placeTwips(QWidget* w, int x, int y, int width, int height)
{
    w->setGeometry(twipsToPixels(w, x), twipsToPixels(w, y), twipsToPixels(w, width), twipsToPixels(w, height));
}

} // namespace quorin
