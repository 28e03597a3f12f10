/*
 * Builds a potential curve from polynomial constants and then tests it by solving for its levels.
 * rkr checks the constants, settles vmax, climbs from the well's bottom through turningPoints and
 * kleinIntegrals, and fits both walls to the slopes at the top before listing everything as one
 * point curve in ascending r. The checks must come first, because the integrals take the root of a
 * quotient that is sure to be positive only while dG/dv is. rkrCheck runs a finished curve through
 * solve with the same constants and compares the results. The quadrature rule is the one shared
 * state, built once and then only read.
 */
#include "engine/rkr.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/centrifugal.h"

namespace quorin {

namespace {

// Gauss-Legendre nodes and weights on [0, 1], by Newton's method on P_n.
struct GaussLegendre {
    std::vector<double> t, w;
    explicit GaussLegendre(int n)
    {
        for (int i = 1; i <= n; ++i) {
            double z = std::cos(std::numbers::pi * (i - 0.25) / (n + 0.5));
            double dp = 0;
            for (int iter = 0; iter < 100; ++iter) {
                double p0 = 1, p1 = 0;
                for (int k = 1; k <= n; ++k) {
                    const double p2 = p1;
                    p1 = p0;
                    p0 = ((2.0 * k - 1) * z * p1 - (k - 1.0) * p2) / k;
                }
                dp = n * (z * p0 - p1) / (z * z - 1);
                const double dz = p0 / dp;
                z -= dz;
                // The bound is below the spacing of doubles near 1, so a step may never get under
                // it; the cap of 100 rounds ends the loop then.
                if (std::abs(dz) < 1e-16)
                    break;
            }
            // Maps z in (-1, 1) to t in (0, 1). The interval is half as long, so the usual weight
            // 2 / ((1 - z^2) dp^2) is halved too.
            t.push_back(0.5 * (1 - z));
            w.push_back(1 / ((1 - z * z) * dp * dp));
        }
    }
};

const GaussLegendre& quadrature()
{
    static const GaussLegendre rule(64);
    return rule;
}

// Horner's scheme from the highest power down to `from`, which leaves the sum divided by u^from.
// rkrG passes 1 and multiplies by u again, so G[0] never enters. An empty list gives 0.
double polynomial(const std::vector<double>& c, double u, std::size_t from = 0)
{
    double s = 0;
    for (std::size_t k = c.size(); k-- > from;)
        s = s * u + c[k];
    return s;
}

// hbar^2 / (2 mu), cm-1 A^2: B(x) x^2 of centrifugal.h.
double kineticConstant(double mass) { return rotationalFunction(1.0, mass); }

// Q(u) = (G(U) - G(u)) / (U - u) = sum_k G_k sum_{j<k} U^j u^(k-1-j), without cancellation.
double quotient(const std::vector<double>& G, double U, double u)
{
    // s_k = sum_{j<k} U^(k-1-j) u^j: s_1 = 1, s_(k+1) = U s_k + u^k.
    double q = 0, s = 1, uPow = 1;
    // With G = {0, 1000, -10}, U = 3 and u = 1: q = 1000, then s = 3 + 1 = 4 and q = 1000 - 40 =
    // 960, which equals (2910 - 990) / 2. At u = U the sum becomes dG/du, so nothing is divided by
    // 0.
    for (std::size_t k = 1; k < G.size(); ++k) {
        q += G[k] * s;
        uPow *= u;
        s = U * s + uPow;
    }
    return q;
}

struct Pair {
    double inner, outer;
};

// Solves r+ - r- = 2f together with r- r+ = f/g. U must be above 0: at 0 both integrals vanish and
// f/g is 0/0.
Pair turningPoints(const RkrConstants& c, double U)
{
    const auto [f, g] = kleinIntegrals(c, U - 0.5);
    const double root = std::sqrt(f / g + f * f);
    return {root - f, root + f};
}

} // namespace

double rkrG(const RkrConstants& c, double v) { return polynomial(c.G, v + 0.5, 1) * (v + 0.5); }

double rkrGPrime(const RkrConstants& c, double v)
{
    const double u = v + 0.5;
    double s = 0;
    for (std::size_t k = c.G.size(); k-- > 1;)
        s = s * u + static_cast<double>(k) * c.G[k];
    return s;
}

double rkrB(const RkrConstants& c, double v) { return polynomial(c.B, v + 0.5); }

std::pair<double, double> kleinIntegrals(const RkrConstants& c, double v)
{
    const double U = v + 0.5;
    const double K = kineticConstant(c.mass);
    const GaussLegendre& rule = quadrature();
    double fSum = 0, gSum = 0;
    for (std::size_t i = 0; i < rule.t.size(); ++i) {
        const double t = rule.t[i];
        const double u = U * (1 - t * t);
        // The quotient is the mean slope of G between u and U, so it stays above 0 when dG/dv does
        // up to U.
        const double weight = rule.w[i] / std::sqrt(quotient(c.G, U, u));
        fSum += weight;
        gSum += weight * polynomial(c.B, u);
    }
    const double scale = 2 * std::sqrt(U);
    return {std::sqrt(K) * scale * fSum, scale * gSum / std::sqrt(K)};
}

RkrOutcome rkr(const RkrConstants& c, int steps)
{
    using Kind = RkrError::Kind;
    // The comparison is negated so that a NaN mass is refused as well; the same form serves the
    // later checks.
    if (!(c.mass > 0) || !std::isfinite(c.mass))
        return RkrError{Kind::Mass};
    for (double a : c.G)
        if (!std::isfinite(a))
            return RkrError{Kind::NotFinite};
    for (double a : c.B)
        if (!std::isfinite(a))
            return RkrError{Kind::NotFinite};
    if (!std::isfinite(c.Te) || (c.vmax && !std::isfinite(*c.vmax)))
        return RkrError{Kind::NotFinite};
    if (c.G.size() < 2 || !(rkrGPrime(c, -0.5) > 0))
        return RkrError{Kind::NoVibration};
    if (!(rkrB(c, -0.5) > 0))
        return RkrError{Kind::NoRotation};
    // The wall exponent below needs the last but one turning point. With 2 steps or more that is
    // never the bottom, and its U is at least Umax / 4, so a small step down from it stays above
    // 0.
    steps = std::max(steps, 2);

    // Where dG/dv first reaches 0: scanned in steps of 1/16 of a level, then bisected.
    RkrCurve curve;
    {
        const double scanTop = 1e4;
        double a = -0.5;
        for (double v = -0.5 + 1.0 / 16; v <= scanTop; v += 1.0 / 16) {
            if (!(rkrGPrime(c, v) > 0)) {
                double lo = a, hi = v;
                // dG/dv is above 0 at lo and not at hi throughout, so the v kept is on the bound
                // side of the zero.
                for (int i = 0; i < 60; ++i) {
                    const double mid = 0.5 * (lo + hi);
                    (rkrGPrime(c, mid) > 0 ? lo : hi) = mid;
                }
                curve.vDissociation = lo;
                break;
            }
            a = v;
        }
    }
    if (c.vmax) {
        curve.vmax = *c.vmax;
    } else {
        if (!curve.vDissociation)
            return RkrError{Kind::NoLimit};
        // For G = {0, 1000, -10}, dG/dv reaches 0 at u = 50, v = 49.5, and vmax becomes
        // floor(48.5) = 48.
        curve.vmax = std::floor(*curve.vDissociation - 1);
    }
    if (!(curve.vmax >= 0))
        return RkrError{Kind::VmaxTooLow, curve.vmax};
    const double Umax = curve.vmax + 0.5;
    // dG/dv and B(v) must stay above 0 up to vmax (and a little beyond, for the slopes).
    for (int i = 0; i <= 4 * steps; ++i) {
        const double v = -0.5 + Umax * (1 + 1e-6) * i / (4.0 * steps);
        if (!(rkrGPrime(c, v) > 0) || !(rkrB(c, v) > 0))
            return RkrError{Kind::BeyondTop, v};
    }

    const double K = kineticConstant(c.mass);
    curve.re = std::sqrt(K / rkrB(c, -0.5));
    // The bottom is entered directly, since turningPoints cannot take U = 0.
    curve.turning.push_back({-0.5, c.Te, curve.re, curve.re});
    for (int i = 1; i <= steps; ++i) {
        const double s = static_cast<double>(i) / steps;
        const double U = Umax * s * s;
        const Pair r = turningPoints(c, U);
        const RkrTurningPoint& last = curve.turning.back();
        // Strict order here is what makes x ascend without duplicates in the final list. `last`
        // refers into the vector, so it must not be used after the push_back.
        if (!(r.inner > 0) || !(r.inner < last.inner) || !(r.outer > last.outer) || !std::isfinite(r.outer))
            return RkrError{Kind::InnerTurnsBack, U - 0.5};
        curve.turning.push_back({U - 0.5, c.Te + rkrG(c, U - 0.5), r.inner, r.outer});
    }

    // Slopes of the walls at the top: dV/dr = (dG/dv) / (dr/dv), dr/dv by a backward difference.
    const RkrTurningPoint& top = curve.turning.back();
    const double dU = 1e-5 * Umax;
    const Pair below = turningPoints(c, Umax - dU);
    const double dG = rkrG(c, curve.vmax) - rkrG(c, curve.vmax - dU);
    // r- shrinks as v grows, so the difference is negative and the minus sign makes the slope
    // positive. The step dU cancels between dG and dr.
    const double innerSlope = -dG / (top.inner - below.inner); // -dV/dr > 0 on the inner wall
    const double outerSlope = dG / (top.outer - below.outer);  // dV/dr > 0 on the outer limb
    if (!(innerSlope > 0) || !(outerSlope > 0) || !std::isfinite(innerSlope) || !std::isfinite(outerSlope))
        return RkrError{Kind::InnerTurnsBack, curve.vmax};

    // The inner wall's exponent from the slope one step further down.
    const RkrTurningPoint& second = curve.turning[curve.turning.size() - 2];
    const double U2 = second.v + 0.5;
    const Pair below2 = turningPoints(c, U2 - dU);
    const double dG2 = rkrG(c, second.v) - rkrG(c, second.v - dU);
    const double innerSlope2 = -dG2 / (second.inner - below2.inner);
    curve.innerSlope = innerSlope;
    // On an exponential wall the slopes at two radii have the ratio exp(b times their distance),
    // which gives b. If the wall does not steepen inwards, b is 0 and the wall is straight.
    curve.innerB = innerSlope > innerSlope2 && innerSlope2 > 0
                       ? std::log(innerSlope / innerSlope2) / (second.inner - top.inner)
                       : 0;
    // The slope of D - C6 / r^6 is 6 C6 / r^7; D then follows from the value at the same point.
    curve.outerC6 = outerSlope * std::pow(top.outer, 7) / 6;
    curve.outerD = top.energy + curve.outerC6 / std::pow(top.outer, 6);

    const double r1 = top.inner, V1 = top.energy, b = curve.innerB, S1 = innerSlope;
    auto innerWall = [&](double r) {
        return b > 0 ? V1 + (S1 / b) * (std::exp(-b * (r - r1)) - 1) : V1 + S1 * (r1 - r);
    };
    // The inner wall reaches up to twice the well's depth above vmax's level, or to r1 / 2.
    const double target = V1 + (V1 - c.Te);
    // Inverts innerWall for the target height. With a rise of 10000, b = 20 and S1 = 200000, the
    // logarithm is ln 2 and rEnd lies about 0.035 inside r1.
    double rEnd = b > 0 ? r1 - std::log(1 + (target - V1) * b / S1) / b : r1 - (target - V1) / S1;
    rEnd = std::max(rEnd, 0.5 * r1);
    const int innerCount = 10, outerCount = 20;
    std::vector<double>& x = curve.points.x;
    std::vector<double>& V = curve.points.V;
    // Stops short of r1, which the next loop adds as the top turning point.
    for (int i = 0; i < innerCount; ++i) {
        const double r = rEnd + (r1 - rEnd) * i / innerCount;
        x.push_back(r);
        V.push_back(innerWall(r));
    }
    // Runs from vmax down to index 1; index 0 is the bottom, where both walls meet, and is added
    // once afterwards.
    for (std::size_t i = curve.turning.size(); i-- > 1;) {
        x.push_back(curve.turning[i].inner);
        V.push_back(curve.turning[i].energy);
    }
    x.push_back(curve.re);
    V.push_back(c.Te);
    for (std::size_t i = 1; i < curve.turning.size(); ++i) {
        x.push_back(curve.turning[i].outer);
        V.push_back(curve.turning[i].energy);
    }
    // The outer limb reaches as far again beyond r+ as the well is wide at vmax.
    const double rOuter = top.outer, width = top.outer - top.inner;
    for (int i = 1; i <= outerCount; ++i) {
        const double r = rOuter + width * i / outerCount;
        x.push_back(r);
        V.push_back(curve.outerD - curve.outerC6 / std::pow(r, 6));
    }
    return curve;
}

std::variant<RkrCheck, RunError> rkrCheck(const RkrCurve& curve, const RkrConstants& c, int points, double tolerance)
{
    RkrCheck check;
    check.points = points;
    check.tolerance = tolerance;
    Problem p;
    p.grid = Grid{curve.points.x.front(), curve.points.x.back(), static_cast<double>(points)};
    p.mass = c.mass;
    PointCurve list = curve.points;
    list.resample = true;
    p.potential = std::move(list);
    p.levels = {LevelRequest::Kind::Count, static_cast<int>(std::floor(curve.vmax)) + 1};
    SolveOutcome outcome = solve(p);
    if (const RunError* e = std::get_if<RunError>(&outcome))
        return *e;
    const Result& r = std::get<Result>(outcome);
    const int count = std::min(r.levelCount(), static_cast<int>(std::floor(curve.vmax)) + 1);
    const double K = kineticConstant(c.mass);
    const std::span<const double> x = r.x();
    bool holding = true;
    for (int v = 0; v < count; ++v) {
        RkrCheckRow row;
        row.v = v;
        // Taking both energies from v = 0 removes Te and the zero-point energy from the
        // comparison.
        row.G = rkrG(c, v) - rkrG(c, 0);
        row.E = r.levels()[static_cast<std::size_t>(v)] - r.levels()[0];
        row.B = rkrB(c, v);
        const std::span<const double> psi = r.vector(v);
        double b = 0;
        for (std::size_t i = 0; i < psi.size(); ++i)
            b += psi[i] * psi[i] * (K / (x[i] * x[i]));
        row.Bcalc = b;
        // One level outside the tolerance ends the run for good, so a later level that agrees
        // again does not raise heldTo.
        if (holding && std::abs(row.E - row.G) <= tolerance)
            check.heldTo = v;
        else
            holding = false;
        check.rows.push_back(row);
    }
    // The row v = 0 compares 0 with 0 and proves nothing, so holding only there counts as not
    // holding.
    if (check.heldTo == 0)
        check.heldTo = -1;
    return check;
}

} // namespace quorin
