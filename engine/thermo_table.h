#pragma once
// Thermodynamic functions over a range of temperatures: the level sum of a run (the same sum,
// constants and symmetry number as thermoFunctions at one temperature) beside the two models
// other thermochemistry tools use for the same mode, the harmonic oscillator of the potential's
// curvature at its lowest minimum and, for a coordinate that is an angle, the free rotor of the
// same moment of inertia.
//
// All three are vibrational (or internal-rotation) contributions of a mode whose volume does not
// change with T, so Cp = Cv = C: the "Cp" of a row is the C of thermoFunctions.
//
// The symmetry number enters every model the same way it enters the level sum: Q is the plain
// sum over states and S is lowered by R ln sigma, so the three columns differ only by the model.
#include <cstddef>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "engine/problem.h"
#include "engine/thermo.h"

namespace quorin {

/// Most temperatures one table holds.
inline constexpr std::size_t kMaxThermoRows = 10000;

/// Why a range of temperatures was refused.
enum class TemperatureRangeError {
    FromNotPositive, ///< the first temperature is not a finite number above 0 K
    ToNotPositive,   ///< the last temperature is not a finite number above 0 K
    StepNotPositive, ///< the step is not a finite number above 0 K
    FromAboveTo,     ///< the first temperature lies above the last
    TooManyRows,     ///< the range holds more than kMaxThermoRows temperatures
};

/**
 * The temperatures from, from + step, from + 2 step, ... up to to, each computed directly as
 * from + i step (no running sum). A last temperature that misses to by rounding alone (within
 * 1e-9 of a step) is taken as to exactly, so 0.1:0.3:0.1 gives 0.1, 0.2, 0.3 and 100:298.15:198.15
 * ends on 298.15. from equal to to gives one row.
 * \param[in] from, to, step : K
 * \returns the temperatures (K, ascending, 0-based), or the first check that failed, in the
 *          order of TemperatureRangeError
 */
std::variant<std::vector<double>, TemperatureRangeError> temperatureRange(double from, double to, double step);

/// Checks a list of temperatures given one by one: each must be a finite number above 0 K and
/// there may be at most kMaxThermoRows. \returns the index (0-based) of the first bad one, or
/// the list size when there are too many, or nothing when the list may be used.
std::optional<std::size_t> badTemperature(std::span<const double> temperatures);

/**
 * Rotational constant of a rigid rotor whose angle is the grid's x coordinate.
 *
 * The grid Hamiltonian reads x in angstrom and builds the kinetic energy -(1/(2 m)) d2/dq2 in
 * hartree with q = x / kBohr bohr and m = kAmu * mass electron masses. When x is an angle phi in
 * radians this is -(kBohr^2 / (2 kAmu mass)) d2/dphi2: the rotor -hbar^2/(2 I) d2/dphi2 with the
 * moment of inertia I = mass amu * 1 A^2. So "the same mass" means I = mass amu A^2, and
 *   B = hbar^2 / (2 I) = kHartree kBohr^2 / (2 kAmu mass)   cm-1
 * (16.857 cm-1 for 1 amu A^2). The grid of a cosine series over 0..2pi with every V = 0 has the
 * levels B m^2, m = 0, +-1, +-2, ... up to the grid's highest wavenumber.
 * \param[in] mass : amu, above 0
 * \returns B in cm-1
 */
double rotorConstant(double mass);

/**
 * Harmonic oscillator of spacing w, levels n w (n = 0, 1, ...; zero point not counted), in
 * closed form with x = w / kT:
 *   Q = 1 / (1 - e^-x),  H = R T x / (e^x - 1),  C = R x^2 e^-x / (1 - e^-x)^2,
 *   S = R (x / (e^x - 1) - ln(1 - e^-x)) - R ln sigma.
 * \param[in] spacing : w, cm-1, above 0
 * \param[in] temperature : K
 * \param[in] sigma : symmetry number, 1 or more
 * \returns the functions (H in kJ/mol, last = 0: nothing is cut off), or ThermoError::OutOfRange
 *          for a spacing not above 0 or not finite, and the errors of thermoFunctions
 */
std::variant<ThermoValues, ThermoError> harmonicThermo(double spacing, double temperature, int sigma);

/**
 * One-dimensional free rotor of rotational constant B, levels B m^2 for every whole m (each
 * level above 0 twice), with the symmetry number in S only.
 *
 * Where the sum is not classical to double precision (kT / B at most 80) it is the level sum of
 * thermoFunctions over the levels up to B m^2 = 50 kT, whose remainder is below 1e-20 of Q. Above
 * that, the Poisson form of the sum, Q = sqrt(pi kT / B) (1 + 2 Sum_k exp(-pi^2 k^2 kT / B)), has
 * corrections below exp(-pi^2 80) = 0 in double precision, so the classical values are exact:
 *   Q = sqrt(pi kT / B),  H = R T / 2,  C = R / 2,  S = R (ln Q + 1/2) - R ln sigma.
 * The closed form takes the program's pi (kPi, 3.141592654) and the summed Q the true one, so
 * at the switch Q moves by 7e-11 of itself, far below the digits shown.
 * \param[in] rotationalConstant : B, cm-1, above 0
 * \returns the functions (H in kJ/mol, last = 0), or ThermoError::OutOfRange for B not above 0
 *          or not finite, and the errors of thermoFunctions
 */
std::variant<ThermoValues, ThermoError> freeRotorThermo(double rotationalConstant, double temperature, int sigma);

/// -(G - H(0)) / T = S - (H - H(0)) / T in J/(mol K), from values with H in kJ/mol.
double minusGibbsOverT(const ThermoValues& v, double temperature);

/**
 * Harmonic frequency of the problem's potential at its lowest minimum, in cm-1:
 *   w = sqrt(V'' / m)  (in atomic units: V'' in hartree/bohr^2, m = mass kAmu),
 * V'' the curvature of V (with the centrifugal term for J above 0) at the lowest minimum. The
 * minimum is the lowest point of the grid, refined between its neighbours by golden-section
 * search on the potential's own formula (the spline through a point list); V'' is the central
 * difference over 1e-4 A there. For the cosine series x is an angle and the same formula gives
 * the torsional frequency of I = mass amu A^2.
 * \param[in] problem : grid (A), mass (amu) and potential (cm-1)
 * \returns w, or nothing when the lowest grid value lies at an end of the grid (not for the
 *          cosine series, whose grid is periodic), the curvature there is not above 0 (a flat
 *          square well) or the values are not finite
 */
std::optional<double> harmonicFrequency(const Problem& problem);

/// The models set beside a run's level sum.
struct ThermoModels {
    double spacing = 0;                  ///< E(1) - E(0) of the run, cm-1 (a tunnelling splitting in a double well)
    std::optional<double> hoFrequency;   ///< the harmonic oscillator's w, cm-1: harmonicFrequency of the run's problem
    std::optional<double> rotorConstant; ///< B of the free rotor, cm-1: only for a cosine series
};

/**
 * The models for a run: the harmonic oscillator of the potential's curvature at its lowest
 * minimum (harmonicFrequency), and for a cosine series (x an angle) the free rotor of
 * I = mass amu A^2.
 * \param[in] problem : the problem of the run (grid, mass in amu, the potential)
 * \param[in] levels : the run's levels, cm-1, ascending, 0-based; at least two for a spacing
 */
ThermoModels thermoModels(const Problem& problem, std::span<const double> levels);

/// One temperature of the table.
struct ThermoRow {
    double temperature = 0;                ///< K
    ThermoValues sum;                      ///< the level sum (Cp = its C)
    double minusGOverT = 0;                ///< -(G - H(0)) / T of the level sum, J/(mol K)
    std::optional<ThermoValues> harmonic;  ///< the harmonic oscillator; nothing when it has no value
    std::optional<ThermoValues> rotor;     ///< the free rotor; nothing when there is none
};

/// A level sum that failed at one temperature of the table.
struct ThermoTableError {
    std::size_t row = 0; ///< index of the temperature, 0-based
    ThermoError error = ThermoError::OutOfRange;
};

/**
 * The table: for each temperature the level sum thermoFunctions(levels, T, sigma), its
 * -(G - H(0))/T, and the models' functions. A model that cannot be evaluated at a temperature
 * (no harmonic frequency, a result out of range) leaves its columns empty in that row; the level sum
 * failing at any temperature fails the whole table.
 * \param[in] levels : the levels summed, cm-1, ascending, 0-based (the lowest M of the run)
 * \param[in] models : from thermoModels
 * \param[in] temperatures : K, 0-based
 * \param[in] sigma : symmetry number, 1 or more
 */
std::variant<std::vector<ThermoRow>, ThermoTableError> thermoTable(std::span<const double> levels, const ThermoModels& models,
                                                                   std::span<const double> temperatures, int sigma);

} // namespace quorin
