#pragma once
// The fit and thermodynamics commands read the levels of a run as a 1-based array; this lays
// the window's last run out that way for one command and takes back what the fit used.
#include "gui/core/solver_state.h"
#include "gui/core/window_state.h"

namespace quorin {

/// The levels of window.result (cm-1, 1-based), the levels of the last fit and the run flags,
/// as the commands read them. Levels past kMaxPoints are left out.
SolverState analysisState(const WindowState& window);

/// Keeps the levels a fit used, efit(1..nfit), as window.fittedLevels (v = 0..nfit-1).
void keepFittedLevels(WindowState& window, const SolverState& analysis);

} // namespace quorin
