#pragma once
// Closed-form potentials evaluated on the evenly spaced grid of a run.
//
// Grid rule: x(i) = xmin + (i - 1) * ((xmax - xmin) / (N - 1)) for i = 1..count, each point
// computed directly from xmin; count is N rounded half to even while the step uses N itself.
// x(i) goes to xgrid(i) and V(x(i)) in cm-1 to vgrid(i) (both 1-based, with room for count
// points: a shorter array is filled as far as it goes); entries above the count keep what
// they held.
#include <array>
#include <optional>
#include <vector>

#include "engine/formula.h"
#include "engine/problem.h"

namespace quorin {

/// Number of grid points for a point count N: N rounded half to even, 0 when N is not above 0.
int gridCount(double points);

/// The grid fillers. They share their names with the potential types of problem.h, so they
/// live in a namespace of their own: quorin::Morse is the type, kernels::Morse fills a grid.
namespace kernels {

/// Morse oscillator, evaluated as t = 1 - exp(-(beta*(x-Re))), V = (De*t)*t.
/// re in angstrom, beta in 1/angstrom, de in cm-1.
void Morse(const Grid& grid, double re, double beta, double de, std::vector<double>& xgrid,
           std::vector<double>& vgrid);

/// Even polynomial C2 x^2 + ... + C12 x^12 (c = {C2, C4, C6, C8, C10, C12}, cm-1 A^-2k) in
/// nested form, then shifted so the lowest grid value is exactly 0 (start value 1e33).
/// \returns the value subtracted from every point (the polynomial's lowest grid value, or
///          1e33 when no value is below it), cm-1: V + it is the polynomial as given
double DoubleWell(const Grid& grid, const std::array<double, 6>& c, std::vector<double>& xgrid,
                std::vector<double>& vgrid);

/// Cosine series in the coordinate taken as an angle in radians. p = {V1, V2, V3, V4, V6, V12, V0},
/// cm-1. V = V0 + (V1/2)(1 - cos x) + (V2/2)(1 - cos 2x) + ... + (V12/2)(1 - cos 12x), left to right.
void sinpot(const Grid& grid, const std::array<double, 7>& p, std::vector<double>& xgrid,
            std::vector<double>& vgrid);

/// Square well: 0 for x1 < x < x2 (strict), 1e7 cm-1 elsewhere. Returns the discretisation
/// error E = 100 * (s*s - L*L) in percent, with L = x2 - x1 and s = (xmax - xmin)/N + L.
double sqwellpot(const Grid& grid, double x1, double x2, std::vector<double>& xgrid, std::vector<double>& vgrid);

/// A formula (formula.h), compiled by its own parser for this call so that threads are
/// independent. Returns nothing when every value is finite, else the refusal: the check's, or
/// NotFinite at the first grid point whose value is not finite (the grid filled as far as room
/// allows either way, unless the formula did not compile).
/// pi in the formula is the value given (formulaPi()).
std::optional<FormulaError> formulapot(const Grid& grid, const Formula& formula, std::vector<double>& xgrid,
                                       std::vector<double>& vgrid, double pi = kPi);

} // namespace kernels

/**
 * The value of pi in a problem's formula: the ten-digit kPi wherever the kinetic energy takes
 * it (the dense solver on grids of up to kTenDigitPiMaxPoints, every grid of the window), so
 * that a torsion written with pi keeps its period on the grid and every window digit stays;
 * kPiFull wherever the kinetic energy is computed with it (larger grids, and the iterative
 * solver on any grid).
 */
double formulaPi(const Problem& p);

/**
 * The refusal of the formula of a problem, found again after solve() returned
 * RunError::BadFormula: the check, then the evaluation on the problem's grid (rule of
 * potentials.h) with the point where a value is first not finite.
 * \returns nothing when the problem's potential is not a formula or the formula is usable
 */
std::optional<FormulaError> formulaError(const Problem& p);

/// The square well's error estimate alone (the value sqwellpot returns), percent.
double squareWellError(const Grid& grid, double x1, double x2);

} // namespace quorin
