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

} // namespace quorin
