#pragma once
// quorin-cli rkr: an RKR potential curve from the constants of a JSON file, written as a point
// list the program reads, with the check of its levels against the constants.
#include <ostream>
#include <string>

#include "cli/cli_context.h"

namespace CLI {
class App;
}

namespace quorin::cli {

struct RkrOptions {
    std::string constants; ///< CONSTANTS.json
    std::string vmax, steps = "60", checkPoints = "600", format = "points";
    bool noCheck = false;
};

/// Adds the command "rkr" to app, its options read into o; -o goes to output.
CLI::App* addRkrCommand(CLI::App& app, RkrOptions& o, std::string& output);

/**
 * Reads the constants, computes the curve and writes it to result: the point list (count,
 * then pairs x, V in A and cm-1) or, with --format json, the turning points, the point list
 * and the check. The report (walls, check of the levels) goes to err.
 * \throws CliFailure: kExitBadInput for a refused option or file or constants that give no
 *         curve, kExitFailed when the check's run fails
 */
void runRkr(const CLI::App* command, const RkrOptions& o, std::ostream& result, std::ostream& err);

} // namespace quorin::cli
