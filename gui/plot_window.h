#pragma once
// "Quorin PLOT": the picture of the last run with the fields that steer it.
#include <QColor>
#include <QImage>
#include <QWidget>
#include <functional>

#include "gui/core/services.h"
#include "gui/core/window_state.h"
#include "gui/figure.h"
#include "gui/plot.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quorin {

/// The plot window: a bar of fields and buttons at the top, the drawing below it filling the
/// rest of the window. plot() draws the last completed run of the window state into a display
/// list in twips of the drawing area; the area paints that list again whenever it is exposed,
/// and stretches it when the window is resized (the next plot() uses the new size). With
/// "Axes" checked (the start) it paints the list as a figure with axes on white, unchecked as
/// the classic picture (see figure.h). "Export..." and the drawing's context menu copy the
/// picture to the clipboard or save it as PNG, SVG or PDF, painted by the same code.
///
/// A top-level window, not modal, hidden until the first plot(). Closing it only hides it;
/// the fields keep what they hold for the next drawing.
class PlotWindow : public QWidget {
    Q_OBJECT
public:
    /// @param state the window state the main window owns; plot() draws its run and sets
    ///              plotScaled
    /// @param fileSourceSelected tells whether "Read File" is the selected source, so that
    ///              the point list is drawn as circles
    /// @param services where a failed save says why (a message box of its own when null)
    PlotWindow(WindowState& state, std::function<bool()> fileSourceSelected, QWidget* parent = nullptr,
               Services* services = nullptr);

    /// Shows the window and draws the last completed run (nothing when there is none yet),
    /// reading the fields before and writing them back after.
    void plot();

    /// What the last plot() drew, in twips of the drawing area.
    const RecordingSurface& displayList() const { return m_picture.list; }
    /// The last drawing with what its figure needs.
    const PlotPicture& picture() const { return m_picture; }
    /// The drawing area below the bar.
    QWidget* drawingArea() const { return m_canvas; }
    /// Figure while "Axes" is checked, else Classic.
    PlotStyle style() const;

    /// The picture as "Copy Image" puts it on the clipboard and "Save Image..." into a PNG:
    /// twice the drawing area's pixels.
    QImage image() const;
    /// Writes the picture to path, the format by its suffix (.png, .svg, .pdf). On failure
    /// says why in a message and leaves any earlier file as it was.
    /// @returns true when the file was written
    bool saveImage(const QString& path);

    /// RGB of palette entry 8..15 (dark grey, blue, green, cyan, red, magenta, yellow,
    /// white); black for DrawingSurface::kForeground and any other index.
    static QColor paletteColour(int paletteIndex);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintDrawing(QPainter& painter);
    void copyImage();
    void chooseFileAndSave();
    void placeDrawingArea();

    WindowState& m_state;
    std::function<bool()> m_fileSourceSelected;
    Services* m_services;
    PlotPicture m_picture;
    QString m_saveFolder;
    QLineEdit* m_energyMax;    // Text1
    QLineEdit* m_levels;       // Text2
    QLineEdit* m_amplitude;    // Text3
    QCheckBox* m_eigenvectors; // Check1
    QCheckBox* m_axes;
    QPushButton* m_export;
    QWidget* m_canvas;
};

} // namespace quorin
