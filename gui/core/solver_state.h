#pragma once
// What the fit and thermodynamics commands read and write: the levels of the last completed
// run in a fixed array and the levels the fit used. The window keeps none of it: its record is
// WindowState, and analysisState() lays the run out this way for one command at a time.
#include <cstdint>
#include <memory>

#include "engine/solve.h"
#include "text/point_list.h"

namespace quorin {

struct SolverState {
    GridArray d{};         ///< the levels (cm-1, ascending), 1-based
    int nfitterms = 0;     ///< number of fitted coefficients, 2..5
    std::int16_t nfit = 0; ///< number of levels used by the fit
    GridArray efit{};      ///< levels read back from the level table for the fit, cm-1, 1-based
    int completedN = 0;    ///< N of the last completed run (0 before any)
    bool running = false;  ///< a run is in progress
    std::shared_ptr<const Result> result; ///< the last completed run
};

} // namespace quorin
