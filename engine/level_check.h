#pragma once
// How far to trust each level of a run.
//
// classifyLevels is a free hint from the run itself: a level at or above the potential at an
// end of the grid is not bound on this grid (its wavefunction is the box's, not the
// molecule's), and a level whose wavefunction is still large at an end may feel the end of the
// grid. checkLevels decides convergence by solving again: at twice the points on the same
// range, and on a range widened by up to a quarter at each end with the same spacing (never
// beyond x = 0 for a distance, nor where V is not finite or far above the levels), or for a
// point list at twice the points with its other interpolation, which tells a level the data
// cannot fix; and it compares with the closed-form levels where the potential has them (Morse;
// a double well with only C2).
//
// Runs are compared on one zero of energy. The double well is shifted so that its lowest grid
// value is 0, and that value moves with the grid; levels of two grids are compared after each
// is put back on the potential's own zero (potentialShift), so a moving grid minimum never reads
// as a level that has not converged.
#include <optional>
#include <string>
#include <vector>

#include "engine/observer.h"
#include "engine/solve.h"

namespace quorin {

/// Hint for one level from the run alone.
enum class LevelClass {
    Confined,    ///< below the potential at both ends, and the ends move it by far less than kCheckTolerance
    TouchesEdge, ///< near enough to an end that the end may move it (see LevelHint::feelsEnd)
    NotBound,    ///< at or above the potential at an end of the grid
};

/// Which end of the grid (in grid order: the first point or the last).
enum class GridEnd { None, First, Last, Both };

inline constexpr double kEdgeFraction = 0.05;    ///< outer part of the grid at each end
inline constexpr double kCheckTolerance = 0.05;  ///< cm-1: half the last digit the level table shows

/// End estimates (LevelHint::endShift, cm-1) below this call a level confined. Tuned against the
/// wider-range check over some 700 levels of Morse, H2 and double-well grids of 40 to 300 points:
/// every level that the check moved by kCheckTolerance or more had an estimate of 2.8e-3 or more
/// (the estimate ran from 18 times below the move to far above it).
inline constexpr double kConfinedEndShift = 2.5e-3;
/// End estimates at or above this say the level feels the end: every level tuned on moved by
/// kCheckTolerance or more. Between the two only the check can tell.
inline constexpr double kFeelsEndShift = 50;
/// A tail that falls by more than e^kUnresolvedTail from one grid point to the next is not
/// sampled well enough for the estimate: its end point says too little, and only the check can
/// tell (the estimate is raised to kConfinedEndShift at least).
inline constexpr double kUnresolvedTail = 4;

struct LevelHint {
    LevelClass kind = LevelClass::Confined;
    GridEnd end = GridEnd::None;   ///< for NotBound: the end(s) whose potential the level reaches;
                                   ///< for TouchesEdge: the end(s) whose estimate reaches kConfinedEndShift
    double edgeProbability = 0;    ///< larger of the two ends' probabilities in the outer kEdgeFraction
    /// Estimated move of the level by the nearer end, cm-1 (the larger of the two ends'): with the
    /// wavefunction psi(b) at the end point b, where V(b) - E = hbar^2 kappa^2 / (2 m), a wall at b
    /// moves a level by about (hbar^2 / m) kappa psi(b)^2 = 2 (V(b) - E) psi(b)^2 / kappa, or by
    /// (hbar^2 / 2m) psi'(b)^2 / (2 kappa) where the far end walls the tail in; the larger of the two.
    /// 0 for a level that is not bound and for the cosine series.
    double endShift = 0;
    bool feelsEnd = false;         ///< TouchesEdge with endShift >= kFeelsEndShift: the end surely moves it
};

struct LevelHints {
    std::vector<LevelHint> levels; ///< 0-based, one per level asked for
    bool minimumAtEdge = false;    ///< the lowest grid value of V is at the first or last point
    /// With minimumAtEdge, a point list whose grid already reaches the end of its data there:
    /// a wider range would only extrapolate the spline.
    bool minimumAtDataEnd = false;
    bool periodic = false;         ///< cosine series or periodic formula: no level is judged unbound
    double vFirst = 0, vLast = 0;  ///< V at the first and last grid point, cm-1
    double xFirst = 0, xLast = 0;  ///< the grid's first and last point, angstrom
};

/// Number of grid points counted as the outer kEdgeFraction at each end: 5 % of N, at least 1.
int edgePointCount(int n);

/**
 * Classifies levels 0..count-1 of a run (count cut to N).
 * A level is NotBound when E >= V(first) or E >= V(last) (never for a periodic potential, whose
 * grid is one period); else TouchesEdge (never for a periodic one either) when its endShift
 * at either end reaches kConfinedEndShift; else Confined.
 */
LevelHints classifyLevels(const Result& r, int count);

/**
 * What the source subtracted from its potential on the grid of p, cm-1: the double well's
 * lowest grid value (its formula before the shift, on the grid rule, bit for bit as the grid
 * holds it); 0 for every other source. E(v) + potentialShift(p) is the level above the
 * potential's own V = 0, the same zero for every grid.
 */
double potentialShift(const Problem& p);

/// The closed-form levels of the problem's potential, cm-1, in the program's own constants, on
/// the run's zero of energy (less potentialShift): Morse E(v) = we (v+1/2) - wexe (v+1/2)^2 (up to
/// the last bound v), we = beta sqrt(2 De / m) and wexe = we^2 / (4 De) in atomic units; a double
/// well with only C2 > 0, the harmonic oscillator (v+1/2) sqrt(2 C2 / m). Nothing for a level or
/// a potential without a closed form, and nothing for a rotating molecule (J above 0), whose
/// levels have none.
std::vector<std::optional<double>> exactLevels(const Result& r, int count);

enum class Verdict {
    Converged,    ///< every check that applies changed the level by less than kCheckTolerance
    NotConverged, ///< a check changed it by kCheckTolerance or more
    Edge,         ///< the wider-range check does not apply and the level touches the edge
    Unbound,      ///< not bound on this grid
    NotChecked,   ///< a re-solve that applies failed (LevelCheck::failure says which and why)
    DataLimited,  ///< a point list: the other interpolation moved it by kCheckTolerance or more
};

/// Why the wider range stops short of a quarter of the span at one end.
enum class WideStop {
    None,      ///< it reaches the whole quarter
    PositiveX, ///< a distance (or a rotating molecule): it stops at its last point above x = 0
    NotFinite, ///< V is not a finite number beyond
    FarAbove,  ///< V beyond exceeds every level checked by far (kFarAboveKinetic)
};

/// Where a wider range stops: at its smaller x end and at its larger one.
struct WideRange {
    WideStop low = WideStop::None;
    WideStop high = WideStop::None;
};

/// V beyond a wall that exceeds the highest level checked by more than this many times the
/// largest kinetic energy the grid holds, (hbar pi / dx)^2 / (2 m), and by more than
/// kFarAboveRun times what the run's own grid reaches above it: the wavefunction falls by a
/// factor of some 1e3 from one point to the next there, so a wider range would add nothing
/// but values that cost the solver its digits (eps |V|).
inline constexpr double kFarAboveKinetic = 1e3;
inline constexpr double kFarAboveRun = 10;

/// Which re-solve of the check a failure belongs to.
enum class CheckStage { Points, Range, Interpolation };

/// One level of the check. Every energy is on the run's zero (the one the level table shows): a
/// re-solve's level is moved by the difference of the two grids' potentialShift, so that the
/// changes compare the same energy above the potential's own zero.
struct LevelCheckRow {
    double energy = 0;                  ///< E(v) of the run, cm-1
    std::optional<double> energy2N;     ///< E(v) at twice the points, cm-1
    std::optional<double> energyWide;   ///< E(v) on the wider range, cm-1
    std::optional<double> exact;        ///< closed-form E(v), cm-1; nothing with J above 0
    Verdict verdict = Verdict::Converged;
    /// A point list: E(v) at twice the points with the other interpolation, cm-1.
    std::optional<double> energyOther;
    bool gridChanged = false;           ///< the 2N check moved the level by the tolerance or more
    bool rangeChanged = false;          ///< the wider-range check did
    bool dataChanged = false;           ///< the other interpolation moved the 2N level by the tolerance or more
    std::optional<double> dGrid() const { return energy2N ? std::optional(*energy2N - energy) : std::nullopt; }
    std::optional<double> dRange() const { return energyWide ? std::optional(*energyWide - energy) : std::nullopt; }
    std::optional<double> error() const { return exact ? std::optional(energy - *exact) : std::nullopt; }
    /// The other interpolation's level less the 2N level (both on the same grid of 2N points).
    std::optional<double> dData() const
    {
        return energyOther && energy2N ? std::optional(*energyOther - *energy2N) : std::nullopt;
    }
};

/// A re-solve of the check that failed: the stage and the engine's reason.
struct CheckFailure {
    CheckStage stage = CheckStage::Points;
    RunError error = RunError::NoConvergence;
};

struct LevelCheck {
    std::vector<LevelCheckRow> rows; ///< 0-based, one per listed level
    LevelHints hints;
    bool wideApplies = false;        ///< false for point lists and periodic potentials
    Problem doubled;                 ///< the problem of the 2N check
    std::optional<Problem> widened;  ///< the problem of the wider-range check
    /// A point list: the problem of the interpolation check, doubled with the other interpolation.
    std::optional<Problem> other;
    /// The wider range of a distance (a rotating molecule, a Morse curve, a formula on x > 0)
    /// stops at the smallest positive point of its grid instead of reaching x <= 0.
    bool clipped = false;
    WideRange wideStops;              ///< where the wider range stops short, and why
    bool periodic = false;            ///< one period: the wider range does not apply
    /// The first re-solve that failed (other than by a stop request): the levels it would have
    /// judged are NotChecked, unless another check already found them not converged.
    std::optional<CheckFailure> failure;
    /// The run's Result::shift() (potentialShift of its problem, the same bits): E(v) + zero is
    /// the level above the potential's own V = 0, cm-1.
    double zero = 0;
};

/// The problem on a range widened by a quarter of its span at each end with the same spacing
/// (N grows by 2 round(0.25 (N - 1)), so N stays even); nothing for point lists and periodic
/// potentials, where the wider range has no meaning (a spline would extrapolate; one period).
/// The wider range never leaves the region where the potential is defined: each end stops
/// short at its last point
///  - above x = 0 for a distance: a rotating molecule (J above 0), a Morse curve or a formula
///    whose grid lies at x > 0;
///  - before V is not a finite number;
///  - given the highest level checked (on p's zero), before V exceeds it by far (kFarAboveKinetic,
///    kFarAboveRun; runHighest is the largest V of the run's own grid).
/// A step more at the other end (or one less at the stopped one) keeps N even; range, when
/// given, says where and why the ends stopped.
std::optional<Problem> widenedProblem(const Problem& p, std::optional<double> highestLevel = std::nullopt,
                                      double runHighest = 0, WideRange* range = nullptr);
/// The problem of the interpolation check of a point list: doubledProblem(p) with the other
/// interpolation; nothing for every other source.
std::optional<Problem> otherInterpolationProblem(const Problem& p);
/// The problem at twice the points: on the same range, or for a periodic potential on the same
/// period N dx (the grid repeats after it), so a grid of one period stays one period.
Problem doubledProblem(const Problem& p);

/**
 * The level check of a completed run for levels 0..count-1: the two re-solves (2N, and the
 * wider range or for a point list the other interpolation at 2N; the observer sees both;
 * progress runs 0..0.5 for the first and 0.5..1 for the second), the closed-form levels and a
 * verdict per level. A re-solve that fails (not converged, not enough memory, ...) makes the
 * levels it would have judged NotChecked, with LevelCheck::failure saying why. The re-solves take the solver auto chooses for their grids
 * (beyond 710 points mostly the iterative one) and only the levels up to the last one that is
 * bound on the run's grid: a level that is not is Unbound whatever they give, and its row has
 * no energy2N or energyWide.
 * \returns the check, or RunError::Cancelled when the observer stopped it
 */
std::variant<LevelCheck, RunError> checkLevels(const Result& r, int count, RunObserver* observer = nullptr);

/**
 * The check that follows a completed run of the window: its listed levels (Result::listed(),
 * the lowest N / 3 for the window's grids).
 * It reads nothing but r and keeps no state, so it may run on a worker thread while r stays
 * alive; the observer is called from that thread, and its stopRequested() ends the check with
 * RunError::Cancelled (a new Start, a change of source or an edit).
 */
std::variant<LevelCheck, RunError> checkListedLevels(const Result& r, RunObserver* observer = nullptr);

/// What the window shows of one level once the check is done: the verdict and what decided it.
struct LevelVerdict {
    Verdict verdict = Verdict::Converged;
    bool byPoints = false;      ///< NotConverged: the 2N check moved it by kCheckTolerance or more
    bool byRange = false;       ///< NotConverged: the wider range did
    double change = 0;          ///< the largest change of the checks, cm-1 (signed; 0 when none applied)
    GridEnd end = GridEnd::None; ///< Unbound and Edge: the end(s) the hint names
    bool byData = false;        ///< DataLimited: the other interpolation moved it (change is that move)
};

/// The verdicts of a check, per listed level, with the run's hints for the ends' positions.
struct LevelVerdicts {
    std::vector<LevelVerdict> levels; ///< 0-based, one per listed level
    LevelHints hints;
    bool clipped = false;             ///< the wider range was clipped at x > 0 (LevelCheck::clipped)
    std::optional<CheckFailure> failure; ///< LevelCheck::failure, the reason of NotChecked
    std::string failureText;          ///< the words of that reason (filled by the text layer)
};

/// Turns a check into the verdicts that the status bar and the grey rows show.
LevelVerdicts levelVerdicts(const LevelCheck& check);

} // namespace quorin
