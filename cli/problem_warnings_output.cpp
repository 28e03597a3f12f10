/*
 * Turns the warnings computed from a result into text lines, then writes such lines with a fixed
 * program prefix; gathering and writing are separate so a caller can add its own prefix.
 */
#include "cli/problem_warnings_output.h"

#include "engine/problem_warnings.h"
#include "text/problem_warnings_text.h"

namespace quorin::cli {

std::vector<std::string> problemWarningLines(const Result& result, int listed)
{
    std::vector<std::string> lines;
    for (const ProblemWarning& w : problemWarnings(result, listed))
        lines.push_back(problemWarningText(w));
    return lines;
}

void writeWarnings(std::ostream& err, const std::vector<std::string>& lines, const std::string& prefix)
{
    // An empty prefix adds no colon, and an empty list writes nothing.
    for (const std::string& line : lines)
        err << "quorin-cli: warning: " << (prefix.empty() ? std::string() : prefix + ": ") << line << "\n";
}

} // namespace quorin::cli
