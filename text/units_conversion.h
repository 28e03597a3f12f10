#pragma once
// The names and labels of the units a potential file may give its points in. The units and
// their factors to angstrom and cm-1 are the engine's (engine/units.h), beside the program's
// own bohr and hartree, so a curve in bohr and hartree meets the Hamiltonian's atomic units
// exactly as the program converts them.
#include <optional>
#include <span>
#include <string_view>

#include "engine/units.h"

namespace quorin {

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
