#pragma once
// The main window's record: the point list it was given, the last completed run as the engine
// returned it, the levels the last fit used, and the flags of a run in progress. Everything
// the window shows of a run (tables, plot, clipboard, files, analyses) is read from the run.
#include <memory>
#include <vector>

#include "engine/solve.h"
#include "text/point_list.h"

namespace quorin {

struct WindowState {
    /// The stored point list of "Read File" and "Read ClipBoard" (angstrom, cm-1).
    PointList points;
    /// The last completed run (empty before any); a refused or failed run leaves it as it was.
    std::shared_ptr<const Result> result;
    /// The levels E(v), v = 0.., the last fit read from the level table (cm-1); empty before
    /// any fit.
    std::vector<double> fittedLevels;
    /// True while a run is in progress; handlers reached through the event pump check it.
    bool running = false;
    /// The plot has set its default amplitude for the current run.
    bool plotScaled = false;

    /// N of the last completed run, 0 before any.
    int completedPoints() const { return result ? result->points() : 0; }
};

} // namespace quorin
