#pragma once
// Physical constants and pi with the exact values the program uses throughout.

namespace quorin {

inline constexpr double kPi = 3.141592654;          ///< pi as every formula takes it
inline constexpr double kBohr = 0.529177;           ///< angstrom per bohr
inline constexpr double kAmu = 1822.888506;         ///< electron masses per amu
inline constexpr double kHartree = 219474.63;       ///< cm-1 per hartree
inline constexpr double kVminStart = 1e8;           ///< start value of the potential minimum, cm-1
inline constexpr double kTwoPi = 2 * kPi;           ///< 6.283185308, the range shortcuts' period

} // namespace quorin
