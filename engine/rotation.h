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

/// A range of levels v = first..last (0-based, both included).
struct LevelRange {
    int first = 0;
    int last = 0;
    int count() const { return last - first + 1; }
};

/// B_v = Be - alpha_e (v + 1/2) + gamma_e (v + 1/2)^2, fitted by least squares to the B_v of a
/// range of levels: a straight line (Be, alpha_e) through two, with gamma_e from three on.
struct RotationalFit {
    int levels = 0;                ///< levels fitted, 2 or more (range.count())
    LevelRange range;              ///< the levels fitted
    bool chosen = false;           ///< the caller chose the range; else the default rule (defaultFitRange)
    double Be = 0;                 ///< cm-1
    double alphaE = 0;             ///< cm-1
    std::optional<double> gammaE;  ///< cm-1; fitted from 3 levels on
};

struct RotationalConstants {
    std::vector<RotationalLevel> levels; ///< 0-based, index v
    std::optional<RotationalFit> fit;    ///< nothing when the default range finds fewer than 2 confined levels from v = 0
};

/// The default range's tolerance, relative to the line's slope alpha_e: a straight line through
/// B_v, v = 0..k, describes them while each B_v lies within kBvLineTolerance alpha_e of the
/// least-squares line (the curvature moves no level by more than a hundredth of a step in v).
inline constexpr double kBvLineTolerance = 0.01;

/**
 * The default v range of the Be, alpha_e fit: the lowest levels that one straight line
 * B_v = Be - alpha_e (v + 1/2) describes. The range starts at v = 0..1 and takes the next level
 * while that level is confined and the least-squares line through B_0..B_k leaves no B_v
 * farther from it than kBvLineTolerance times the line's slope. Higher levels curve away from the line (the
 * (v + 1/2)^2 and higher terms of a real curve), and fitting them pulls Be and alpha_e from
 * their values at the minimum.
 * \param[in] levels : the rotational constants of levels 0..count-1 (fit not read)
 * \returns the range, or nothing when v = 0 and 1 are not both confined
 */
std::optional<LevelRange> defaultFitRange(const std::vector<RotationalLevel>& levels);

/**
 * Be, alpha_e (gamma_e from three levels on) by least squares of B_v over a range of levels.
 * \param[in] levels : the rotational constants of levels 0..count-1
 * \param[in] fitRange : the levels to fit (within 0..count-1, two or more); nothing for
 *                       defaultFitRange
 * \returns the fit, or nothing when the range is not two or more of the levels, the default
 *          finds none, or a constant is not finite
 */
std::optional<RotationalFit> fitRotational(const std::vector<RotationalLevel>& levels,
                                           std::optional<LevelRange> fitRange = std::nullopt);

/// Why a run has no rotational constants.
enum class RotationRefusal {
    Angle,          ///< the cosine series: x is an angle, not a distance
    NonPositiveX,   ///< the grid reaches x <= 0, where B(x) is infinite
    FitRange,       ///< a chosen fit range that is not two or more of the levels asked for
};

/// MHz per cm-1: the speed of light in cm/s, 29979245800 (exact), times 1e-6.
inline constexpr double kMHzPerWavenumber = 29979.2458;

/**
 * B_v, D_v of levels 0..count-1 of a run (count cut to the levels it holds) and the fitted Be,
 * alpha_e, gamma_e. A level is confined when it lies below the potential at both ends of the
 * grid and holds little probability near them (classifyLevels). The cost is count N^2
 * operations.
 * \param[in] r : a completed run (its mass, grid and eigenvectors)
 * \param[in] count : number of levels, from v = 0
 * \param[in] fitRange : the levels the fit takes (within 0..count-1, two or more; confined or
 *                       not, as chosen); nothing for defaultFitRange
 * \returns the constants, or why they do not apply to this run (FitRange for a chosen range
 *          outside the levels or of fewer than two)
 */
std::variant<RotationalConstants, RotationRefusal> rotationalConstants(const Result& r, int count,
                                                                       std::optional<LevelRange> fitRange = std::nullopt);

} // namespace quorin
