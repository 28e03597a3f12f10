#pragma once
// quorin-cli rotor: a hindered internal rotor from a quantum-chemistry dihedral scan. The scan
// as read, the top's reduced moment, the symmetry numbers, the periodic fit with its
// residuals, the torsional levels on one period and the thermo table beside the harmonic and
// free-rotor limits; or the Arkane HinderedRotor block.
#include <ostream>
#include <string>

#include "cli/cli_context.h"

namespace CLI {
class App;
}

namespace quorin::cli {

/// The options of rotor as texts, read strictly once the command is chosen.
struct RotorCommandOptions {
    std::string scan;
    std::string pivots, top, symmetry, inertia = "23", moment, fit = "auto";
    std::string temperatureRange = "100:1000:100";
};

/// Adds the command "rotor" to app; --format (table, csv, json or arkane) and -o go to format
/// and output, as every command has them.
CLI::App* addRotorCommand(CLI::App& app, RotorCommandOptions& o, std::string& format, std::string& output);

/**
 * Reads the scan, analyses the torsion, solves it and writes the result. Warnings of the scan
 * go to err, one line each.
 * \throws CliFailure: kExitBadInput for a refused option or scan (its one sentence, naming the
 *         file's line), kExitFailed when the run or the thermo table fails
 */
void runRotor(const CLI::App* command, const RotorCommandOptions& o, const std::string& format, std::ostream& result,
              std::ostream& err);

} // namespace quorin::cli
