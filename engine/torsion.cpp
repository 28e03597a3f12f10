/*
 * Turns energies scanned along a torsion angle into a smooth periodic potential, and that into a
 * problem on a one-period grid. fourierFit chooses and prunes a trigonometric series, while
 * splineFit runs a periodic cubic spline through every point; both return a PeriodicFit, which the
 * value, slope and curvature functions read according to its kind. Angles are in radians, and a
 * fit is evaluated at the input angle minus its origin. torsionProblem passes on a cosine series
 * when the fit's terms allow it and otherwise samples the fit, beginning at the angle from
 * torsionGridStart.
 */
#include "engine/torsion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "engine/problem_warnings.h"
#include "engine/thermo_table.h"
#include "engine/units.h"

namespace quorin {

namespace {

constexpr double kPeriod = 2 * kPiFull;
constexpr double kTermFloor = 0.01; // cm-1: a Fourier term smaller than this changes no level shown
// Reached at 43 points, as (43 - 3) / 2 = 20; a longer scan does not raise the order further.
constexpr int kMaxOrder = 20;
constexpr double kWavenumberPerKelvin = 0.6950348; // k_B / (h c), cm-1 per K

// Maps an angle into [0, 2 pi). fmod keeps the sign of its argument, so a negative remainder is
// lifted by one period.
double wrap(double theta)
{
    double t = std::fmod(theta, kPeriod);
    if (t < 0)
        t += kPeriod;
    // A tiny negative angle such as -1e-20 plus the period rounds to the period itself, which
    // would lie outside the half-open range.
    return t >= kPeriod ? 0.0 : t;
}

// A default Term is the constant, which fullTerms relies on for its first entry.
struct Term {
    int order = 0;     // 0: the constant
    bool sine = false;
};

double basis(const Term& t, double theta)
{
    if (t.order == 0)
        return 1.0;
    return t.sine ? std::sin(t.order * theta) : std::cos(t.order * theta);
}

// When ok is false the vectors may be empty, so callers test ok before reading them.
struct LeastSquares {
    bool ok = false;
    std::vector<double> beta;     // one per term
    std::vector<double> se;       // standard error of each, 0 when n = p
    std::vector<double> residual; // y - fit
    std::vector<double> hat;      // diagonal of the hat matrix
};

// Least squares by the thin QR decomposition X = Q R (modified Gram-Schmidt, each column
// orthogonalised twice), so that the hat matrix's diagonal is the row norms of Q.
LeastSquares leastSquares(std::span<const Term> terms, std::span<const double> theta, std::span<const double> y)
{
    const std::size_t n = theta.size();
    const std::size_t p = terms.size();
    LeastSquares out;
    // With fewer points than terms the coefficients are not determined.
    if (p == 0 || n < p)
        return out;
    // Stored by column: q[j] is the basis function of term j at every point.
    std::vector<std::vector<double>> q(p, std::vector<double>(n));
    std::vector<std::vector<double>> r(p, std::vector<double>(p, 0.0));
    for (std::size_t j = 0; j < p; ++j) {
        for (std::size_t i = 0; i < n; ++i)
            q[j][i] = basis(terms[j], theta[i]);
        const double original = std::sqrt(std::inner_product(q[j].begin(), q[j].end(), q[j].begin(), 0.0));
        // The second pass removes the overlap that rounding leaves after the first, which matters
        // when the angles are uneven and the columns nearly parallel.
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t k = 0; k < j; ++k) {
                const double d = std::inner_product(q[k].begin(), q[k].end(), q[j].begin(), 0.0);
                // Added up over both passes, so that X = Q R still holds.
                r[k][j] += d;
                for (std::size_t i = 0; i < n; ++i)
                    q[j][i] -= d * q[k][i];
            }
        const double length = std::sqrt(std::inner_product(q[j].begin(), q[j].end(), q[j].begin(), 0.0));
        // Relative to the column's own length, so the test does not depend on the number of
        // points. Two terms that agree at every given angle end here.
        if (!(length > 1e-10 * original))
            return out; // the points cannot tell this term from the others
        r[j][j] = length;
        for (double& v : q[j])
            v /= length;
    }
    std::vector<double> qty(p);
    for (std::size_t j = 0; j < p; ++j)
        qty[j] = std::inner_product(q[j].begin(), q[j].end(), y.begin(), 0.0);
    out.beta.assign(p, 0.0);
    // Back substitution from the last row up, each coefficient using those already found below it.
    for (std::size_t j = p; j-- > 0;) {
        double s = qty[j];
        for (std::size_t k = j + 1; k < p; ++k)
            s -= r[j][k] * out.beta[k];
        out.beta[j] = s / r[j][j];
    }
    out.residual.assign(n, 0.0);
    out.hat.assign(n, 0.0);
    double rss = 0;
    // y - X beta = y - Q (Q^T y): the residual from the orthonormal columns, no basis again.
    for (std::size_t i = 0; i < n; ++i) {
        double f = 0;
        for (std::size_t j = 0; j < p; ++j) {
            f += q[j][i] * qty[j];
            out.hat[i] += q[j][i] * q[j][i];
        }
        out.residual[i] = y[i] - f;
        rss += out.residual[i] * out.residual[i];
    }
    // Standard errors from (X^T X)^-1 = R^-1 R^-T.
    std::vector<std::vector<double>> rinv(p, std::vector<double>(p, 0.0));
    // R^-1 is upper triangular. Each column starts from its diagonal and is filled upwards,
    // because an entry needs those beneath it in the same column.
    for (std::size_t j = 0; j < p; ++j) {
        rinv[j][j] = 1 / r[j][j];
        for (std::size_t i = j; i-- > 0;) {
            double s = 0;
            for (std::size_t k = i + 1; k <= j; ++k)
                s += r[i][k] * rinv[k][j];
            rinv[i][j] = -s / r[i][i];
        }
    }
    // With as many terms as points no freedom is left to estimate the scatter, and 0 avoids a
    // division by zero.
    const double variance = n > p ? rss / static_cast<double>(n - p) : 0.0;
    out.se.assign(p, 0.0);
    for (std::size_t j = 0; j < p; ++j) {
        double s = 0;
        // Starts at the diagonal, since row j of R^-1 is zero to its left.
        for (std::size_t k = j; k < p; ++k)
            s += rinv[j][k] * rinv[j][k];
        out.se[j] = std::sqrt(variance * s);
    }
    out.ok = true;
    return out;
}

// Leave-one-out error without refitting: in linear least squares the error at a point left out is
// its residual over 1 - hat. A residual of 2 with hat 0.5 counts as 4.
double looRms(const LeastSquares& ls)
{
    double s = 0;
    for (std::size_t i = 0; i < ls.residual.size(); ++i) {
        const double leverage = 1 - ls.hat[i];
        // Such a point alone determines some combination of terms, so leaving it out predicts
        // nothing. Infinity keeps the order from winning against one with a finite error.
        if (!(leverage > 1e-10))
            return std::numeric_limits<double>::infinity();
        const double e = ls.residual[i] / leverage;
        s += e * e;
    }
    return std::sqrt(s / static_cast<double>(ls.residual.size()));
}

// A series of order K has 2K + 1 terms, with cos k at index 2k - 1 and sin k at index 2k.
// fourierFit reads coefficients and finds completed orders by these positions, so the sequence
// must stay as it is.
std::vector<Term> fullTerms(int order)
{
    std::vector<Term> terms{Term{}};
    for (int k = 1; k <= order; ++k) {
        terms.push_back({k, false});
        terms.push_back({k, true});
    }
    return terms;
}

void summarise(PeriodicFit& fit, std::vector<double> residuals)
{
    double s = 0;
    fit.maxResidual = 0;
    for (const double e : residuals) {
        s += e * e;
        fit.maxResidual = std::max(fit.maxResidual, std::abs(e));
    }
    // An empty list gives 0 rather than 0 / 0.
    fit.rms = residuals.empty() ? 0.0 : std::sqrt(s / static_cast<double>(residuals.size()));
    fit.residuals = std::move(residuals);
}

// Second derivatives of the periodic cubic spline through (x, y), x ascending in [x0, x0 + 2 pi):
// the cyclic tridiagonal system solved as a tridiagonal one plus a rank-one correction
// (Sherman-Morrison). At least 3 points.
std::vector<double> periodicSecondDerivatives(std::span<const double> x, std::span<const double> y)
{
    const std::size_t n = x.size();
    std::vector<double> h(n);
    // The last interval closes the circle from the last point to the first one a period on, so the
    // widths add up to 2 pi.
    for (std::size_t i = 0; i < n; ++i)
        h[i] = (i + 1 < n ? x[i + 1] : x[0] + kPeriod) - x[i];
    std::vector<double> a(n), b(n), c(n), rhs(n);
    // Row i demands a continuous slope at point i: its right side is six times the change of the
    // chord slope there. Indices run round the circle, so the first and last rows refer to each
    // other.
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t prev = (i + n - 1) % n;
        const std::size_t next = (i + 1) % n;
        a[i] = h[prev];
        b[i] = 2 * (h[prev] + h[i]);
        c[i] = h[i];
        rhs[i] = 6 * ((y[next] - y[i]) / h[i] - (y[i] - y[prev]) / h[prev]);
    }
    // Both corner entries are the closing width h(n-1). The correction below uses them
    // interchangeably, which holds because the matrix is symmetric.
    const double alpha = a[0];     // coefficient of M(n-1) in row 0
    const double beta = c[n - 1];  // coefficient of M(0) in row n-1
    // A negative gamma makes the first modified diagonal 2 b[0] and enlarges the last one, so
    // neither loses digits by subtraction. It is not zero as long as the widths are positive.
    const double gamma = -b[0];
    std::vector<double> bb(b);
    bb[0] = b[0] - gamma;
    bb[n - 1] = b[n - 1] - alpha * beta / gamma;
    // Forward elimination and back substitution without pivoting, which the dominant diagonal
    // permits. a[0] and c[n - 1], the corners, have no effect on the result.
    auto tridiagonal = [&](const std::vector<double>& r) {
        std::vector<double> cp(n), dp(n), out(n);
        cp[0] = c[0] / bb[0];
        dp[0] = r[0] / bb[0];
        for (std::size_t i = 1; i < n; ++i) {
            const double m = bb[i] - a[i] * cp[i - 1];
            cp[i] = c[i] / m;
            dp[i] = (r[i] - a[i] * dp[i - 1]) / m;
        }
        out[n - 1] = dp[n - 1];
        for (std::size_t i = n - 1; i-- > 0;)
            out[i] = dp[i] - cp[i] * out[i + 1];
        return out;
    };
    std::vector<double> m = tridiagonal(rhs);
    // u is the column of the rank-one part; its row is 1 in the first place and beta / gamma in
    // the last, the pattern seen in factor.
    std::vector<double> u(n, 0.0);
    u[0] = gamma;
    u[n - 1] = alpha;
    const std::vector<double> z = tridiagonal(u);
    const double factor = (m[0] + beta * m[n - 1] / gamma) / (1 + z[0] + beta * z[n - 1] / gamma);
    for (std::size_t i = 0; i < n; ++i)
        m[i] -= factor * z[i];
    return m;
}

// The spline's segment holding theta: index k with x(k) <= t < x(k+1), the end point being the
// first again one period on.
struct Segment {
    // a and b are the weights of the left and right point. They sum to 1, and b is 0 exactly at
    // point k.
    std::size_t k = 0, next = 0;
    double h = 0, a = 0, b = 0;
};

Segment segmentOf(const PeriodicFit& fit, double theta)
{
    const std::size_t n = fit.x.size();
    // Brought into the period that starts at the first point, which need not lie at 0, for
    // instance when splineFit leaves the first point out.
    double t = wrap(theta - fit.x[0]) + fit.x[0];
    // Finds the first point beyond t, so the one before it opens the segment and a t equal to x(k)
    // belongs to segment k.
    std::size_t k = static_cast<std::size_t>(std::upper_bound(fit.x.begin(), fit.x.end(), t) - fit.x.begin());
    k = k == 0 ? 0 : k - 1;
    Segment s;
    s.k = k;
    s.next = (k + 1) % n;
    // The last segment ends at the first point one period on, while next refers to that point's
    // stored value at index 0.
    const double xNext = k + 1 < n ? fit.x[k + 1] : fit.x[0] + kPeriod;
    s.h = xNext - fit.x[k];
    s.a = (xNext - t) / s.h;
    s.b = (t - fit.x[k]) / s.h;
    return s;
}

struct SortedPoints {
    std::vector<double> x, y;
    std::vector<std::size_t> from; // input index of each sorted point
};

// Sorts by angle from the origin. Equal angles keep their input order, and from lets results go
// back to the order of the input.
SortedPoints sortedOnPeriod(std::span<const double> phi, std::span<const double> energy, double origin)
{
    SortedPoints s;
    std::vector<std::size_t> order(phi.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::vector<double> theta(phi.size());
    for (std::size_t i = 0; i < phi.size(); ++i)
        theta[i] = wrap(phi[i] - origin);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) { return theta[l] < theta[r]; });
    for (const std::size_t i : order) {
        s.x.push_back(theta[i]);
        s.y.push_back(energy[i]);
        s.from.push_back(i);
    }
    return s;
}

PeriodicFit splineThrough(std::vector<double> x, std::vector<double> y, double origin)
{
    PeriodicFit fit;
    fit.kind = PeriodicFit::Kind::Spline;
    fit.origin = origin;
    // Must come before x and y are moved into the fit.
    fit.y2 = periodicSecondDerivatives(x, y);
    fit.x = std::move(x);
    fit.y = std::move(y);
    return fit;
}

} // namespace

// theta is measured from the fit's origin and may be any angle, since both kinds repeat after one
// period.
double periodicValue(const PeriodicFit& fit, double theta)
{
    if (fit.kind == PeriodicFit::Kind::Fourier) {
        double v = fit.constant;
        for (std::size_t k = 0; k < fit.cosine.size(); ++k) {
            // Index 0 holds order 1; the constant is kept apart.
            const double order = static_cast<double>(k + 1);
            v += fit.cosine[k] * std::cos(order * theta) + fit.sine[k] * std::sin(order * theta);
        }
        return v;
    }
    const Segment s = segmentOf(fit, theta);
    // The cubic terms vanish where a or b is 1, so the curve passes through the points.
    return s.a * fit.y[s.k] + s.b * fit.y[s.next] +
           ((s.a * s.a * s.a - s.a) * fit.y2[s.k] + (s.b * s.b * s.b - s.b) * fit.y2[s.next]) * (s.h * s.h) / 6;
}

double periodicSlope(const PeriodicFit& fit, double theta)
{
    if (fit.kind == PeriodicFit::Kind::Fourier) {
        double d = 0;
        for (std::size_t k = 0; k < fit.cosine.size(); ++k) {
            const double order = static_cast<double>(k + 1);
            d += order * (fit.sine[k] * std::cos(order * theta) - fit.cosine[k] * std::sin(order * theta));
        }
        return d;
    }
    const Segment s = segmentOf(fit, theta);
    // The derivative of the spline value, with a falling and b rising at the rate 1 / h.
    return (fit.y[s.next] - fit.y[s.k]) / s.h - (3 * s.a * s.a - 1) / 6 * s.h * fit.y2[s.k] +
           (3 * s.b * s.b - 1) / 6 * s.h * fit.y2[s.next];
}

double periodicCurvature(const PeriodicFit& fit, double theta)
{
    if (fit.kind == PeriodicFit::Kind::Fourier) {
        double d = 0;
        for (std::size_t k = 0; k < fit.cosine.size(); ++k) {
            const double order = static_cast<double>(k + 1);
            d -= order * order * (fit.cosine[k] * std::cos(order * theta) + fit.sine[k] * std::sin(order * theta));
        }
        return d;
    }
    const Segment s = segmentOf(fit, theta);
    // The second derivative of a cubic is linear, so the values at the two ends are blended by the
    // same weights.
    return s.a * fit.y2[s.k] + s.b * fit.y2[s.next];
}

// Decides by the flags of the terms kept, not by the size of coefficients, so both flag lists must
// be as long as cosine. A fit that kept just its constant qualifies.
bool onlyCosineSeriesTerms(const PeriodicFit& fit)
{
    if (fit.kind != PeriodicFit::Kind::Fourier)
        return false;
    for (std::size_t k = 0; k < fit.cosine.size(); ++k) {
        const int order = static_cast<int>(k + 1);
        if (fit.sineUsed[k])
            return false;
        // The orders that cosineSeriesOf has slots for.
        const bool seriesOrder = order <= 4 || order == 6 || order == 12;
        if (fit.cosineUsed[k] && !seriesOrder)
            return false;
    }
    return true;
}

// Rewrites a cos kx as a + (V/2)(1 - cos kx) with V = -2a, which moves each a into the constant.
// For 100 - 100 cos 3x the order 3 slot becomes 200 and the constant 100 - 100 = 0. Sine terms and
// other orders are not carried over, so onlyCosineSeriesTerms must hold first.
CosSeries cosineSeriesOf(const PeriodicFit& fit)
{
    CosSeries c;
    constexpr int kOrders[6] = {1, 2, 3, 4, 6, 12};
    double v0 = fit.constant;
    for (int slot = 0; slot < 6; ++slot) {
        const std::size_t k = static_cast<std::size_t>(kOrders[slot] - 1);
        const double a = k < fit.cosine.size() ? fit.cosine[k] : 0.0;
        c.v[static_cast<std::size_t>(slot)] = -2 * a;
        v0 += a;
    }
    c.v[6] = v0;
    return c;
}

// Works in three stages: choose the order by leave-one-out error, move the origin to an extremum
// where the sine terms can vanish, then drop weak terms and refit. The angles may be uneven and in
// any order.
std::optional<PeriodicFit> fourierFit(std::span<const double> phi, std::span<const double> energy)
{
    const std::size_t n = phi.size();
    // Four points leave one over from the three terms of order 1. The test also keeps n - 3 below
    // from wrapping round, as n is unsigned.
    if (n < 4 || energy.size() != n)
        return std::nullopt;
    // At least two points left over: a series of n or n - 1 terms interpolates any data on an
    // even grid, and its leave-one-out error then says nothing.
    const int maxOrder = std::max(1, std::min(kMaxOrder, static_cast<int>(n - 3) / 2));

    // The order: leave-one-out error of the full series of each order. The series of order K
    // is the first 2K + 1 columns of the highest order's, so one QR decomposition (modified
    // Gram-Schmidt, twice) gives every order's fit: residual y - sum_j q_j (q_j . y) and hat
    // diagonal sum_j q_ij^2 over its first 2K + 1 columns.
    std::vector<double> loo(static_cast<std::size_t>(maxOrder) + 1, std::numeric_limits<double>::infinity());
    {
        const std::vector<Term> terms = fullTerms(maxOrder);
        std::vector<std::vector<double>> q;
        // Holds what the columns so far do not explain; each new column is projected on this
        // remainder and taken out of it.
        std::vector<double> residual(energy.begin(), energy.end());
        std::vector<double> hat(n, 0.0);
        for (std::size_t j = 0; j < terms.size(); ++j) {
            std::vector<double> column(n);
            for (std::size_t i = 0; i < n; ++i)
                column[i] = basis(terms[j], phi[i]);
            const double original = std::sqrt(std::inner_product(column.begin(), column.end(), column.begin(), 0.0));
            for (int pass = 0; pass < 2; ++pass)
                for (const std::vector<double>& qk : q) {
                    const double d = std::inner_product(qk.begin(), qk.end(), column.begin(), 0.0);
                    for (std::size_t i = 0; i < n; ++i)
                        column[i] -= d * qk[i];
                }
            const double length = std::sqrt(std::inner_product(column.begin(), column.end(), column.begin(), 0.0));
            // The orders not reached keep their infinite error and so lose to any finite one.
            if (!(length > 1e-10 * original))
                break; // the points cannot tell this term from the others: no higher order
            for (double& v : column)
                v /= length;
            const double d = std::inner_product(column.begin(), column.end(), residual.begin(), 0.0);
            for (std::size_t i = 0; i < n; ++i) {
                residual[i] -= d * column[i];
                hat[i] += column[i] * column[i];
            }
            q.push_back(std::move(column));
            if (j % 2 == 0 && j > 0) { // the series of order j / 2 is complete
                LeastSquares ls;
                ls.residual = residual;
                ls.hat = hat;
                loo[j / 2] = looRms(ls);
            }
        }
    }
    // Order 0 is skipped: its entry is not filled in, and the search starts at order 1.
    const double best = *std::min_element(loo.begin() + 1, loo.end());
    int order = 1;
    // Takes the lowest order within 10 percent of the best, not the best itself. Errors of 5, 1.05
    // and 1.0 for orders 1 to 3 give a limit of 1.1 and so order 2. The small constant lets
    // near-exact data, whose errors are rounding noise, settle on a low order.
    while (order < maxOrder && !(loo[static_cast<std::size_t>(order)] <= 1.1 * best + 1e-6))
        ++order;

    // The origin: an extremum about which the series is even, when there is one.
    const std::vector<Term> full = fullTerms(order);
    const LeastSquares first = leastSquares(full, phi, energy);
    if (!first.ok)
        return std::nullopt;
    PeriodicFit raw;
    raw.constant = first.beta[0];
    for (int k = 1; k <= order; ++k) {
        raw.cosine.push_back(first.beta[static_cast<std::size_t>(2 * k - 1)]);
        raw.sine.push_back(first.beta[static_cast<std::size_t>(2 * k)]);
    }
    std::vector<Extremum> extrema = periodicExtrema(raw);
    // Minima come first from the lowest up, then maxima from the highest down, so the search below
    // prefers the deepest well.
    std::stable_sort(extrema.begin(), extrema.end(), [](const Extremum& l, const Extremum& r) {
        if (l.minimum != r.minimum)
            return l.minimum;
        return l.minimum ? l.value < r.value : l.value > r.value;
    });
    // Used when the series is even about none of the extrema; the sine terms then stay in the fit.
    double origin = extrema.empty() ? 0.0 : extrema.front().theta;
    for (const Extremum& e : extrema) {
        bool even = true;
        for (int k = 1; k <= order && even; ++k) {
            const std::size_t ks = static_cast<std::size_t>(k - 1);
            // The coefficient of sin k after moving the origin to e.theta. It must vanish within
            // three standard errors, or within the term floor, for every order. A pure sin phi has
            // its minimum at 270 degrees, where this is -0 sin 270 + 1 cos 270 = 0.
            const double sine = -raw.cosine[ks] * std::sin(k * e.theta) + raw.sine[ks] * std::cos(k * e.theta);
            const double error = std::max(first.se[static_cast<std::size_t>(2 * k - 1)], first.se[static_cast<std::size_t>(2 * k)]);
            even = std::abs(sine) < std::max(3 * error, kTermFloor);
        }
        if (even) {
            origin = e.theta;
            break;
        }
    }

    // The terms: leave out those the data do not hold, and fit again.
    std::vector<double> theta(n);
    for (std::size_t i = 0; i < n; ++i)
        theta[i] = phi[i] - origin;
    std::vector<Term> terms = full;
    // The full series again, now about the new origin, where an even potential has negligible sine
    // coefficients.
    LeastSquares ls = leastSquares(terms, theta, energy);
    // Each pass drops at least one term or stops, so as many passes as the full series has terms
    // are enough.
    for (int pass = 0; pass <= 2 * order + 1 && ls.ok; ++pass) {
        // The constant stays whatever its size, so the list is not empty.
        std::vector<Term> kept{terms[0]};
        for (std::size_t j = 1; j < terms.size(); ++j)
            if (std::abs(ls.beta[j]) >= std::max(3 * ls.se[j], kTermFloor))
                kept.push_back(terms[j]);
        if (kept.size() == terms.size())
            break;
        terms = kept;
        // On uneven angles the terms are not independent, so dropping one changes the coefficients
        // and errors of the rest.
        ls = leastSquares(terms, theta, energy);
    }
    if (!ls.ok)
        return std::nullopt;

    PeriodicFit fit;
    fit.kind = PeriodicFit::Kind::Fourier;
    fit.origin = wrap(origin);
    // Remains 0 when the constant alone is left; the coefficient lists are then empty and the fit
    // is flat.
    int highest = 0;
    for (const Term& t : terms)
        highest = std::max(highest, t.order);
    fit.cosine.assign(static_cast<std::size_t>(highest), 0.0);
    fit.sine.assign(static_cast<std::size_t>(highest), 0.0);
    fit.cosineUsed.assign(static_cast<std::size_t>(highest), false);
    fit.sineUsed.assign(static_cast<std::size_t>(highest), false);
    for (std::size_t j = 0; j < terms.size(); ++j) {
        if (terms[j].order == 0) {
            fit.constant = ls.beta[j];
            continue;
        }
        const std::size_t k = static_cast<std::size_t>(terms[j].order - 1);
        (terms[j].sine ? fit.sine : fit.cosine)[k] = ls.beta[j];
        (terms[j].sine ? fit.sineUsed : fit.cosineUsed)[k] = true;
    }
    // The error of the pruned series, which can differ from the one that chose the order.
    fit.looRms = looRms(ls);
    for (std::size_t i = 0; i < n; ++i)
        fit.looResiduals.push_back(1 - ls.hat[i] > 1e-10 ? ls.residual[i] / (1 - ls.hat[i])
                                                         : std::numeric_limits<double>::infinity());
    summarise(fit, ls.residual);
    return fit;
}

std::optional<PeriodicFit> splineFit(std::span<const double> phi, std::span<const double> energy, double origin)
{
    const std::size_t n = phi.size();
    // Leaving one point out must still leave the three that the periodic spline needs.
    if (n < 4 || energy.size() != n)
        return std::nullopt;
    SortedPoints s = sortedOnPeriod(phi, energy, origin);
    // Angles are compared after wrapping, so with origin 0 a scan holding both 0 and 2 pi is
    // refused; a zero width would be divided by in the spline.
    for (std::size_t i = 1; i < n; ++i)
        if (!(s.x[i] > s.x[i - 1]))
            return std::nullopt; // two points at one angle
    // Leave-one-out: the spline through the other points, at the point left out. Each spline
    // costs O(n); beyond 500 points every stride-th point is left out in turn (the others'
    // residuals count as 0), so that a table of thousands of points stays fast.
    std::vector<double> loo(n, 0.0);
    // Up to 500 points this is 1. For 501 it is 2, and 251 points are left out in turn.
    const std::size_t stride = (n + 499) / 500;
    for (std::size_t i = 0; i < n; i += stride) {
        std::vector<double> x, y;
        for (std::size_t j = 0; j < n; ++j)
            if (j != i) {
                x.push_back(s.x[j]);
                y.push_back(s.y[j]);
            }
        const PeriodicFit without = splineThrough(std::move(x), std::move(y), origin);
        loo[i] = s.y[i] - periodicValue(without, s.x[i]);
    }
    PeriodicFit fit = splineThrough(s.x, s.y, wrap(origin));
    fit.looResiduals.assign(n, 0.0);
    // loo follows the sorted points, while the fit reports residuals in input order.
    for (std::size_t i = 0; i < n; ++i)
        fit.looResiduals[s.from[i]] = loo[i];
    double sum = 0;
    for (const double e : loo)
        sum += e * e;
    // Divides by the number of points really left out, n / stride rounded up, not by n.
    fit.looRms = std::sqrt(sum / static_cast<double>((n + stride - 1) / stride));
    summarise(fit, std::vector<double>(n, 0.0)); // through every point
    return fit;
}

// Samples one period, marks samples that are local extrema and refines each by bisection. Angles
// are relative to the fit's origin.
std::vector<Extremum> periodicExtrema(const PeriodicFit& fit)
{
    // A step of 0.05 degrees, the resolution at which neighbouring extrema are told apart.
    constexpr int kSamples = 7200;
    std::vector<double> v(kSamples);
    const double step = kPeriod / kSamples;
    for (int j = 0; j < kSamples; ++j)
        v[static_cast<std::size_t>(j)] = periodicValue(fit, j * step);
    std::vector<Extremum> out;
    for (int j = 0; j < kSamples; ++j) {
        const double here = v[static_cast<std::size_t>(j)];
        const double before = v[static_cast<std::size_t>((j + kSamples - 1) % kSamples)];
        const double after = v[static_cast<std::size_t>((j + 1) % kSamples)];
        // Strict on one side only, so of two equal lowest samples just the second counts, and a
        // constant curve has no extremum.
        const bool minimum = here <= before && here < after;
        const bool maximum = here >= before && here > after;
        if (!minimum && !maximum)
            continue;
        // Bisection on the slope between the neighbours: it rises through 0 at a minimum.
        double lo = (j - 1) * step;
        double hi = (j + 1) * step;
        for (int it = 0; it < 60; ++it) {
            const double mid = 0.5 * (lo + hi);
            const double slope = periodicSlope(fit, mid);
            // Left of a minimum the slope is negative and left of a maximum it is not; comparing
            // with the flag serves both cases.
            if ((slope < 0) == minimum)
                lo = mid;
            else
                hi = mid;
        }
        // The bracket of the first sample begins below 0, so the result is wrapped and may land
        // near 2 pi. That is why the list is sorted afterwards.
        const double theta = wrap(0.5 * (lo + hi));
        out.push_back({theta, periodicValue(fit, theta), minimum});
    }
    std::sort(out.begin(), out.end(), [](const Extremum& l, const Extremum& r) { return l.theta < r.theta; });
    return out;
}

// Counts minima within tolerance of the lowest: 0, 0.3 and 150 with tolerance 1 give 2. A curve
// without minima gives 1, so the result can serve as a divisor.
int equivalentMinima(std::span<const Extremum> extrema, double tolerance)
{
    double lowest = std::numeric_limits<double>::infinity();
    for (const Extremum& e : extrema)
        if (e.minimum)
            lowest = std::min(lowest, e.value);
    int count = 0;
    for (const Extremum& e : extrema)
        if (e.minimum && e.value <= lowest + tolerance)
            ++count;
    return std::max(count, 1);
}

// The angle at which the sampled grid begins: 0 for a cosine series, otherwise the first of the
// highest maxima, so that the wells lie between the ends of the grid.
double torsionGridStart(const PeriodicFit& fit)
{
    if (onlyCosineSeriesTerms(fit))
        return 0;
    double start = 0;
    double highest = -std::numeric_limits<double>::infinity();
    for (const Extremum& e : periodicExtrema(fit))
        if (!e.minimum && e.value > highest) {
            highest = e.value;
            start = e.theta;
        }
    return start;
}

Problem torsionProblem(const PeriodicFit& fit, double inertia, int points)
{
    Problem p;
    p.grid = onePeriodGrid(points);
    // x is an angle in radians, so the moment of inertia in amu A^2 takes the place of the mass.
    p.mass = inertia;
    if (onlyCosineSeriesTerms(fit)) {
        p.potential = cosineSeriesOf(fit);
        return p;
    }
    const double start = torsionGridStart(fit);
    PointCurve curve;
    const double step = (p.grid.xmax - p.grid.xmin) / (p.grid.points - 1);
    for (int i = 0; i < points; ++i) {
        const double x = p.grid.xmin + i * step;
        curve.x.push_back(x);
        // Grid coordinate x stands for the fit's angle x + start; anyone mapping results back to
        // angles must add torsionGridStart again.
        curve.V.push_back(periodicValue(fit, x + start));
    }
    p.potential = std::move(curve);
    return p;
}

// Sizes the grid at three points per level. Free rotor levels B m^2 come in pairs, so up to top
// there are about 2 sqrt(top / B). With B = 1, a barrier of 1000 and 298.15 K, top is about 7217,
// levels about 172 and the count 516. The result is even and lies from 120 to 710.
int torsionGridPoints(double inertia, double barrier, double temperature)
{
    const double b = rotorConstant(inertia);
    const double top = std::max(barrier, 0.0) + 30 * kWavenumberPerKelvin * temperature;
    const double levels = 2 * std::sqrt(top / b) + 2;
    double n = 3 * levels;
    // The negated test also catches NaN and infinity before the conversion to an integer.
    if (!(n < 710))
        return 710;
    int count = std::max(120, static_cast<int>(std::ceil(n)));
    if (count % 2)
        ++count;
    return std::min(count, 710);
}

} // namespace quorin
