/*
 * Turns rovibrational levels and their wavefunctions into a list of lines, and that list into a
 * stick or broadened spectrum. lineList checks its input, tabulates the dipole on the grid, then
 * adds the levels and sums Q over them before any line is made, because each intensity divides by
 * Q. Lines come from pairs of J that differ by one: the grid sum of the moment feeds the Einstein
 * A, and A feeds the intensity. Levels and lines are tied by index, so the level array must keep
 * its order once lines exist. lineSpectrum needs only the wavenumbers and intensities of the
 * finished list.
 */
#include "engine/line_list.h"

#include <algorithm>
#include <cmath>

#include <cerf.h>

#include "engine/tabulated.h"
#include "engine/thermo.h"
#include "engine/units.h"

namespace quorin {

namespace {

// Gaussian units: h in erg s, c in cm/s, a dipole of 1 D is 1e-18 esu cm (as for the
// Franck-Condon bands, so that a band's A and its lines' A agree to the bit in their factor).
constexpr double kPlanckErgS = kPlanck * 1e7;
constexpr double kLightCmPerS = static_cast<double>(kLightSpeed) * 100;
constexpr double kDebyeSquared = 1e-36;
constexpr double kLineEinsteinA = (64 * (kPi * kPi) * (kPi * kPi)) / (3 * kPlanckErgS) * kDebyeSquared;
constexpr double kLn2 = 0.69314718055994531;
// Serves the intensity and the line profiles; kPi enters here only through the Einstein factor.
constexpr double kTruePi = 3.14159265358979323846;

template <class Values>
bool allFinite(const Values& v)
{
    return std::all_of(v.begin(), v.end(), [](double a) { return std::isfinite(a); });
}

// Must pass before dipoleValues runs, which takes the last coefficient of a polynomial and the
// first and last points of a table without looking whether they exist.
bool dipoleUsable(const TransitionDipole& d)
{
    if (const auto* c = std::get_if<DipoleConstant>(&d.function))
        return std::isfinite(c->value);
    if (const auto* p = std::get_if<DipolePolynomial>(&d.function))
        return !p->c.empty() && allFinite(p->c) && std::isfinite(p->x0);
    const auto& t = std::get<DipoleTable>(d.function);
    return usableList(PointCurve{t.x, t.mu}) && allFinite(t.x) && allFinite(t.mu);
}

// mu(x(i)) in debye: the polynomial by Horner's scheme, the table by a natural cubic spline with
// its end values held outside, as for the Franck-Condon moments.
std::vector<double> dipoleValues(const TransitionDipole& d, std::span<const double> x)
{
    std::vector<double> mu(x.size());
    if (const auto* c = std::get_if<DipoleConstant>(&d.function)) {
        std::fill(mu.begin(), mu.end(), c->value);
    } else if (const auto* p = std::get_if<DipolePolynomial>(&d.function)) {
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double u = x[i] - p->x0;
            double value = p->c.back();
            // Runs from the second highest coefficient down to c[0]; a single coefficient skips
            // the loop and gives a constant. For c = {1, 2, 3}, x0 = 1 and x = 3, u is 2 and the
            // value goes 3, 3 * 2 + 2 = 8, 8 * 2 + 1 = 17.
            for (std::size_t k = p->c.size() - 1; k-- > 0;)
                value = value * u + p->c[k];
            mu[i] = value;
        }
    } else {
        const auto& t = std::get<DipoleTable>(d.function);
        const PointCurve curve{t.x, t.mu};
        std::vector<double> y2;
        spline(curve, y2);
        for (std::size_t i = 0; i < x.size(); ++i) {
            bool bad = false;
            if (x[i] <= t.x.front())
                mu[i] = t.mu.front();
            else if (x[i] >= t.x.back())
                mu[i] = t.mu.back();
            else
                mu[i] = splint(curve, y2, x[i], bad);
        }
    }
    // The conversion comes last and covers all three forms, so coefficients and table values stay
    // in the user's unit while every later moment is in debye.
    if (d.unit == DipoleUnit::AtomicUnits)
        for (double& m : mu)
            m = m * kDebyePerAtomicUnit;
    return mu;
}

double weightOf(const SpinWeights& w, int J) { return J % 2 == 0 ? w.even : w.odd; }

// Zero is allowed: it removes the levels of that parity. NaN and infinity are refused here because
// they would spread through g into Q and from there into every intensity.
bool weightsUsable(const SpinWeights& w)
{
    return std::isfinite(w.even) && std::isfinite(w.odd) && w.even >= 0 && w.odd >= 0;
}

// <a|mu|b> of every pair of levels of two J: rows the levels of a, columns those of b, each a
// plain sum over the grid in the order of the points.
std::vector<double> moments(const RovibJ& a, const RovibJ& b, const std::vector<double>& mu, std::size_t n)
{
    // Both sets must hold n values per level on the same grid points, since the sum pairs them by
    // index; no grid spacing enters. The dipole is multiplied into each column of b once and
    // reused for all levels of a. Element (v, u) lands at v * kb + u, the layout addLines reads.
    const int ka = a.count();
    const int kb = b.count();
    std::vector<double> out(static_cast<std::size_t>(ka) * static_cast<std::size_t>(kb));
    std::vector<double> weighted(n);
    for (int u = 0; u < kb; ++u) {
        const double* zb = b.vectors.data() + static_cast<std::size_t>(u) * n;
        for (std::size_t i = 0; i < n; ++i)
            weighted[i] = mu[i] * zb[i];
        for (int v = 0; v < ka; ++v) {
            const double* za = a.vectors.data() + static_cast<std::size_t>(v) * n;
            double s = 0;
            for (std::size_t i = 0; i < n; ++i)
                s += za[i] * weighted[i];
            out[static_cast<std::size_t>(v) * static_cast<std::size_t>(kb) + static_cast<std::size_t>(u)] = s;
        }
    }
    return out;
}

} // namespace

std::optional<SpinWeights> homonuclearSpinWeights(double I, SigmaSymmetry symmetry)
{
    // Written as !(I >= 0) so that NaN is refused too. Doubling a whole or half-whole spin gives a
    // whole number, so 3/2 passes (2I = 3) and 0.7 does not (2I = 1.4).
    if (!(I >= 0) || !std::isfinite(I) || std::floor(2 * I) != 2 * I || I > 100)
        return std::nullopt;
    const bool boson = std::floor(I) == I;
    const double symmetric = boson ? (2 * I + 1) * (I + 1) : (2 * I + 1) * I;
    const double antisymmetric = boson ? (2 * I + 1) * I : (2 * I + 1) * (I + 1);
    // Even J symmetric in the exchange of the nuclei for Sigma g+ and Sigma u-.
    const bool evenSymmetric = symmetry == SigmaSymmetry::GPlus || symmetry == SigmaSymmetry::UMinus;
    return evenSymmetric ? SpinWeights{symmetric, antisymmetric} : SpinWeights{antisymmetric, symmetric};
}

std::string_view branchName(Branch b) { return b == Branch::P ? "P" : "R"; }

double honlLondon(int Jupper, int Jlower)
{
    // For J' = 2 the two possible lines give 2 (from J'' = 1) and 3 (from J'' = 3), together 5 =
    // 2J' + 1.
    if (Jupper == Jlower + 1)
        return static_cast<double>(Jlower) + 1;
    if (Jupper == Jlower - 1 && Jupper >= 0)
        return static_cast<double>(Jlower);
    return 0;
}

double lineEinsteinA(double nu, double moment, int Jupper, int Jlower)
{
    // Also catches NaN. A pair without a positive wavenumber emits nothing.
    if (!(nu > 0))
        return 0;
    const double s = honlLondon(Jupper, Jlower);
    return kLineEinsteinA * ((nu * nu) * nu) * (moment * moment) * (s / (2 * static_cast<double>(Jupper) + 1));
}

double hitranIntensity(double A, double gUpper, double lowerEnergy, double nu, double Q, double temperature)
{
    const double kT = kTWavenumbers(temperature);
    // expm1 keeps the digits of 1 - exp(-nu / kT) when nu is small against kT, as in pure
    // rotation, where the plain difference would cancel. nu and Q must be above 0, or the division
    // fails; lineList ensures both before it calls.
    return A * gUpper * std::exp(-lowerEnergy / kT) * (-std::expm1(-nu / kT)) / (8 * kTruePi * kLightCmPerS * (nu * nu) * Q);
}

PartitionValue partitionFunction(std::span<const LineLevel> levels, std::span<const char> edge, double temperature)
{
    const double kT = kTWavenumbers(temperature);
    PartitionValue out;
    double atEdge = 0;
    for (std::size_t k = 0; k < levels.size(); ++k) {
        const double term = levels[k].g * std::exp(-levels[k].energy / kT);
        out.Q += term;
        // edge may be shorter than levels or empty; levels past its end count in Q but not in the
        // edge share.
        if (k < edge.size() && edge[k])
            atEdge += term;
    }
    // An empty list, or one whose terms all underflow, has Q = 0 and gets a share of 0 instead of
    // 0 / 0.
    out.edgeShare = out.Q > 0 ? atEdge / out.Q : 0;
    return out;
}

std::vector<char> edgeLevels(const LineList& list, int JmaxLower, int JmaxUpper)
{
    std::vector<char> edge(list.levels.size(), 0);
    for (std::size_t k = 0; k < list.levels.size(); ++k) {
        const LineLevel& l = list.levels[k];
        const int Jmax = l.state == 0 ? JmaxLower : JmaxUpper;
        // Relies on levels being grouped by state, then J, with v rising: the highest v is the one
        // whose successor has another J or state, or is missing. A J that keeps only v = 0 is
        // therefore marked as well.
        const bool lastV = k + 1 == list.levels.size() || list.levels[k + 1].state != l.state || list.levels[k + 1].J != l.J;
        edge[k] = (l.J == Jmax || lastV) ? 1 : 0;
    }
    return edge;
}

LineListOutcome lineList(const RovibLevels& lower, const RovibLevels* upper, const LineListOptions& options,
                         RunObserver* observer)
{
    using Kind = LineListError::Kind;
    // J = 0 must hold a level because its first energy becomes the zero of all term values.
    if (lower.J.empty() || lower.J[0].count() == 0)
        return LineListError{Kind::NoLevels};
    // The comparison is exact, not within a tolerance, because moments multiplies the two
    // wavefunctions point by point and x is taken from the lower curve alone.
    if (upper && (upper->points != lower.points || upper->x != lower.x || upper->problem.mass != lower.problem.mass))
        return LineListError{Kind::Grid};
    if (!(options.temperature > 0) || !std::isfinite(options.temperature))
        return LineListError{Kind::Temperature};
    if (options.Te && !std::isfinite(*options.Te))
        return LineListError{Kind::Te};
    const SpinWeights upperWeights = options.upperWeights.value_or(options.lowerWeights);
    if (!weightsUsable(options.lowerWeights) || !weightsUsable(upperWeights))
        return LineListError{Kind::SpinWeight};
    if (!dipoleUsable(options.dipole))
        return LineListError{Kind::DipoleFunction};
    const std::vector<double> mu = dipoleValues(options.dipole, lower.x);
    // Finite coefficients can still overflow on the grid, so the tabulated values need their own
    // check.
    if (!allFinite(mu))
        return LineListError{Kind::DipoleNotFinite};

    LineList out;
    out.temperature = options.temperature;
    out.electronic = upper != nullptr;
    // Taken from the curve, not from the list, so the zero stays the same even when even J has
    // weight 0 and that level is left out.
    out.zero = lower.J[0].energy[0];
    if (upper)
        out.Te = options.Te.value_or(upper->minimum - lower.minimum);
    // One constant moves the upper curve onto the common scale. With Te = 20000, minima 50 (upper)
    // and 10 (lower) and zero = 110, the shift is 20000 - 50 - 100 = 19850, so an upper level at
    // 150 gets the term value 20000.
    const double upperShift = upper ? out.Te - upper->minimum - (out.zero - lower.minimum) : 0;

    // The levels: index[state][J] is the list index of (v = 0, J). Levels of nuclear-spin
    // weight 0 do not exist and are left out (index -1 for each of their v).
    std::vector<std::vector<int>> first[2];
    // Call it for the lower curve first: edgeLevels and the stored indices depend on levels being
    // appended by state, J and v.
    const auto addLevels = [&](const RovibLevels& curve, int state, const SpinWeights& w, double shift) {
        auto& index = first[state];
        index.resize(curve.J.size());
        for (std::size_t j = 0; j < curve.J.size(); ++j) {
            const int J = static_cast<int>(j);
            const double g = (2 * static_cast<double>(J) + 1) * weightOf(w, J);
            // Filled before the weight is tested, so addLines can look up any v of any J and find
            // -1 for an omitted level.
            index[j].assign(static_cast<std::size_t>(curve.J[j].count()), -1);
            if (g == 0)
                continue;
            for (int v = 0; v < curve.J[j].count(); ++v) {
                const double e = state == 0 ? curve.J[j].energy[static_cast<std::size_t>(v)] - out.zero
                                            : curve.J[j].energy[static_cast<std::size_t>(v)] + shift;
                index[j][static_cast<std::size_t>(v)] = static_cast<int>(out.levels.size());
                out.levels.push_back({state, v, J, e, g, curve.J[j].kind[static_cast<std::size_t>(v)]});
            }
        }
    };
    addLevels(lower, 0, options.lowerWeights, 0);
    if (upper)
        addLevels(*upper, 1, upperWeights, upperShift);

    const int JmaxUpper = upper ? upper->Jmax : lower.Jmax;
    const std::vector<char> edge = edgeLevels(out, lower.Jmax, JmaxUpper);
    const PartitionValue pf = partitionFunction(out.levels, edge, options.temperature);
    out.Q = pf.Q;
    out.edgeShare = pf.edgeShare;
    // Q is 0 when both weights are 0, for example. Stopping here protects the division by Q in
    // every intensity.
    if (!std::isfinite(out.Q) || !(out.Q > 0))
        return LineListError{Kind::NotFinite};

    const std::size_t n = static_cast<std::size_t>(lower.points);
    // One pair of level sets: a (lower curve, J = ja) and b (J = jb of the upper curve, or of the
    // lower within one curve). Each pair of levels gives a line from the higher to the lower.
    const auto addLines = [&](int ja, int stateB, int jb) {
        const RovibLevels& curveB = stateB == 0 ? lower : *upper;
        // A partner outside the curve is normal at the ends of the J loop: j - 1 is -1 at j = 0,
        // and j + 1 can pass the last J.
        if (jb < 0 || jb >= static_cast<int>(curveB.J.size()))
            return;
        const RovibJ& a = lower.J[static_cast<std::size_t>(ja)];
        const RovibJ& b = curveB.J[static_cast<std::size_t>(jb)];
        if (a.count() == 0 || b.count() == 0)
            return;
        const std::vector<double> m = moments(a, b, mu, n);
        for (int va = 0; va < a.count(); ++va) {
            const int ia = first[0][static_cast<std::size_t>(ja)][static_cast<std::size_t>(va)];
            if (ia < 0)
                continue;
            for (int vb = 0; vb < b.count(); ++vb) {
                const int ib = first[stateB][static_cast<std::size_t>(jb)][static_cast<std::size_t>(vb)];
                if (ib < 0)
                    continue;
                const LineLevel& la = out.levels[static_cast<std::size_t>(ia)];
                const LineLevel& lb = out.levels[static_cast<std::size_t>(ib)];
                // Between two curves b is always the upper level. Within one curve energy decides,
                // so one pair of J gives both branches: v = 1, J = 3 above v = 0, J = 4 is a P
                // line, while v = 1, J = 4 above v = 0, J = 3 is an R line.
                const bool bUpper = stateB == 1 || lb.energy > la.energy;
                const int iu = bUpper ? ib : ia;
                const int il = bUpper ? ia : ib;
                const LineLevel& lu = out.levels[static_cast<std::size_t>(iu)];
                const LineLevel& ll = out.levels[static_cast<std::size_t>(il)];
                const double nu = lu.energy - ll.energy;
                // Drops pairs of equal energy, and upper-curve levels that lie below their
                // lower-curve partner.
                if (!(nu > 0))
                    continue;
                Line line;
                line.upper = iu;
                line.lower = il;
                line.branch = lu.J > ll.J ? Branch::R : Branch::P;
                line.wavenumber = nu;
                // Rows follow a and columns b, whichever is the upper level; the wavefunctions are
                // real, so the moment is the same both ways.
                line.moment = m[static_cast<std::size_t>(va) * static_cast<std::size_t>(b.count()) + static_cast<std::size_t>(vb)];
                line.honlLondon = honlLondon(lu.J, ll.J);
                line.A = lineEinsteinA(nu, line.moment, lu.J, ll.J);
                line.intensity = hitranIntensity(line.A, lu.g, ll.energy, nu, out.Q, options.temperature);
                out.lines.push_back(line);
            }
        }
    };
    for (int j = 0; j <= lower.Jmax; ++j) {
        if (observer && observer->stopRequested())
            return LineListError{Kind::Cancelled};
        // Two curves need both neighbours of j, since (j, j + 1) and (j + 1, j) are different
        // pairs. Within one curve they are the same pair, and taking both would list each line
        // twice.
        if (upper) {
            addLines(j, 1, j - 1);
            addLines(j, 1, j + 1);
        } else {
            addLines(j, 0, j + 1);
        }
    }
    for (const Line& l : out.lines)
        if (!std::isfinite(l.A) || !std::isfinite(l.intensity) || !std::isfinite(l.moment))
            return LineListError{Kind::NotFinite};
    // Lines leave in rising wavenumber, and equal ones keep the order in which they were made. The
    // level indices inside each line stay valid because only the lines move.
    std::stable_sort(out.lines.begin(), out.lines.end(), [](const Line& a, const Line& b) {
        return a.wavenumber < b.wavenumber;
    });
    return out;
}

std::variant<LineSpectrum, LineSpectrumError> lineSpectrum(const LineList& list, const LineSpectrumOptions& options,
                                                           RunObserver* observer)
{
    LineSpectrum s;
    std::vector<std::pair<double, double>> sticks;
    // Lines of zero intensity are dropped first, so that they cannot stretch the grid, whose ends
    // come from the outermost sticks.
    for (const Line& l : list.lines)
        if (l.intensity > 0)
            sticks.emplace_back(l.wavenumber, l.intensity);
    std::stable_sort(sticks.begin(), sticks.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // An empty list gives an empty spectrum for every profile, before any width is checked.
    if (options.profile == LineProfile::Sticks || sticks.empty()) {
        for (const auto& [nu, S] : sticks) {
            s.wavenumber.push_back(nu);
            s.value.push_back(S);
        }
        return s;
    }
    const double wg = options.gaussianFwhm;
    const double wl = options.lorentzianFwhm;
    const bool gaussian = options.profile == LineProfile::Gaussian;
    const bool lorentzian = options.profile == LineProfile::Lorentzian;
    const auto usable = [](double w) { return std::isfinite(w) && w > 0 && w <= kMaxFwhm; };
    // Only the widths the chosen profile uses are checked; the other may keep its default of 0.
    if ((gaussian && !usable(wg)) || (lorentzian && !usable(wl))
        || (options.profile == LineProfile::Voigt && !(usable(wg) && usable(wl))))
        return LineSpectrumError::Width;
    // The width of the profile: the Voigt's by Olivero and Longbothum's approximation (0.02%).
    const double width = gaussian ? wg : lorentzian ? wl : 0.5346 * wl + std::sqrt(0.2166 * wl * wl + wg * wg);
    // A step of 0 or below selects a tenth of the width. A step wider than the line is refused,
    // since the grid could miss the peak.
    const double step = options.step > 0 ? options.step : width / 10;
    if (!std::isfinite(step) || step > width)
        return LineSpectrumError::Width;
    // Lorentzian wings fall only as 1 / d^2: at 20 widths 1/1601 of the peak remains, at 100
    // widths 1/40001. A Gaussian is down to 2^-100 at 5 widths, so shorter limits suffice.
    const double reach = (gaussian ? 5 : 20) * width;
    const double window = (gaussian ? 8 : 100) * width;
    const double from = sticks.front().first - reach;
    const double to = sticks.back().first + reach;
    // Counted in double and compared before the cast, because converting a value too large for
    // size_t is undefined. One Gaussian line of width 1 with step 0.5 spans 10 and gets 10 / 0.5 +
    // 1 = 21 points.
    const double count = std::floor((to - from) / step) + 1;
    if (!(count <= kMaxSpectrumPoints))
        return LineSpectrumError::TooManyPoints;
    const auto npts = static_cast<std::size_t>(count);
    s.wavenumber.resize(npts);
    s.value.assign(npts, 0.0);
    for (std::size_t i = 0; i < npts; ++i)
        s.wavenumber[i] = from + static_cast<double>(i) * step;
    // sigma and gamma (half the Lorentzian FWHM) are the parameters voigt takes. With wg = 0 norm
    // and rate are not finite, but only the Gaussian branch reads them.
    const double sigma = wg / (2 * std::sqrt(2 * kLn2));
    const double gamma = wl / 2;
    const double norm = (2 / wg) * std::sqrt(kLn2 / kTruePi);
    const double rate = (4 * kLn2) / (wg * wg);
    for (std::size_t j = 0; j < sticks.size(); ++j) {
        if (j % 64 == 0 && observer && observer->stopRequested())
            return LineSpectrumError::Cancelled;
        const auto [nu0, S] = sticks[j];
        // Clamped at 0 because the window is wider than the margin of the grid. With the line at
        // 1000, width 1, step 0.5 and from = 995, the Gaussian window starts at 992, index -6, and
        // the sum begins at point 0.
        const auto begin = static_cast<std::size_t>(std::max(0.0, std::ceil((nu0 - window - from) / step)));
        for (std::size_t i = begin; i < npts; ++i) {
            const double d = s.wavenumber[i] - nu0;
            // Wavenumbers rise along the grid, so every later point is out of the window too.
            if (d > window)
                break;
            double g = 0;
            if (gaussian)
                g = norm * std::exp(-rate * (d * d));
            else if (lorentzian)
                g = (gamma / kTruePi) / (d * d + gamma * gamma);
            else
                g = voigt(d, sigma, gamma);
            // Added, not assigned, so that overlapping lines sum. Each profile has unit area, so a
            // line contributes its intensity S as area, apart from the wings cut off.
            s.value[i] += S * g;
        }
    }
    return s;
}

} // namespace quorin
