#pragma once
// The main window's state: the fields a run last read, the stored point list, the results of
// the last completed run in the window's fixed arrays (what its plot, exports, fit and
// thermodynamics read), and the flags of a run in progress. The main window owns one.
#include <cstdint>
#include <memory>

#include "engine/solve.h"
#include "engine/workspace.h"
#include "text/point_list.h"

namespace quorin {

struct SolverState {
    double xmin = 0;   ///< grid start, angstrom
    double xmax = 0;   ///< grid end, angstrom
    double mass = 0;   ///< reduced mass, amu
    double ngrid = 0;  ///< point count N as last read or set (a real)
    PointList points;  ///< stored point list (ndata, xa, ya), angstrom and cm-1
    GridArray xgrid{}; ///< x(1..N), angstrom
    GridArray vgrid{}; ///< V(1..N), cm-1
    double vmin = 0;   ///< smallest V(i) of the last Hamiltonian build, cm-1 (1e8 when none below)
    GridArray y2{};    ///< spline second derivatives of the point list
    /// hmat(k, j): component k of level j after a run; indices 0..711, data from 1.
    Matrix hmat{kArraySize};
    std::int16_t errflag = 0; ///< abort flag: 1 means the run must stop
    GridArray d{};     ///< the levels (cm-1, ascending) after a run
    GridArray e{};     ///< sub-diagonal; scratch after the run
    int nfitterms = 0; ///< number of fitted coefficients, 2..5
    std::int16_t nfit = 0; ///< number of levels used by the fit
    GridArray efit{};  ///< levels read back from the level table for the fit, cm-1
    bool plotscaled = false; ///< the plot has set its default amplitude for this run

    /// Point count of the last completed run (0 before any). Every reader of results uses
    /// this, never ngrid, which edits and refused presses change.
    int completedN = 0;
    /// True while a run is in progress; handlers reached through the event pump check it.
    bool running = false;
    /// The last completed run as the engine gave it (empty before any).
    std::shared_ptr<const Result> result;
};

} // namespace quorin
