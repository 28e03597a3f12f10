#pragma once
// quorin-cli thermo over several temperatures (--T-range FROM:TO:STEP, or a list --T a,b,c):
// the window's thermo table, the level sum beside the harmonic oscillator and, for the cosine
// series, the free rotor, as a text table, CSV or JSON.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/outputs.h"
#include "cli/problem_options.h"
#include "engine/solve.h"
#include "engine/thermo_table.h"

namespace quorin::cli {

/// Parses --T-range FROM:TO:STEP (K) into its temperatures (temperatureRange).
/// \throws CliFailure (kExitBadInput): not three numbers, or the window's message for a refused range
std::vector<double> temperatureRangeOption(const std::string& text);

/// Parses a list --T "298.15,500,1000" (K): each a number above 0 K, at most kMaxThermoRows.
/// \throws CliFailure (kExitBadInput) naming the first bad entry
std::vector<double> temperatureListOption(const std::string& text);

/// The table of one solved problem.
struct ThermoTableRun {
    ThermoRun settings;          ///< levels summed, sigma and the cut note, as the single-T command
    int available = 0;           ///< N, the levels of the run
    ThermoModels models;         ///< harmonic spacing, rotor constant (cm-1)
    std::vector<ThermoRow> rows; ///< one per temperature, in the order given
};

/**
 * The functions at every temperature, with the level count and symmetry number checked as the
 * single-temperature command checks them (thermoCommand at the first temperature).
 * \throws CliFailure: kExitBadInput for a refused option, kExitFailed when the level sum leaves
 *         the double range at some temperature (naming it)
 */
ThermoTableRun thermoTableRun(const Result& result, const std::vector<double>& temperatures,
                              std::optional<double> maxLevel, double sigma);

/// Table: the window's headings and texts, a "*" after a "Last in sum" above 0.001, then a
/// blank line and the sentence on what was summed. CSV: thermoTableCsv. JSON: the usual
/// "quorin", "problem", "units", then "levels", "sigma", "harmonic_spacing", "rotational_constant"
/// (cm-1; null when there is none) and "thermo": one object per row with the CSV's names.
void writeThermoTable(std::ostream& out, OutputFormat format, const ResolvedProblem& problem, const ThermoTableRun& run);

} // namespace quorin::cli
