#pragma once
// The centrifugal term of a rotating diatomic molecule, J(J+1) B(x), which the run adds to the
// potential for J above 0 and the rotational constants average over the levels.

namespace quorin {

/**
 * B(x) = hbar^2 / (2 mass x^2) in cm-1, in the program's own constants: in hartree
 * 1 / (2 (mass kAmu) (x / kBohr)^2), times kHartree.
 * \param[in] x : internuclear distance, angstrom (above 0)
 * \param[in] mass : reduced mass, amu
 */
double rotationalFunction(double x, double mass);

} // namespace quorin
