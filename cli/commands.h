#pragma once
// The level fit and the thermodynamic functions of a solved problem, with the window's rules:
// the same refusals, in the same order, and the same defaults.
#include <optional>
#include <string>
#include <vector>

#include "cli/problem_options.h"
#include "engine/analysis_rules.h"
#include "engine/level_fit.h"
#include "engine/solve.h"
#include "engine/thermo.h"

namespace quorin::cli {

/// A level fit as the window's Fit button makes it.
struct FitRun {
    int nfit = 0;               ///< levels fitted, v = 0 .. nfit-1
    FitTerms terms;             ///< the x, y, z boxes
    std::vector<double> levels; ///< the fitted levels, cm-1: as computed, or as the table shows them (one decimal)
    bool asShown = false;       ///< levels as the table shows them (--as-shown)
    LevelFit fit;
    std::string note;           ///< the window's untitled message when fewer levels are listed than asked for
};

/// Parses --terms: a comma-separated subset of x, y, z ("" for none).
/// \throws CliFailure (kExitBadInput)
FitTerms termsOption(const std::string& text);

/**
 * Fits the levels v = 0..vmax as computed (every digit), or with asShown as the level table
 * shows them, one decimal, the way the window reads them back (strictNumber of the "0.0" text),
 * which gives the window's constants. The table lists floor(N/3) levels; a vmax beyond them
 * fits those listed and sets the note "Only L energy levels available".
 * \param[in] vmax : the "Max EigenValue" box, already a number
 * \throws CliFailure: kExitBadInput for a negative vmax, kExitFailed when the fit leaves the
 *         double range
 */
FitRun fitCommand(const Result& result, double vmax, const FitTerms& terms, bool asShown = false);

/// The option a refused thermodynamic sum names ("--T", "--max-level", "--sigma").
const char* thermoOption(ThermoRefusal refusal);

/// The thermodynamic functions as the window's Calc makes them.
struct ThermoRun {
    double temperature = 0; ///< K
    int levels = 0;         ///< M, levels summed
    int sigma = 1;          ///< symmetry number
    ThermoValues values;    ///< Q, S and C in J/(mol K), H in kJ/mol
    std::string note;       ///< "Only N energy levels available" when M was cut to N
};

/**
 * Q, S, C and H from the lowest M levels, with the window's checks in its order: T above 0
 * and kT finite, M (given: rounded half to even, at least 1, cut to N with a note; not given:
 * N/3 rounded), sigma rounded half to even from 1 to 32767, then the sum.
 * \param[in] maxLevel : --max-level, nothing when not given
 * \throws CliFailure: kExitBadInput with the window's message for a refused field,
 *         kExitFailed when a result leaves the double range
 */
ThermoRun thermoCommand(const Result& result, double temperature, std::optional<double> maxLevel, double sigma);

} // namespace quorin::cli
