#pragma once
// The geometry of an internal rotor: bonds from covalent radii, dihedral angles, the top on one
// side of the rotating bond, its reduced moment of inertia and its rotational symmetry.
//
// Reduced moments (East and Radom, J. Chem. Phys. 106, 6655 (1997); Pitzer, J. Chem. Phys. 14,
// 239 (1946)). The top T rotates about the bond axis e through the pivot atoms, P a point on
// that axis, with unit angular velocity. Then
//   I(2,1) = A = sum over atoms i of T of m_i |e x (r_i - P)|^2,
// the top's own moment about the bond. In the molecule the rest of the atoms turn back against
// it, so that neither the centre of mass moves nor the molecule gains angular momentum. With
//   p = sum_T m_i e x (r_i - P)                       (the top's linear momentum),
//   c = sum_T m_i (r_i - R) x (e x (r_i - P))         (its angular momentum about the centre
//                                                      of mass R of the whole molecule),
// M the whole mass and J the whole molecule's inertia tensor about R, the kinetic energy left
// for the torsion is that of the moment
//   I(2,3) = A - |p|^2 / M - c . J^-1 c,
// Pitzer's reduced moment written without principal axes. For a top whose centre of mass lies
// on the axis of a molecule that is a symmetric top along that same axis, p = 0 and c = A e,
// so I(2,3) = A (J_axis - A) / J_axis = A I_frame / (A + I_frame).
#include <array>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace quorin {

/// One atom of a geometry: atomic number, mass (amu) and position (angstrom).
struct RotorAtom {
    int z = 0;
    double mass = 0;
    std::array<double, 3> r{};
};

/// Covalent radius of an element in angstrom (Cordero et al., Dalton Trans. 2008, 2832; 1.5 for
/// an element outside the table).
double covalentRadius(int z);

/// Bonded neighbours of each atom (0-based indices): two atoms are bonded when their distance
/// is at most 1.2 times the sum of their covalent radii.
std::vector<std::vector<int>> bondedNeighbours(std::span<const RotorAtom> atoms);

/// The dihedral angle a-b-c-d in degrees, in (-180, 180], IUPAC sign convention (positive
/// clockwise seen from b to c). Positions in any length unit.
double dihedralDegrees(const std::array<double, 3>& a, const std::array<double, 3>& b, const std::array<double, 3>& c,
                       const std::array<double, 3>& d);

/// Why no top could be found on one side of a bond.
enum class TopError {
    BadPivot,  ///< a pivot is not an atom of the geometry, or both pivots are the same atom
    NotBonded, ///< the pivots are not bonded to each other
    InRing,    ///< cutting the bond does not split the molecule: the bond is in a ring
};

/**
 * The two fragments of the molecule when the bond pivot1-pivot2 is cut, and the smaller one
 * (fewer atoms; at equal counts the lighter) as the top.
 * \param[in] pivot1, pivot2 : 0-based atom indices
 * \returns the top's atoms (0-based, ascending, its pivot included), or why there is none
 */
std::variant<std::vector<int>, TopError> defaultTop(std::span<const RotorAtom> atoms, int pivot1, int pivot2);

/// Both reduced moments of a top, amu angstrom^2.
struct ReducedMoments {
    double i21 = 0; ///< I(2,1): the top's moment about the bond axis
    double i23 = 0; ///< I(2,3): corrected for the motion of the whole molecule (Pitzer)
};

/**
 * I(2,1) and I(2,3) of the top (formulas in this header's comment).
 * \param[in] atoms : masses in amu, positions in angstrom
 * \param[in] pivot1, pivot2 : 0-based; the axis runs through them
 * \param[in] top : 0-based atom indices of the top
 * \returns the moments, or nothing when the axis has no length or the molecule's inertia
 *          tensor cannot be inverted (a single atom)
 */
std::optional<ReducedMoments> reducedMoments(std::span<const RotorAtom> atoms, int pivot1, int pivot2,
                                             std::span<const int> top);

/**
 * Rotational symmetry number of the top about the bond axis: the largest sigma from 1 to 6 for
 * which a rotation by 2 pi / sigma maps every atom of the top onto an atom of the top of the
 * same element, each within tolerance (angstrom).
 */
int topSymmetry(std::span<const RotorAtom> atoms, int pivot1, int pivot2, std::span<const int> top,
                double tolerance = 0.15);

} // namespace quorin
