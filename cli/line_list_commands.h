#pragma once
// quorin-cli levels: E(v, J) of one problem file for every J up to a maximum;
// quorin-cli lines: the rovibrational line list of one curve (or the electronic band of two),
// with Q(T), in ExoMol, HITRAN-style csv or JSON files.
#include <ostream>
#include <string>

#include "cli/cli_context.h"

namespace CLI {
class App;
}

namespace quorin::cli {

struct LevelsOptions {
    std::string problem;
    std::string Jmax, vmax;
};

struct LinesOptions {
    std::string lower, upper;
    std::string Jmax, vmax;
    std::string dipole = "1", dipoleUnit = "debye", dipoleX0 = "0";
    std::string temperature = "296", Te;
    std::string spinWeights = "1,1", upperSpinWeights, homonuclear;
    std::string format = "csv", prefix, name;
    std::string pfRange = "1,5000,1";
    std::string profile = "sticks", fwhm = "0", lorentzFwhm = "0";
};

CLI::App* addLevelsCommand(CLI::App& app, LevelsOptions& o, std::string& format, std::string& output);
CLI::App* addLinesCommand(CLI::App& app, LinesOptions& o);

/**
 * Solves every J of the problem file and writes E(v, J) (table, csv or json) to result.
 * \throws CliFailure: kExitBadInput for a refused option or file, kExitFailed for a failed run
 */
void runLevels(const CLI::App* command, const LevelsOptions& o, const CliContext& context, const std::string& format,
               std::ostream& result, std::ostream& err);

/**
 * The line list: to files PREFIX.states, .trans, .pf, .def.json (exomol), PREFIX.csv (csv) or
 * PREFIX.json (json), or csv and json to result when no prefix is given; a broadened
 * spectrum, when asked for, to PREFIX.spectrum.csv (which needs a prefix).
 * \throws CliFailure: kExitBadInput for a refused option, file or pair of curves, kExitFailed
 *         for a failed run
 */
void runLines(const CLI::App* command, const LinesOptions& o, const CliContext& context, std::ostream& result,
              std::ostream& err);

} // namespace quorin::cli
