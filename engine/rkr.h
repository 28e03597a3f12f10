#pragma once
// Rydberg-Klein-Rees potential curves: the turning points of a diatomic molecule's curve from
// its vibrational energies G(v) and rotational constants B(v).
//
// With u = v + 1/2, G(u) measured from the bottom of the well and K = hbar^2 / (2 mu) in
// cm-1 A^2 (the program's own constants, so that B(x) = K / x^2 is centrifugal.h's B), the
// Klein integrals at the energy G(U) are
//   f(U) = sqrt(K) Int_0^U du / sqrt(G(U) - G(u))        = (r+ - r-) / 2      (A)
//   g(U) = 1/sqrt(K) Int_0^U B(u) du / sqrt(G(U) - G(u)) = (1/r- - 1/r+) / 2  (1/A)
// and r+- = sqrt(f/g + f^2) +- f. The substitution u = U (1 - t^2) together with the exact
// quotient Q(u) = (G(U) - G(u)) / (U - u), a polynomial in u, turns both integrands into
// 2 sqrt(U) / sqrt(Q(u)) (times B(u)): smooth on 0 <= t <= 1, so Gauss-Legendre quadrature
// takes them to full precision with the singularity at u = U removed exactly.
//
// Beyond the turning points of the highest v the curve goes on as an exponential inner wall
// V = V1 + (S1/b)(exp(-b (r - r1)) - 1), matched in value and slope at the innermost turning
// point r1 with b from the slopes at the two innermost ones, and as an inverse-power outer limb
// V = D - C6 / r^6 matched in value and slope at the outermost one.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/problem.h"
#include "engine/solve.h"

namespace quorin {

/// The constants of one electronic state as RKR takes them. G and B are polynomials in
/// u = v + 1/2: G(u) = sum_k G[k] u^k (k >= 1; G[0] is not used: the well's bottom is G = 0)
/// and B(u) = sum_k B[k] u^k. As Dunham coefficients, G[k] = Y_k0 and B[k] = Y_k1; as term
/// constants G = {0, we, -wexe, weye, weze} and B = {Be, -alphae, gammae}.
struct RkrConstants {
    double mass = 0;        ///< reduced mass, amu
    double Te = 0;          ///< energy of the well's bottom, cm-1 (added to every V)
    std::vector<double> G;  ///< cm-1, 0-based by power of u
    std::vector<double> B;  ///< cm-1, 0-based by power of u
    std::optional<double> vmax; ///< highest v of the turning points; nothing: see rkr()
};

/// G(v) in cm-1 above the bottom of the well (without Te).
double rkrG(const RkrConstants& c, double v);
/// dG/dv in cm-1.
double rkrGPrime(const RkrConstants& c, double v);
/// B(v) in cm-1.
double rkrB(const RkrConstants& c, double v);

/// One pair of turning points.
struct RkrTurningPoint {
    double v = 0;      ///< vibrational quantum number (a real; -1/2 is the bottom)
    double energy = 0; ///< Te + G(v), cm-1
    double inner = 0;  ///< r-, angstrom
    double outer = 0;  ///< r+, angstrom
};

/// An RKR curve: its turning points, the extrapolated walls and the whole curve as a point list.
struct RkrCurve {
    std::vector<RkrTurningPoint> turning; ///< from v = -1/2 (r- = r+ = re) up to vmax, 0-based
    double re = 0;                        ///< angstrom, sqrt(K / B(-1/2))
    double vmax = 0;                      ///< highest v of the turning points
    std::optional<double> vDissociation;  ///< v where dG/dv first reaches 0, when it does
    double innerB = 0;                    ///< b of the inner wall, 1/A (0: a straight wall)
    double innerSlope = 0;                ///< S1 = -dV/dr at the innermost turning point, cm-1/A
    double outerD = 0;                    ///< D of the outer limb, cm-1
    double outerC6 = 0;                   ///< C6 of the outer limb, cm-1 A^6
    PointCurve points;                    ///< x ascending (A), V (cm-1): walls, turning points
};

/// Why constants give no RKR curve.
struct RkrError {
    enum class Kind {
        Mass,            ///< the mass is not a finite number above 0
        NoVibration,     ///< no G coefficient, or dG/dv at v = -1/2 is not above 0
        NoRotation,      ///< B(-1/2) is not above 0
        NotFinite,       ///< a constant or vmax is not a finite number
        NoLimit,         ///< no vmax and dG/dv never reaches 0: nothing says how high to go
        VmaxTooLow,      ///< vmax below 0
        BeyondTop,       ///< dG/dv or B(v) is not above 0 at v (below vmax)
        InnerTurnsBack,  ///< the turning points are not ordered at v (r- rises, r+ falls, or r- <= 0)
    };
    Kind kind = Kind::NoVibration;
    double v = 0;     ///< BeyondTop, InnerTurnsBack: the v where it happens
};

using RkrOutcome = std::variant<RkrCurve, RkrError>;

/// Default number of steps from the bottom to vmax: points evenly spaced in sqrt(v + 1/2),
/// which puts them evenly in r near the bottom.
inline constexpr int kRkrSteps = 60;

/**
 * The RKR curve of the constants. vmax defaults to the highest whole v at least one below the
 * v where dG/dv reaches 0 (the constants' dissociation); without such a v it must be given.
 * \param[in] c : the constants (cm-1, amu)
 * \param[in] steps : turning points above the bottom, 2 or more; U = (vmax + 1/2) (i/steps)^2
 * \returns the curve, or why the constants give none
 */
RkrOutcome rkr(const RkrConstants& c, int steps = kRkrSteps);

/// The Klein integrals f (A) and g (1/A) at v, for v above -1/2 (exposed for the tests).
std::pair<double, double> kleinIntegrals(const RkrConstants& c, double v);

/// How well the levels of an RKR curve give back the constants: one row per whole v.
struct RkrCheckRow {
    int v = 0;
    double G = 0;      ///< G(v) - G(0) from the constants, cm-1
    double E = 0;      ///< E(v) - E(0) of the curve's levels, cm-1
    double B = 0;      ///< B(v) from the constants, cm-1
    double Bcalc = 0;  ///< <v| K / x^2 |v> of the curve's level, cm-1
};

struct RkrCheck {
    std::vector<RkrCheckRow> rows; ///< v = 0 .. floor(vmax), 0-based
    int points = 0;                ///< N of the grid the levels were solved on
    /// Highest v up to which every |E - G| is within `tolerance`; -1 when not even v = 1 is.
    int heldTo = -1;
    double tolerance = 0.01;       ///< cm-1
};

/**
 * Solves the curve's point list with the program's solver (on a grid spanning the points, N
 * points, the spline resampling them) and compares its levels and <B(x)> with the constants.
 * \returns the rows, or the run's error
 */
std::variant<RkrCheck, RunError> rkrCheck(const RkrCurve& curve, const RkrConstants& c, int points = 600,
                                          double tolerance = 0.01);

} // namespace quorin
