#include "text/units_conversion.h"

#include <array>

#include "engine/units.h"

namespace quorin {

namespace {

struct LengthInfo {
    LengthUnit unit;
    std::string_view name;
    std::string_view label;
    double factor; // angstrom (or radian) per unit
};

struct EnergyInfo {
    EnergyUnit unit;
    std::string_view name;
    std::string_view label;
    double factor; // cm-1 per unit
};

constexpr std::array<LengthInfo, 6> kLengths{{
    {LengthUnit::Angstrom, "angstrom", "\xC3\x85", 1.0},
    {LengthUnit::Bohr, "bohr", "bohr", kBohr},
    {LengthUnit::Picometre, "pm", "pm", 0.01},
    {LengthUnit::Nanometre, "nm", "nm", 10.0},
    {LengthUnit::Radian, "rad", "rad", 1.0},
    {LengthUnit::Degree, "degree", "degree", kPi / 180},
}};

constexpr std::array<EnergyInfo, 5> kEnergies{{
    {EnergyUnit::Wavenumber, "cm-1", "cm-1", 1.0},
    {EnergyUnit::Hartree, "hartree", "hartree", kHartree},
    {EnergyUnit::ElectronVolt, "eV", "eV", kHartree / kHartreeInEv},
    {EnergyUnit::KilojoulePerMole, "kJ/mol", "kJ/mol", kHartree / kHartreeInKjPerMol},
    {EnergyUnit::KilocaloriePerMole, "kcal/mol", "kcal/mol", kHartree / (kHartreeInKjPerMol / kJoulePerCalorie)},
}};

constexpr std::array<LengthUnit, 6> kLengthOrder{LengthUnit::Angstrom, LengthUnit::Bohr,   LengthUnit::Picometre,
                                                 LengthUnit::Nanometre, LengthUnit::Radian, LengthUnit::Degree};
constexpr std::array<EnergyUnit, 5> kEnergyOrder{EnergyUnit::Wavenumber, EnergyUnit::Hartree, EnergyUnit::ElectronVolt,
                                                 EnergyUnit::KilojoulePerMole, EnergyUnit::KilocaloriePerMole};

const LengthInfo& info(LengthUnit unit) { return kLengths[static_cast<std::size_t>(unit)]; }
const EnergyInfo& info(EnergyUnit unit) { return kEnergies[static_cast<std::size_t>(unit)]; }

} // namespace

double lengthFactor(LengthUnit unit) { return info(unit).factor; }
double energyFactor(EnergyUnit unit) { return info(unit).factor; }

std::string_view unitName(LengthUnit unit) { return info(unit).name; }
std::string_view unitName(EnergyUnit unit) { return info(unit).name; }
std::string_view unitLabel(LengthUnit unit) { return info(unit).label; }
std::string_view unitLabel(EnergyUnit unit) { return info(unit).label; }

std::span<const LengthUnit> lengthUnits() { return kLengthOrder; }
std::span<const EnergyUnit> energyUnits() { return kEnergyOrder; }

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
