#pragma once
// Expectation values of the position in one eigenvector on the grid.

namespace quorin {

/// <x> in angstrom: the sum over k = 1..n of (z(k)*x(k))*z(k), in k order. x and z are
/// 1-based (element 0 not read): the grid (angstrom) and one eigenvector.
double Expec1(const double* x, const double* z, int n);

/// sqrt<x^2> in angstrom: the square root of the sum over k = 1..n of ((z(k)*x(k))*x(k))*z(k);
/// a finite number (at most the largest |x|) also when x^2 overflows.
double Expec2(const double* x, const double* z, int n);

} // namespace quorin
