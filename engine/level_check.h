#pragma once
// How far to trust each level of a run.
//
// classifyLevels is a free hint from the run itself: a level at or above the potential at an
// end of the grid is not bound on this grid (its wavefunction is the box's, not the
// molecule's), and a level with much probability near an end may feel the end of the grid.
// checkLevels decides convergence by solving again: at twice the points on the same range,
// and on a range widened by a quarter at each end with the same spacing; and it compares with
// the closed-form levels where the potential has them (Morse; a double well with only C2).
#include <optional>
#include <vector>

#include "engine/observer.h"
#include "engine/solve.h"

namespace quorin {

/// Hint for one level from the run alone.
enum class LevelClass {
    Confined,    ///< below the potential at both ends, little probability near them
    TouchesEdge, ///< more than kEdgeProbability of its probability in the outer kEdgeFraction of the grid
    NotBound,    ///< at or above the potential at an end of the grid
};

/// Which end of the grid (in grid order: the first point or the last).
enum class GridEnd { None, First, Last, Both };

inline constexpr double kEdgeFraction = 0.05;    ///< outer part of the grid at each end
inline constexpr double kEdgeProbability = 1e-3; ///< probability there that makes a level "touch the edge"
inline constexpr double kCheckTolerance = 0.05;  ///< cm-1: half the last digit the level table shows

struct LevelHint {
    LevelClass kind = LevelClass::Confined;
    GridEnd end = GridEnd::None;   ///< for NotBound: the end(s) whose potential the level reaches;
                                   ///< for TouchesEdge: the end(s) holding the probability
    double edgeProbability = 0;    ///< larger of the two ends' probabilities
};

struct LevelHints {
    std::vector<LevelHint> levels; ///< 0-based, one per level asked for
    bool minimumAtEdge = false;    ///< the lowest grid value of V is at the first or last point
    bool periodic = false;         ///< cosine series: no level is judged unbound
    double vFirst = 0, vLast = 0;  ///< V at the first and last grid point, cm-1
    double xFirst = 0, xLast = 0;  ///< the grid's first and last point, angstrom
};

/// Number of grid points counted as the outer kEdgeFraction at each end: 5 % of N, at least 1.
int edgePointCount(int n);

/**
 * Classifies levels 0..count-1 of a run (count cut to N).
 * A level is NotBound when E >= V(first) or E >= V(last) (never for the cosine series, whose
 * grid is one period); else TouchesEdge (never for the cosine series either) when the sum of psi^2 over the edgePointCount(N)
 * points at either end exceeds kEdgeProbability; else Confined.
 */
LevelHints classifyLevels(const Result& r, int count);

/// The closed-form levels of the problem's potential, cm-1, in the program's own constants:
/// Morse E(v) = we (v+1/2) - wexe (v+1/2)^2 (up to the last bound v), we = beta sqrt(2 De / m)
/// and wexe = we^2 / (4 De) in atomic units; a double well with only C2 > 0, the harmonic
/// oscillator (v+1/2) sqrt(2 C2 / m) less the shift the double well applies (its lowest grid
/// value). Nothing for a level or a potential without a closed form.
std::vector<std::optional<double>> exactLevels(const Result& r, int count);

enum class Verdict {
    Converged,    ///< every check that applies changed the level by less than kCheckTolerance
    NotConverged, ///< a check changed it by kCheckTolerance or more
    Edge,         ///< the wider-range check does not apply and the level touches the edge
    Unbound,      ///< not bound on this grid
};

struct LevelCheckRow {
    double energy = 0;                  ///< E(v) of the run, cm-1
    std::optional<double> energy2N;     ///< E(v) at twice the points, cm-1
    std::optional<double> energyWide;   ///< E(v) on the wider range, cm-1
    std::optional<double> exact;        ///< closed-form E(v), cm-1
    Verdict verdict = Verdict::Converged;
    bool gridChanged = false;           ///< the 2N check moved the level by the tolerance or more
    bool rangeChanged = false;          ///< the wider-range check did
    std::optional<double> dGrid() const { return energy2N ? std::optional(*energy2N - energy) : std::nullopt; }
    std::optional<double> dRange() const { return energyWide ? std::optional(*energyWide - energy) : std::nullopt; }
    std::optional<double> error() const { return exact ? std::optional(energy - *exact) : std::nullopt; }
};

struct LevelCheck {
    std::vector<LevelCheckRow> rows; ///< 0-based, one per listed level
    LevelHints hints;
    bool wideApplies = false;        ///< false for point lists and the cosine series
    Problem doubled;                 ///< the problem of the 2N check
    std::optional<Problem> widened;  ///< the problem of the wider-range check
};

/// The problem on a range widened by a quarter of its span at each end with the same spacing
/// (N grows by 2 round(0.25 (N - 1)), so N stays even); nothing for point lists and the cosine
/// series, where the wider range has no meaning (a spline would extrapolate; one period).
std::optional<Problem> widenedProblem(const Problem& p);
/// The problem at twice the points on the same range.
Problem doubledProblem(const Problem& p);

/**
 * The level check of a completed run for levels 0..count-1: the two re-solves (the observer
 * sees both; progress runs 0..0.5 for the first and 0.5..1 for the second), the closed-form
 * levels and a verdict per level.
 * \returns the check, or the reason a re-solve failed (Cancelled when the observer stopped it)
 */
std::variant<LevelCheck, RunError> checkLevels(const Result& r, int count, RunObserver* observer = nullptr);

} // namespace quorin
