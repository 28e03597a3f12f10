#pragma once
// One line for each warning a run has about its own problem: the CLI prints them on standard
// error, Python raises them as UserWarning and the window adds them to its status bar.
#include <string>

#include "engine/problem_warnings.h"

namespace quorin {

/**
 * The one-line text of a warning, e.g. "The grid runs 0.3 Å below and 1.22 Å above the tabulated
 * points (0.8 to 2.78 Å): V there is extrapolated by the spline." Numbers in the default number
 * text; lengths in Å (radians for the cosine series).
 */
std::string problemWarningText(const ProblemWarning& warning);

} // namespace quorin
