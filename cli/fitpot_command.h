#pragma once
// quorin-cli fitpot: the parameters of a problem file's potential (a formula or Morse) fitted to
// a table of observed levels or lines.
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_context.h"

namespace CLI {
class App;
}

namespace quorin::cli {

struct FitpotOptions {
    std::string problem, data; ///< PROBLEM.json, DATA
    std::string free;          ///< --free a,b,...
    std::vector<std::string> params;
    std::string maxIterations = "60", jobs;
    bool round = false; ///< --round: sequential rounding of the fitted parameters
    std::string model; ///< --model emo or mlr: the built-in form, started from the problem's Morse curve
};

/// Adds the command "fitpot" to app; --format and -o go to format and output.
CLI::App* addFitpotCommand(CLI::App& app, FitpotOptions& o, std::string& format, std::string& output);

/**
 * Reads the problem and the data, fits and writes the parameters, correlations, standard
 * error and residuals to result as a table, CSV (the residuals, the parameters in comment
 * lines after them) or JSON. A fit stopped at the iteration cap is noted on err.
 * \throws CliFailure: kExitBadInput for a refused option, file or datum, kExitFailed for a fit
 *         that failed
 */
void runFitpot(const CLI::App* command, const FitpotOptions& o, const CliContext& context, const std::string& format,
               std::ostream& result, std::ostream& err);

} // namespace quorin::cli
