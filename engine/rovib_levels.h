#pragma once
// The rovibrational levels E(v, J) of a diatomic molecule on one grid: for each J = 0..Jmax the
// radial problem V(x) + J(J+1) hbar^2 / (2 mu x^2) is solved afresh on the same grid with the
// same solver choice as a single run of that J, so that E(v, J) is the very number a run with
// that J gives, bit for bit, and the J-dependent wavefunctions are at hand for the transition
// moments of a line list.
//
// Levels kept. At each J, the levels v = 0, 1, ... that are bound on the grid: below the
// effective potential (with its centrifugal term) at both ends of the grid, and no higher than
// vmax when one is given. A J with no bound level keeps none (a J above it may still hold some
// on a long grid, so every J is solved).
//
// Quasibound levels (above the dissociation limit, held by the centrifugal barrier) are not
// told apart yet: every kept level is marked Bound. The kind is carried per level so that the
// files and tables can mark them once the continuum is treated.
#include <cstddef>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "engine/observer.h"
#include "engine/problem.h"
#include "engine/rotation.h"

namespace quorin {

/// Largest J taken: far beyond any diatomic's last bound rotational level.
inline constexpr int kMaxRotationalJ = 2000;

enum class RovibLevelKind {
    Bound,      ///< below the effective potential at both grid ends
    Quasibound, ///< above the dissociation limit, behind the centrifugal barrier (not yet marked)
};

/// The levels of one J.
struct RovibJ {
    std::vector<double> energy;        ///< E(v, J), cm-1, v = 0..count-1, on the potential's scale
    std::vector<RovibLevelKind> kind;  ///< one per level
    std::vector<double> vectors;       ///< column-major N x count: level v at [v N + i], unit length
    int count() const { return static_cast<int>(energy.size()); }
};

/// Every E(v, J) of a curve, with the wavefunctions.
struct RovibLevels {
    Problem problem;              ///< the problem as given (its J ignored)
    int points = 0;               ///< N
    std::vector<double> x;        ///< the grid, angstrom
    double minimum = 0;           ///< energy of the curve's minimum on the levels' scale (curveMinimum)
    int Jmax = 0;
    std::optional<int> vmax;
    std::vector<RovibJ> J;        ///< index J = 0..Jmax
    /// B_v and D_v of the J = 0 levels kept (rotationalConstants), index v.
    std::vector<RotationalLevel> rotational;

    /// E(v, J) or nothing when the level was not kept.
    std::optional<double> energy(int v, int j) const;
};

struct RovibError {
    enum class Kind {
        Jmax,           ///< value: Jmax below 0 or above kMaxRotationalJ
        Vmax,           ///< value: vmax below 0
        Angle,          ///< the cosine series: x is an angle
        NonPositiveX,   ///< the grid reaches x <= 0
        Run,            ///< the run of J = value failed with `run`
    };
    Kind kind = Kind::Jmax;
    int value = 0;
    RunError run = RunError::Cancelled;
};

using RovibOutcome = std::variant<RovibLevels, RovibError>;

/**
 * E(v, J) for J = 0..Jmax, v = 0..vmax (bound levels; every bound level when vmax is nothing),
 * each J solved by solve() on the problem with that J. The runs of different J share out among
 * up to four threads; each gives the bits of a lone run.
 * \param[in] keepVectors : false drops the wavefunctions (levels alone)
 * \param[in] observer : optional; pumped from the calling thread with progress (J done of the
 *            total) about every 50 ms, and polled for a stop (Run with RunError::Cancelled)
 */
RovibOutcome rovibLevels(const Problem& p, int Jmax, std::optional<int> vmax, RunObserver* observer = nullptr,
                         bool keepVectors = true);

} // namespace quorin
