#pragma once
#include "solver/solver_state.h"
#include "ui/services/grid_control.h"

namespace quorin {

/// <x> of level i (1-based) in angstrom: sum over k = 1..n of (z(k,i)*x(k))*z(k,i).
double Expec1(const SolverState& s, int n, int i);
/// sqrt<x^2> of level i in angstrom: the square root of the sum over k = 1..n of
/// ((z(k,i)*x(k))*x(k))*z(k,i); a finite number (at most the largest |x|) also when x^2
/// overflows.
double Expec2(const SolverState& s, int n, int i);

/// Fills the level table grid1 (6 columns) and the expectation-value table grid2 (3 columns)
/// with the lowest floor(n/3) levels of a run of n points.
void fillLevelTables(const SolverState& s, int n, GridControl& grid1, GridControl& grid2);

} // namespace quorin
