#pragma once
// "Quorin PLOT": the picture of the last run with the fields that steer it.
#include <QColor>
#include <QWidget>
#include <functional>

#include "gui/core/solver_state.h"
#include "gui/plot.h"

class QCheckBox;
class QLineEdit;

namespace quorin {

/// The plot window. plot() draws the last completed run of the solver state into a display
/// list in twips; paintEvent paints that list through one twips-to-pixels transform (the
/// logical DPI), so the picture survives being covered and uncovered and a resize does not
/// redraw it: the next plot() uses the new size.
///
/// A top-level window, not modal, hidden until the first plot(). Closing it only hides it;
/// the fields keep what they hold for the next drawing.
class PlotWindow : public QWidget {
    Q_OBJECT
public:
    /// @param state the solver state the main window owns; plot() reads its results and sets
    ///              plotscaled
    /// @param fileSourceSelected tells whether "Read File" is the selected source, so that
    ///              the point list is drawn as circles
    PlotWindow(SolverState& state, std::function<bool()> fileSourceSelected, QWidget* parent = nullptr);

    /// Shows the window and draws the last completed run (nothing when there is none yet),
    /// reading the fields before and writing them back after.
    void plot();

    /// What the last plot() drew, in twips.
    const RecordingSurface& displayList() const { return m_drawing; }

    /// RGB of palette entry 8..15 (dark grey, blue, green, cyan, red, magenta, yellow,
    /// white); black for DrawingSurface::kForeground and any other index.
    static QColor paletteColour(int paletteIndex);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SolverState& m_state;
    std::function<bool()> m_fileSourceSelected;
    RecordingSurface m_drawing;
    QLineEdit* m_energyMax;  // Text1
    QLineEdit* m_levels;     // Text2
    QLineEdit* m_amplitude;  // Text3
    QCheckBox* m_eigenvectors; // Check1
};

} // namespace quorin
