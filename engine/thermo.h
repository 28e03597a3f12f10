#pragma once
// Vibrational thermodynamic functions from a list of levels: the partition function
// Q = Sum_i exp(-eps_i / kT) over the lowest M levels, with eps_i = E_i - E_1 (zero-point
// energy not counted), and the molar functions
//   H = R T <x>,   S = R (ln Q + <x> - ln sigma),   C = R (<x^2> - <x>^2),
// x_i = eps_i / kT and <.> the Boltzmann average, computed through dQ/dT and d2Q/dT2.
#include <span>
#include <variant>

namespace quorin {

inline constexpr double kBoltzmann = 1.380662e-23;   ///< J/K
inline constexpr double kPlanck = 6.626176e-34;      ///< J s
inline constexpr long kLightSpeed = 299792458;       ///< m/s, a whole number
inline constexpr double kGasConstant = 8.31441;      ///< J/(mol K)

/// kT in cm-1 for a temperature in K: (T k) / (h c) / 100.
double kTWavenumbers(double temperature);

struct ThermoValues {
    double Q = 0;    ///< partition function
    double S = 0;    ///< entropy, J/(mol K)
    double C = 0;    ///< heat capacity, J/(mol K)
    double H = 0;    ///< H(T) - H(0), kJ/mol
    double last = 0; ///< Boltzmann factor of the highest level in the sum
};

enum class ThermoError {
    NoLevels,    ///< the list is empty
    Temperature, ///< T not above 0 K
    OutOfRange,  ///< kT, or a result, not a finite number
    Symmetry,    ///< sigma below 1
};

/**
 * Q, S, C and H at temperature T from the levels given (all of them are summed).
 * \param[in] levels : E(0), E(1), ... in cm-1, ascending, 0-based
 * \param[in] temperature : K
 * \param[in] sigma : symmetry number, 1 or more
 */
std::variant<ThermoValues, ThermoError> thermoFunctions(std::span<const double> levels, double temperature, int sigma);

} // namespace quorin
