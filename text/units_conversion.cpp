/*
 * Maps length and energy units to their command-line names and display labels, and names back to
 * units. Two constant tables hold the text: lookups by unit index straight into them, while
 * lookups by name scan them. Nothing is allocated or changed, so the returned views and spans stay
 * valid for the whole run.
 */
#include "text/units_conversion.h"

#include <array>

namespace quorin {

namespace {

struct LengthInfo {
    LengthUnit unit;
    std::string_view name;
    std::string_view label;
};

struct EnergyInfo {
    EnergyUnit unit;
    std::string_view name;
    std::string_view label;
};

// Row order must follow the enumerator values, because info() uses the value as the index: value 2
// reads the "pm" row. Only angstrom has a label that differs from its name.
constexpr std::array<LengthInfo, 6> kLengths{{
    {LengthUnit::Angstrom, "angstrom", "\xC3\x85"},
    {LengthUnit::Bohr, "bohr", "bohr"},
    {LengthUnit::Picometre, "pm", "pm"},
    {LengthUnit::Nanometre, "nm", "nm"},
    {LengthUnit::Radian, "rad", "rad"},
    {LengthUnit::Degree, "degree", "degree"},
}};

constexpr std::array<EnergyInfo, 5> kEnergies{{
    {EnergyUnit::Wavenumber, "cm-1", "cm-1"},
    {EnergyUnit::Hartree, "hartree", "hartree"},
    {EnergyUnit::ElectronVolt, "eV", "eV"},
    {EnergyUnit::KilojoulePerMole, "kJ/mol", "kJ/mol"},
    {EnergyUnit::KilocaloriePerMole, "kcal/mol", "kcal/mol"},
}};

// Kept apart from the tables so that callers get a plain span of units; a new unit needs an entry
// in both.
constexpr std::array<LengthUnit, 6> kLengthOrder{LengthUnit::Angstrom, LengthUnit::Bohr,   LengthUnit::Picometre,
                                                 LengthUnit::Nanometre, LengthUnit::Radian, LengthUnit::Degree};
constexpr std::array<EnergyUnit, 5> kEnergyOrder{EnergyUnit::Wavenumber, EnergyUnit::Hartree, EnergyUnit::ElectronVolt,
                                                 EnergyUnit::KilojoulePerMole, EnergyUnit::KilocaloriePerMole};

const LengthInfo& info(LengthUnit unit) { return kLengths[static_cast<std::size_t>(unit)]; }
const EnergyInfo& info(EnergyUnit unit) { return kEnergies[static_cast<std::size_t>(unit)]; }

} // namespace

std::string_view unitName(LengthUnit unit) { return info(unit).name; }
std::string_view unitName(EnergyUnit unit) { return info(unit).name; }
std::string_view unitLabel(LengthUnit unit) { return info(unit).label; }
std::string_view unitLabel(EnergyUnit unit) { return info(unit).label; }

std::span<const LengthUnit> lengthUnits() { return kLengthOrder; }
std::span<const EnergyUnit> energyUnits() { return kEnergyOrder; }

// Compares names, not labels, and case matters: "bohr" matches, "Bohr" gives nullopt.
std::optional<LengthUnit> lengthUnitFromName(std::string_view name)
{
    for (const LengthInfo& i : kLengths)
        if (i.name == name)
            return i.unit;
    return std::nullopt;
}

std::optional<EnergyUnit> energyUnitFromName(std::string_view name)
{
    for (const EnergyInfo& i : kEnergies)
        if (i.name == name)
            return i.unit;
    return std::nullopt;
}

} // namespace quorin
