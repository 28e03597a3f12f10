#pragma once
// Vibrational thermodynamic functions from the levels of the last run: the partition
// function Q = Sum_i exp(-eps_i / kT) over the lowest M levels, with eps_i = E_i - E_1
// (zero-point energy not counted), and the molar functions
//   H = R T <x>,   S = R (ln Q + <x> - ln sigma),   C = R (<x^2> - <x>^2),
// x_i = eps_i / kT and <.> the Boltzmann average, computed through dQ/dT and d2Q/dT2.
#include <optional>
#include <string>

#include "solver/solver_state.h"
#include "ui/services/services.h"

namespace quorin {

inline constexpr double kBoltzmann = 1.380662e-23;   ///< J/K
inline constexpr double kPlanck = 6.626176e-34;      ///< J s
inline constexpr long kLightSpeed = 299792458;       ///< m/s, a whole number
inline constexpr double kGasConstant = 8.31441;      ///< J/(mol K)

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

/// Title of the refusal messages of the thermodynamics command.
inline constexpr const char* kThermoErrorTitle = "Thermo Error";
inline constexpr const char* kThermoNoLevelsText = "There are no energy levels yet.\r\nPress Start first.";
inline constexpr const char* kThermoRunningText = "The levels are being calculated.\r\nPress Calc again when the run is done.";
inline constexpr const char* kThermoTemperatureText = "The temperature must be a number above 0 K.";
inline constexpr const char* kThermoLevelCountText = "Max level used must be a whole number from 1 to 32767.";
inline constexpr const char* kThermoSymmetryText = "The symmetry number must be a number from 1 to 32767.";
inline constexpr const char* kThermoOverflowText = "The functions cannot be evaluated for these inputs\r\n(a result is out of range).";

/// Untitled message when more levels are asked for than the last run produced.
std::string thermoTooFewLevelsText(int available);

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
