#pragma once
// The thermodynamics command of the "Quorin thermo" window: its fields read and checked with
// the window's messages, then the vibrational functions of the lowest M levels of the last
// run (thermoFunctions).
#include <optional>
#include <string>

#include "engine/analysis_rules.h"
#include "engine/thermo.h"
#include "gui/core/services.h"
#include "engine/solve.h"
#include "text/analysis_texts.h"
#include "text/messages.h"

namespace quorin {

/// Texts of the "Quorin thermo" fields the command reads.
struct ThermoInputs {
    std::string temperature = "298.15"; ///< Text5: T in K
    std::string levels;                 ///< Text4: number of levels M summed; empty = N/3
    std::string symmetry = "1";         ///< Text8: symmetry number sigma
};

/// Texts the command writes, and the sum they came from.
/// S, C, H, Q and last go to Text1, Text2, Text3, Text6 and Text7 (thermoTexts).
struct ThermoOutputs : ThermoTexts {
    std::string levels; ///< Text4: the input text, or the count set by the command
    int summed = 0;         ///< M, the levels summed
    double lastInSum = 0;   ///< the last Boltzmann factor at full precision
    bool operator==(const ThermoOutputs&) const = default;
};

/// Text4 after a sum: the input, or the count the rule set (the default, or a count cut to N).
std::string levelsFieldText(const ThermoSum& sum, const ThermoInputs& inputs);

/// The level count of the Max level field: nothing when empty (the default), NaN for a text
/// that is not a number, so that the rule refuses it.
std::optional<double> levelCountField(const std::string& text);

/**
 * The thermodynamics command: Q, S, C and H at temperature T from the lowest M levels of
 * a completed run (cm-1, ascending), with the checks of thermoRequest.
 *
 * M is the whole number in inputs.levels; when that is empty, N / 3 rounded (half to even)
 * and the field is set to it. A count above the levels of the run is cut down to them and the
 * untitled message thermoTooFewLevelsText(N) is shown; the command then goes on. sigma is the
 * leading number of inputs.symmetry rounded half to even.
 *
 * \returns the texts of the result fields, or nothing when refused with one message titled
 *          kThermoErrorTitle: T not above 0 (kThermoTemperatureText), a count that is not a
 *          number within the double range or below 1, sigma below 1 or beyond 16 bits, or kT
 *          or a result that is not finite (kThermoOverflowText). A refusal shows nothing else
 *          and leaves every field as it was.
 */
std::optional<ThermoOutputs> thermoCalc(const Result& run, const ThermoInputs& inputs, Services& services);

} // namespace quorin
