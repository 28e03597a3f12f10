#pragma once
// Units a potential file may give its points in, and their factors to the program's own
// units: angstrom for x (radians for an angle, which the cosine series takes as it stands)
// and cm-1 for V. Every factor is defined here once; bohr and hartree are the program's own
// (engine/units.h), so a curve in bohr and hartree meets the Hamiltonian's atomic units
// exactly as the program converts them.
#include <optional>
#include <span>
#include <string_view>

namespace quorin {

/// Unit of the x column.
enum class LengthUnit { Angstrom, Bohr, Picometre, Nanometre, Radian, Degree };

/// Unit of the V column.
enum class EnergyUnit { Wavenumber, Hartree, ElectronVolt, KilojoulePerMole, KilocaloriePerMole };

/// Hartree in eV, kJ/mol and kcal/mol, from the same adjustment of the fundamental constants
/// (1986) that gives the program's bohr (0.529177 A) and hartree (219474.63 cm-1), so that one
/// curve written in any of the energy units gives the same levels. The calorie is the
/// thermochemical one, 4.184 J exactly.
inline constexpr double kHartreeInEv = 27.2113961;
inline constexpr double kHartreeInKjPerMol = 2625.4996;
inline constexpr double kJoulePerCalorie = 4.184;

/// Angstrom per unit (radians per unit for Radian and Degree; a degree is pi/180 with the
/// program's pi).
double lengthFactor(LengthUnit unit);

/// cm-1 per unit.
double energyFactor(EnergyUnit unit);

/// x in the given unit to angstrom (or radians): x times the unit's factor.
inline double toAngstrom(double x, LengthUnit unit) { return x * lengthFactor(unit); }

/// V in the given unit to cm-1: V times the unit's factor.
inline double toWavenumber(double v, EnergyUnit unit) { return v * energyFactor(unit); }

/// Name on the command line: "angstrom", "bohr", "pm", "nm", "rad", "degree".
std::string_view unitName(LengthUnit unit);
/// Name on the command line: "cm-1", "hartree", "eV", "kJ/mol", "kcal/mol".
std::string_view unitName(EnergyUnit unit);

/// How the dialog shows a unit: "Å", "bohr", "pm", "nm", "rad", "degree" (UTF-8).
std::string_view unitLabel(LengthUnit unit);
/// How the dialog shows a unit: "cm-1", "hartree", "eV", "kJ/mol", "kcal/mol".
std::string_view unitLabel(EnergyUnit unit);

/// Every unit, in the order of the enumerations.
std::span<const LengthUnit> lengthUnits();
std::span<const EnergyUnit> energyUnits();

/// The unit of a command-line name (exact match); nothing for any other text.
std::optional<LengthUnit> lengthUnitFromName(std::string_view name);
std::optional<EnergyUnit> energyUnitFromName(std::string_view name);

} // namespace quorin
