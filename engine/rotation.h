#pragma once
// Rotation of a diatomic molecule whose internuclear distance is the grid's x.
//
// The rotating molecule's radial potential is V(x) + J(J+1) B(x), B(x) = hbar^2 / (2 mu x^2).
// Treating J(J+1) B(x) as a perturbation of the non-rotating levels E(v) gives
//   E(v, J) = E(v) + B_v J(J+1) - D_v [J(J+1)]^2 + ...
// with the rotational constant B_v = <v|B|v> (first order) and the centrifugal distortion
// constant D_v = Sum_{v' != v} |<v|B|v'>|^2 / (E(v') - E(v)) (second order). On the grid, B is
// diagonal and the run's N eigenvectors are a complete set of the grid's space, so the sum
// runs over all of them: D_v is exact for the grid Hamiltonian, and as good for the molecule
// as the grid's upper states are (the grid must reach well beyond the level's turning points
// and have points enough that the sum has converged: compare with a run of more points).
#include <optional>
#include <variant>
#include <vector>

#include "engine/centrifugal.h"
#include "engine/solve.h"

namespace quorin {

/// Rotational constants of one level.
struct RotationalLevel {
    double energy = 0;        ///< E(v), cm-1
    double B = 0;             ///< B_v = <v|B(x)|v>, cm-1
    double BMHz = 0;          ///< B_v in MHz
    std::optional<double> D;  ///< D_v, cm-1; nothing when a level of the run has E(v') = E(v) or the sum is not finite
    bool confined = false;    ///< the level counts as bound on this grid (used by the fit)
};

/// B_v = Be - alpha_e (v + 1/2) + gamma_e (v + 1/2)^2, fitted by least squares to the confined
/// levels 0, 1, 2, ... (those below the first level that is not confined).
struct RotationalFit {
    int levels = 0;                ///< levels fitted (v = 0 .. levels - 1), 2 or more
    double Be = 0;                 ///< cm-1
    double alphaE = 0;             ///< cm-1
    std::optional<double> gammaE;  ///< cm-1; fitted from 3 levels on
};

struct RotationalConstants {
    std::vector<RotationalLevel> levels; ///< 0-based, index v
    std::optional<RotationalFit> fit;    ///< nothing when fewer than 2 levels from v = 0 are confined
};

/// Why a run has no rotational constants.
enum class RotationRefusal {
    Angle,          ///< the cosine series: x is an angle, not a distance
    NonPositiveX,   ///< the grid reaches x <= 0, where B(x) is infinite
};

/// MHz per cm-1: the speed of light in cm/s, 29979245800 (exact), times 1e-6.
inline constexpr double kMHzPerWavenumber = 29979.2458;

/**
 * B_v, D_v of levels 0..count-1 of a run (count cut to N) and the fitted Be, alpha_e,
 * gamma_e. A level is confined when it lies below the potential at both ends of the grid and
 * holds little probability near them (classifyLevels). The cost is count N^2 operations.
 * \param[in] r : a completed run (its mass, grid and eigenvectors)
 * \param[in] count : number of levels, from v = 0
 * \returns the constants, or why they do not apply to this run
 */
std::variant<RotationalConstants, RotationRefusal> rotationalConstants(const Result& r, int count);

} // namespace quorin
