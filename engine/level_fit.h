#pragma once
// Fit of the lowest vibrational levels to the term expansion
//   E(v) = Te + w (v+1/2) + a3 (v+1/2)^2 + a4 (v+1/2)^3 + a5 (v+1/2)^4
// by unweighted least squares (polfit), with as many terms as asked for.
#include <array>
#include <optional>
#include <span>
#include <vector>

namespace quorin {

/// Which higher terms the fit includes: x the (v+1/2)^2, y the (v+1/2)^3 and z the (v+1/2)^4
/// term. The highest one asked for decides the number of coefficients; a lower one left out
/// is still fitted but does not enter the calculated levels.
struct FitTerms {
    bool x = true;
    bool y = true;
    bool z = false;
};

/// Number of coefficients the fit takes, 2..5.
int fitTermCount(const FitTerms& terms);

struct LevelFit {
    int terms = 2;                ///< coefficients fitted, 2..5
    std::array<double, 7> a{};    ///< a[1] = Te, a[2] = omega, a[3] = -omega x, a[4] = omega y, a[5] = omega z (cm-1); 1-based
    double chi2 = 0;              ///< residual sum of squares / (levels - terms), cm-2
    std::vector<double> calc;     ///< calculated level v (the asked terms only), cm-1, 0-based
    std::vector<double> diff;     ///< calc - given level, cm-1, 0-based
};

/**
 * Fits the given levels E(0), E(1), ... (cm-1, 0-based) to the term expansion.
 * \returns the fit, or nothing when a coefficient, chi-square or a calculated level is not a
 *          finite number (levels near the top of the double range square to infinity).
 */
std::optional<LevelFit> fitLevels(std::span<const double> levels, const FitTerms& terms);

/**
 * The reduced chi-square of a fit from its residuals: Sum (P(v) - E(v))^2 / (levels - terms),
 * P the polynomial of all fit.terms coefficients, cm-2 (0 when levels == terms). polfit's own
 * chi2 expands the square into sums of E^2 and cancels them, which leaves a noise of about
 * 1e-16 Sum E^2 (negative, even): right for levels rounded to 0.1 cm-1, too coarse for levels
 * with every digit.
 */
double residualChi2(std::span<const double> levels, const LevelFit& fit);

} // namespace quorin
