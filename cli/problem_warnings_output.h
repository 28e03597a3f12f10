#pragma once
// The warnings a run has about its own problem, as quorin-cli writes them: one line each on
// standard error, whatever the output format, and the exit status stays 0.
#include <ostream>
#include <string>
#include <vector>

#include "engine/solve.h"

namespace quorin::cli {

/// The one-line texts of problemWarnings(result, listed), in their order.
std::vector<std::string> problemWarningLines(const Result& result, int listed);

/// Writes each line as "quorin-cli: warning: LINE" (with "PREFIX: " before LINE when a
/// prefix is given, e.g. the combination of a scan).
void writeWarnings(std::ostream& err, const std::vector<std::string>& lines, const std::string& prefix = {});

} // namespace quorin::cli
