/*
 * Shifts levels between the window's 0-based lists and the commands' arrays, filled from element
 * 1, copying at most kMaxPoints either way.
 */
#include "gui/core/analysis_state.h"

#include <algorithm>

namespace quorin {

SolverState analysisState(const WindowState& window)
{
    SolverState s;
    s.running = window.running;
    s.result = window.result;
    if (window.result) {
        const auto levels = window.result->levels();
        const int n = std::min(static_cast<int>(levels.size()), kMaxPoints);
        std::copy_n(levels.begin(), n, s.d.begin() + 1);
        // Taken from the run itself, not from the clipped n.
        s.completedN = window.result->points();
    }
    const int fitted = std::min(static_cast<int>(window.fittedLevels.size()), kMaxPoints);
    std::copy_n(window.fittedLevels.begin(), fitted, s.efit.begin() + 1);
    s.nfit = static_cast<std::int16_t>(fitted);
    return s;
}

void keepFittedLevels(WindowState& window, const SolverState& analysis)
{
    // A negative nfit counts as 0 and empties the list; nfit 3 moves efit[1..3] to
    // fittedLevels[0..2].
    const int n = std::clamp(int{analysis.nfit}, 0, kMaxPoints);
    window.fittedLevels.assign(analysis.efit.begin() + 1, analysis.efit.begin() + 1 + n);
}

} // namespace quorin
