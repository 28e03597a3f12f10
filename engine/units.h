#pragma once
// Physical constants and pi with the exact values the program uses throughout.
#include <numbers>

namespace quorin {

inline constexpr double kPi = 3.141592654;          ///< pi as every formula takes it (ten digits)
inline constexpr double kBohr = 0.529177;           ///< angstrom per bohr
inline constexpr double kAmu = 1822.888506;         ///< electron masses per amu
inline constexpr double kHartree = 219474.63;       ///< cm-1 per hartree
inline constexpr double kVminStart = 1e8;           ///< start value of the potential minimum, cm-1
inline constexpr double kTwoPi = 2 * kPi;           ///< 6.283185308, the range shortcuts' period

/// pi to full double precision, for the kinetic matrix of grids larger than the window's.
/// With the ten-digit kPi the periodic grid's constant mode keeps a kinetic energy that grows
/// as N^2 (about 1.5e-3 cm-1 for H2 at 710 points, 0.05 cm-1 at 4,000), so large grids would
/// stop converging; up to kTenDigitPiMaxPoints the ten digits stay, and so does every digit
/// the window shows.
inline constexpr double kPiFull = std::numbers::pi;
/// Largest grid whose Hamiltonian takes the ten-digit kPi: the window's largest count.
inline constexpr int kTenDigitPiMaxPoints = 710;

/// Hartree in eV, kJ/mol and kcal/mol, from the same adjustment of the fundamental constants
/// (1986) that gives the program's bohr (0.529177 A) and hartree (219474.63 cm-1), so that one
/// curve written in any of the energy units gives the same levels. The calorie is the
/// thermochemical one, 4.184 J exactly.
inline constexpr double kHartreeInEv = 27.2113961;
inline constexpr double kHartreeInKjPerMol = 2625.4996;
inline constexpr double kJoulePerCalorie = 4.184;

/// Units a potential curve may give x in.
enum class LengthUnit { Angstrom, Bohr, Picometre, Nanometre, Radian, Degree };

/// Units a potential curve may give V in.
enum class EnergyUnit { Wavenumber, Hartree, ElectronVolt, KilojoulePerMole, KilocaloriePerMole };

/// Angstrom per unit (radians per unit for Radian and Degree; a degree is pi/180 with the
/// program's pi).
constexpr double lengthFactor(LengthUnit unit)
{
    switch (unit) {
    case LengthUnit::Bohr:
        return kBohr;
    case LengthUnit::Picometre:
        return 0.01;
    case LengthUnit::Nanometre:
        return 10.0;
    case LengthUnit::Degree:
        return kPi / 180;
    case LengthUnit::Angstrom:
    case LengthUnit::Radian:
        break;
    }
    return 1.0;
}

/// cm-1 per unit.
constexpr double energyFactor(EnergyUnit unit)
{
    switch (unit) {
    case EnergyUnit::Hartree:
        return kHartree;
    case EnergyUnit::ElectronVolt:
        return kHartree / kHartreeInEv;
    case EnergyUnit::KilojoulePerMole:
        return kHartree / kHartreeInKjPerMol;
    case EnergyUnit::KilocaloriePerMole:
        return kHartree / (kHartreeInKjPerMol / kJoulePerCalorie);
    case EnergyUnit::Wavenumber:
        break;
    }
    return 1.0;
}

/// x in the given unit to angstrom (or radians): x times the unit's factor.
constexpr double toAngstrom(double x, LengthUnit unit) { return x * lengthFactor(unit); }

/// V in the given unit to cm-1: V times the unit's factor.
constexpr double toWavenumber(double v, EnergyUnit unit) { return v * energyFactor(unit); }

} // namespace quorin
