#pragma once
// A problem as the engine takes it: a grid, a reduced mass and a potential, all typed, in
// angstrom, cm-1 and amu.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quorin {

/// Evenly spaced grid: x(i) = xmin + (i - 1) (xmax - xmin) / (N - 1), i = 1..N. N is a real so
/// that a count such as 20.4 can be refused rather than silently rounded; a valid problem has
/// a whole, even N of at least 10. xmax below xmin is allowed (the grid then runs downwards).
struct Grid {
    double xmin = 0.9; ///< angstrom
    double xmax = 1.8; ///< angstrom
    double points = 20; ///< N
};

/// Morse oscillator V = De (1 - exp(-beta (x - Re)))^2.
struct Morse {
    double re = 1.207;    ///< angstrom
    double beta = 2.3931; ///< 1/angstrom
    double de = 51707;    ///< cm-1
};

/// Even polynomial C2 x^2 + C4 x^4 + ... + C12 x^12, shifted so that its lowest grid value is 0.
struct DoubleWell {
    std::array<double, 6> c{}; ///< {C2, C4, C6, C8, C10, C12}, cm-1 A^-2k
};

/// Cosine series in x taken as an angle (radians):
/// V = V0 + (V1/2)(1 - cos x) + (V2/2)(1 - cos 2x) + ... + (V12/2)(1 - cos 12x).
struct CosSeries {
    std::array<double, 7> v{}; ///< {V1, V2, V3, V4, V6, V12, V0}, cm-1
};

/// Square well: 0 for x1 < x < x2, 1e7 cm-1 elsewhere.
struct SquareWell {
    double x1 = 0; ///< angstrom
    double x2 = 0; ///< angstrom
};

/// How a point list is put onto a grid between its points.
enum class Interpolation {
    CubicSpline, ///< natural cubic spline (second derivative 0 at both ends): the window's, the default
    Rational,    ///< Floater-Hormann barycentric rational interpolation of order 5 (error O(h^6))
};

/// "cubic" or "rational".
std::string_view interpolationName(Interpolation i);
/// The interpolation of a name as interpolationName() gives it; nothing for any other text.
std::optional<Interpolation> interpolationFromName(std::string_view name);

/// A tabulated potential: points (x, V), x strictly increasing, at least two. Put on the grid
/// by a natural cubic spline (or the interpolation chosen), or taken as it stands when it
/// already is the grid.
struct PointCurve {
    std::vector<double> x; ///< angstrom, 0-based
    std::vector<double> V; ///< cm-1, 0-based, same length as x
    /// Always resampled onto xmin..xmax, even when the points already are an even grid of N
    /// points (which is otherwise taken as it stands, whatever the range says).
    bool resample = false;
    Interpolation interpolation = Interpolation::CubicSpline;
};

/// A potential typed as a formula: V in cm-1 as an expression in x (angstrom; radians for a
/// torsion) and named parameters, for example De*(1-exp(-a*(x-re)))^2 with De, a and re.
/// What an expression may use is listed in formula.h.
struct Formula {
    std::string expr;
    /// Parameter names as written and their values, in order; a repeated name takes its
    /// last value.
    std::vector<std::pair<std::string, double>> params;
    /// The period of V in x, radians, for a potential of an angle (a torsion): the grid is then
    /// one period, as for the cosine series, and no level is judged by the ends of the grid.
    /// 0 for a potential of a distance.
    double period = 0;
};

/// Number of levels the level table lists for a run of n points: the lowest third.
inline int listedLevels(int n) { return n / 3; }

/// True when the formula can be evaluated (checkFormula() in formula.h finds no refusal); it
/// lives with the parser in formula.cpp, so that validate() needs no parser of its own.
bool formulaCompiles(const Formula& formula);

using Potential = std::variant<Morse, DoubleWell, CosSeries, SquareWell, PointCurve, Formula>;

/// True for a potential of an angle whose grid is one period: the cosine series, and a formula
/// given a period. Its grid has no ends (the first point follows the last one), and x is not a
/// distance (no rotation J, no range widened).
bool isPeriodic(const Potential& potential);
/// The period a formula declares, radians; 0 for a formula without one and every other source
/// (the cosine series' period is 2 pi).
double declaredPeriod(const Potential& potential);

/// The eigensolver of a run. Dense: the whole N x N Hamiltonian, every level and vector
/// (Householder and QL). Iterative: the lowest levels alone, with H applied through FFTs and
/// never stored (iterative_solver.h). Auto: dense for every grid of up to kTenDigitPiMaxPoints
/// points (the window's, digit for digit), beyond it iterative when the levels wanted are at
/// most an eighth of N, else dense.
enum class SolverChoice { Auto, Dense, Iterative };

/// How many levels a run is for. A dense run computes all N anyway; an iterative one only
/// these.
struct LevelRequest {
    enum class Kind {
        Listed, ///< the default: the window's lowest N / 3 up to 710 points, the bound levels beyond
        Bound,  ///< the levels below the lower grid-end potential (cosine series: below its maximum), at least one
        All,    ///< all N
        Count,  ///< the lowest `count`
    };
    Kind kind = Kind::Listed;
    int count = 0; ///< for Kind::Count, 1 or more
};

/// One problem: grid, reduced mass and potential. The defaults are the program's start-up
/// problem (Morse 1.207 A / 2.3931 1/A / 51707 cm-1, 0.9 to 1.8 A, 20 points, 1.00787 amu).
struct Problem {
    Grid grid;
    double mass = 1.00787; ///< reduced mass, amu
    Potential potential = Morse{};
    /// Rotational quantum number of a diatomic molecule, x being the internuclear distance:
    /// J > 0 adds the centrifugal term J(J+1) hbar^2 / (2 mass x^2) to the potential.
    int J = 0;
    SolverChoice solver = SolverChoice::Auto;
    LevelRequest levels{};
};

/// "auto", "dense" or "iterative".
std::string_view solverName(SolverChoice s);
/// The choice of a name as solverName() gives it; nothing for any other text.
std::optional<SolverChoice> solverFromName(std::string_view name);

/// Why a problem could not be solved. OddCount .. BadFormula are refusals of the input,
/// checked in this order before anything is computed (except a formula's values on the grid);
/// the rest are failures of the computation.
enum class RunError {
    OddCount,           ///< N rounds to an odd number
    TooFew,             ///< N below 10
    TooMany,            ///< N above the limit, or not finite
    Fraction,           ///< N not a whole number
    Range,              ///< xmin and xmax not two different finite numbers (their difference not finite)
    Mass,               ///< mass not a finite number above 0
    RotationNumber,     ///< J below 0
    RotationOfAngle,    ///< J above 0 for the cosine series, whose x is an angle
    RotationNeedsPositiveX, ///< J above 0 and the grid reaches x <= 0
    BadFormula,         ///< a formula that cannot be evaluated, or not finite on the grid (formulaError() says why)
    BadList,            ///< point list with fewer than two points, unequal lengths or x not increasing
    PotentialNotFinite, ///< V (or x) not finite at some grid point
    MatrixNotFinite,    ///< the Hamiltonian has an element that is not finite
    NoConvergence,      ///< the QL iterations needed more than 30 sweeps for a level
    LevelsNotFinite,    ///< a level came out not finite
    Cancelled,          ///< the observer asked the run to stop
    NotEnoughMemory,    ///< the chosen solver needs more memory than is available (runPlan() says how much)
};

/// True for the refusals of the input (OddCount .. BadFormula), false for failed computations.
constexpr bool isInputError(RunError e) { return e <= RunError::BadFormula; }

/// Short stable name of an error, for logs and machine-readable output ("odd-count", ...).
std::string_view errorName(RunError e);

/// Largest point count the engine takes by default: a guard on the range of the grid's
/// indices, not a limit of the method. What limits a grid in practice is memory, checked
/// before each run against the solver's need (runPlan() in solve.h): the dense matrix takes
/// 8 N^2 bytes, the iterative solver a few N K.
inline constexpr double kEngineMaxPoints = 100000000;

/**
 * Checks the grid and the mass in the program's order: odd count (on N rounded half to
 * even), fewer than 10, more than maxPoints, not whole, range, mass; then the rotation: J
 * below 0, J above 0 for the cosine series, J above 0 with xmin or xmax at or below 0; last a formula's text and names (its values on
 * the grid are checked by solve()). The other potentials are checked by solve() itself.
 * \param[in] maxPoints : largest N accepted
 * \returns the first refusal, or nothing when the problem may be solved
 */
std::optional<RunError> validate(const Problem& p, double maxPoints = kEngineMaxPoints);

} // namespace quorin
