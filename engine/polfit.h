#pragma once
// Unweighted polynomial least squares on equally spaced abscissae, solved by Cramer's rule.
//
// polfit fits Y(i) ~ a(1) + a(2) x_i + ... + a(nterms) x_i^(nterms-1) with the implicit
// abscissa x_i = i - 1/2, so that for vibrational levels stored as v = i - 1 the fit is a
// polynomial in (v + 1/2). The normal equations M a = Sy with M(j, k) = Sum_i x_i^(j+k-2)
// are solved coefficient by coefficient as a(l) = det(M with column l replaced by Sy) / det(M).
#include <array>
#include <span>

namespace quorin {

/// Largest number of polynomial coefficients polfit handles.
inline constexpr int kMaxFitTerms = 10;

/// Square matrix for determ, addressed m[row][column], rows and columns 0..10 with data
/// from index 1.
using DetArray = std::array<std::array<double, kMaxFitTerms + 1>, kMaxFitTerms + 1>;

/**
 * Determinant of the leading norder x norder block of a matrix, by Gaussian elimination
 * without pivot search: the diagonal element is used as it is unless it is exactly zero,
 * in which case the first non-zero element to its right in the same row is brought onto
 * the diagonal by a column exchange (rows k..norder only) and the sign flips.
 *
 * \param[in,out] array : On input, the matrix in array[1..norder][1..norder]; on output a
 *                        partly eliminated, possibly column-exchanged copy (callers that need
 *                        the matrix again rebuild it).
 * \param[in] norder : order of the block, 1..10.
 * \returns the determinant; exactly 0 when a zero pivot has no non-zero element to its
 *          right (the matrix is then left as the elimination had it at that point).
 */
double determ(DetArray& array, int norder);

/**
 * Least-squares polynomial through the values y(1..npts) at x_i = i - 0.5, every point of
 * weight 1, with the reduced chi-square of the fit.
 *
 * \param[in] y : values, 1-based: y[1..npts] are read, y[0] is not. Must hold at least
 *                npts + 1 elements when npts > 0.
 * \param[in] npts : number of values; 0 or below forms no sums (all coefficients 0).
 * \param[in] nterms : number of coefficients, 1..10 (polynomial degree nterms - 1).
 * \param[out] a : coefficients, 1-based: a[1..nterms] are written, other elements are left
 *                 untouched. Must hold at least nterms + 1 elements.
 * \param[in,out] chisqr : the residual sum of squares divided by (npts - nterms). When the
 *                 system determinant is exactly zero the coefficients are all 0 and chisqr
 *                 is first set to 0. When npts == nterms the division is skipped and chisqr
 *                 keeps that 0, or, after a non-singular system, the caller's value. With
 *                 fewer values than terms the division by the negative count is carried out.
 *
 * No error is reported: a singular system gives zero coefficients, a nearly singular one
 * (npts < nterms with rounding residue) gives meaningless ones.
 */
void polfit(std::span<const double> y, int npts, int nterms, std::span<double> a, double& chisqr);

} // namespace quorin
