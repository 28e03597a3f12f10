#pragma once
// quorin-cli fcf: the Franck-Condon analysis of two problem files, the lower and the upper
// electronic state, solved on their common grid with their common mass.
#include <ostream>
#include <string>

#include "cli/cli_context.h"

namespace CLI {
class App;
}

namespace quorin::cli {

/// The options of fcf as texts, read strictly once the command is chosen.
struct FcfOptions {
    std::string lower, upper; ///< LOWER.json, UPPER.json
    std::string Te, vmaxLower, vmaxUpper, levels;
    std::string tdm = "1", tdmUnit = "debye", tdmX0 = "0";
    std::string temperature = "298.15", spectrum = "absorption", shape = "gaussian", fwhm = "0";
};

/**
 * Adds the command "fcf" to app, its options read into o; --format and -o go to format and
 * output, as every command has them.
 */
CLI::App* addFcfCommand(CLI::App& app, FcfOptions& o, std::string& format, std::string& output);

/**
 * Solves both problem files, puts them together and writes the analysis to result: the
 * aligned tables (table), one line per band (csv) or every array (json, with the two problems
 * as run). Warnings of either run go to err, each led by "lower state" or "upper state", and a
 * note of the levels left out as not bound.
 * \throws CliFailure: kExitBadInput for a refused option, file or pair of curves (the
 *         analysis's one sentence), kExitFailed when a run or a result leaves the double range
 */
void runFcf(const CLI::App* command, const FcfOptions& o, const CliContext& context, const std::string& format,
            std::ostream& result, std::ostream& err);

} // namespace quorin::cli
