/*
 * Translates the engine's enumerations to and from their text names, and checks a problem before
 * it is solved. The reverse lookups compare against the forward functions, so each spelling is
 * kept in one place. The check returns at its first refusal, so its order decides which error a
 * problem with several faults reports, and it relies on the periodicity test to tell angles from
 * distances.
 */
#include "engine/problem.h"

#include <cmath>

#include "engine/rounding.h"

namespace quorin {

std::string_view errorName(RunError e)
{
    // There is no default case, so a compiler that checks switch coverage can point out a new
    // enumerator without a name.
    switch (e) {
    case RunError::OddCount:
        return "odd-count";
    case RunError::TooFew:
        return "too-few-points";
    case RunError::TooMany:
        return "too-many-points";
    case RunError::Fraction:
        return "fractional-points";
    case RunError::Range:
        return "range";
    case RunError::Mass:
        return "mass";
    case RunError::RotationNumber:
        return "rotation-number";
    case RunError::RotationOfAngle:
        return "rotation-of-angle";
    case RunError::RotationNeedsPositiveX:
        return "rotation-needs-positive-x";
    case RunError::BadFormula:
        return "bad-formula";
    case RunError::BadList:
        return "bad-point-list";
    case RunError::PotentialNotFinite:
        return "potential-not-finite";
    case RunError::MatrixNotFinite:
        return "matrix-not-finite";
    case RunError::NoConvergence:
        return "no-convergence";
    case RunError::LevelsNotFinite:
        return "levels-not-finite";
    case RunError::Cancelled:
        return "cancelled";
    case RunError::NotEnoughMemory:
        return "not-enough-memory";
    }
    return "unknown";
}

std::string_view solverName(SolverChoice s)
{
    switch (s) {
    case SolverChoice::Dense:
        return "dense";
    case SolverChoice::Iterative:
        return "iterative";
    case SolverChoice::Auto:
        break;
    }
    return "auto";
}

std::optional<SolverChoice> solverFromName(std::string_view name)
{
    // A new choice must be added to this list as well, or its name will not be recognised. The
    // match is exact and case-sensitive.
    for (const SolverChoice s : {SolverChoice::Auto, SolverChoice::Dense, SolverChoice::Iterative})
        if (name == solverName(s))
            return s;
    return std::nullopt;
}

std::string_view interpolationName(Interpolation i)
{
    return i == Interpolation::Rational ? "rational" : "cubic";
}

std::optional<Interpolation> interpolationFromName(std::string_view name)
{
    for (const Interpolation i : {Interpolation::CubicSpline, Interpolation::Rational})
        if (name == interpolationName(i))
            return i;
    return std::nullopt;
}

bool isPeriodic(const Potential& potential)
{
    if (std::holds_alternative<CosSeries>(potential))
        return true;
    const auto* formula = std::get_if<Formula>(&potential);
    // A period that is zero, negative, NaN or infinite counts as none.
    return formula && formula->period > 0 && std::isfinite(formula->period);
}

double declaredPeriod(const Potential& potential)
{
    const auto* formula = std::get_if<Formula>(&potential);
    // Going through isPeriodic() turns an unusable period into 0 instead of passing it on.
    return isPeriodic(potential) && formula ? formula->period : 0;
}

std::optional<RunError> validate(const Problem& p, double maxPoints)
{
    const double n = p.grid.points;
    // Even test on the rounded count; the remainder keeps the dividend's sign, so -3 passes
    // here and is refused as too few.
    if (std::fmod(roundHalfEven(n), 2.0) == 1.0)
        return RunError::OddCount;
    if (n < 10)
        return RunError::TooFew;
    // The separate infinity test matters when maxPoints is itself infinite.
    if (n > maxPoints || std::isinf(n))
        return RunError::TooMany;
    // 20.4 rounds to the even 20, passes the parity test and is refused here. So is NaN, which is
    // unequal to everything.
    if (n != roundHalfEven(n))
        return RunError::Fraction;
    const double span = p.grid.xmax - p.grid.xmin;
    // Testing the difference covers both ends at once, and also two finite ends so far apart that
    // it overflows. A negative span passes.
    if (!std::isfinite(span) || span == 0)
        return RunError::Range;
    if (!(p.mass > 0) || !std::isfinite(p.mass))
        return RunError::Mass;
    if (p.J < 0)
        return RunError::RotationNumber;
    // Tested before the sign of x, so a torsion whose grid starts at 0 is told that its x is an
    // angle.
    if (p.J > 0 && isPeriodic(p.potential))
        return RunError::RotationOfAngle;
    // The centrifugal term 1/x^2 needs a distance above 0 at every grid point; the points lie
    // between the two ends.
    if (p.J > 0 && !(p.grid.xmin > 0 && p.grid.xmax > 0))
        return RunError::RotationNeedsPositiveX;
    if (const auto* formula = std::get_if<Formula>(&p.potential); formula && !formulaCompiles(*formula))
        return RunError::BadFormula;
    return std::nullopt;
}

} // namespace quorin
