#pragma once
// The thermodynamics command of the "Quorin thermo" window: its fields read and checked with
// the window's messages, then the vibrational functions of the lowest M levels of the last
// run (thermoFunctions).
#include <optional>
#include <string>

#include "engine/thermo.h"
#include "gui/core/services.h"
#include "gui/core/solver_state.h"
#include "text/messages.h"

namespace quorin {

/// Texts of the "Quorin thermo" fields the command reads.
struct ThermoInputs {
    std::string temperature = "298.15"; ///< Text5: T in K
    std::string levels;                 ///< Text4: number of levels M summed; empty = N/3
    std::string symmetry = "1";         ///< Text8: symmetry number sigma
};

/// Texts the command writes.
struct ThermoOutputs {
    std::string levels; ///< Text4: the input text, or the count set by the command
    std::string S;      ///< Text1: entropy, J/(mol K), "##0.000"
    std::string C;      ///< Text2: heat capacity, J/(mol K), "##0.000"
    std::string H;      ///< Text3: integrated heat capacity H(T) - H(0), kJ/mol, "##0.000"
    std::string Q;      ///< Text6: partition function, "#0.00000"
    std::string last;   ///< Text7: last Boltzmann factor of the sum, "#0.00000"
    bool operator==(const ThermoOutputs&) const = default;
};

/// The level count and symmetry number of a sum, as the fields give them.
struct ThermoSumSettings {
    int m = 0;              ///< levels summed, 1..n
    int sigma = 1;          ///< symmetry number, 1..32767
    bool cut = false;       ///< more levels were asked for than the run has: m = n
    std::string levelsText; ///< Text4 after the command: the input, or the count set
};

/**
 * Reads "Max level used" and "Symmetry number" for a sum over the levels of a run of n levels
 * (n at least 1): M as thermoCalc describes it, cut to n without a message (the caller shows
 * thermoTooFewLevelsText(n) when cut is set, once its results are in), sigma the leading number
 * rounded half to even.
 * \returns the settings, or nothing after one message titled kThermoErrorTitle
 *          (kThermoLevelCountText or kThermoSymmetryText)
 */
std::optional<ThermoSumSettings> thermoSumSettings(int n, const ThermoInputs& inputs, Services& services);

/**
 * The thermodynamics command: Q, S, C and H at temperature T from the lowest M levels of
 * the last completed run, s.d[1..completedN] (cm-1, ascending, 1-based).
 *
 * M is the whole number in inputs.levels; when that is empty, completedN / 3 rounded
 * (half to even) and the field is set to it. A count above the levels of the last run
 * (completedN, never above 711) is cut down to them and the untitled message
 * thermoTooFewLevelsText(completedN) is shown; the command then goes on. sigma is the
 * leading number of inputs.symmetry rounded half to even.
 *
 * \returns the texts of the result fields, or nothing when refused with one message titled
 *          kThermoErrorTitle: no completed run, a run in progress, T not above 0
 *          (kThermoTemperatureText), a count that is not a number within the double range or
 *          below 1, sigma below 1 or beyond 16 bits, or kT or a result that is not finite
 *          (kThermoOverflowText). A refusal shows nothing else and leaves every field as it was.
 */
std::optional<ThermoOutputs> thermoCalc(const SolverState& s, const ThermoInputs& inputs, Services& services);

} // namespace quorin
