#pragma once
// A Problem as the entries of a problem file: what Save Problem writes for the window's
// fields, and what a results file's header records for the run that made it.
#include <string>

#include "engine/problem.h"
#include "text/problem_file.h"

namespace quorin {

/**
 * Every entry of a problem: source, the source's parameters by name (in row order), range,
 * points and mass, and for a point curve its points inline ("data"). A curve of more than
 * 711 points, or with x and V of unequal lengths, is kept to the points a point list holds.
 */
ProblemEntries entriesOf(const Problem& problem);

/// Text for a window field that the field reads back as exactly value: the default number
/// text when it does ("0.9", "20"), else the shortest text that reads back to the same double
/// ("0.30000000000000004"). Zero of either sign gives "0"; non-finite values the default
/// number text ("NaN", "Inf").
std::string exactFieldText(double value);

} // namespace quorin
