#include "engine/franck_condon.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <system_error>
#include <thread>

#include "engine/overlap_kernels.h"
#include "engine/tabulated.h"
#include "engine/thermo.h"
#include "engine/units.h"

namespace quorin {

namespace overlap_kernels {
Product portableProduct()
{
    return &product;
}
} // namespace overlap_kernels

namespace {

using Kind = FranckCondonError::Kind;

FranckCondonError refusal(Kind kind, double lower0 = 0, double upper0 = 0)
{
    FranckCondonError e;
    e.kind = kind;
    e.lower[0] = lower0;
    e.upper[0] = upper0;
    return e;
}

// ---- The matrix product of the overlaps ------------------------------------------------------

bool avx2Usable()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool usable = __builtin_cpu_supports("avx2") && overlap_kernels::avx2Product() != nullptr;
    return usable;
#else
    return false;
#endif
}

/// Products of at least this many multiplications are shared out among threads.
constexpr double kThreadedWork = 4e6;
/// Most threads one product uses.
constexpr unsigned kMaxThreads = 4;

/// The product of the operands, by the AVX2 build where the processor has it. Every element
/// is the same sum in the same order whichever thread computes it and however the columns of
/// A are grouped, so a large product is split by rows of C among the cores with the same bits
/// as one thread.
void productAtB(const overlap_kernels::Operands& o)
{
    const overlap_kernels::Product product = avx2Usable() ? overlap_kernels::avx2Product() : overlap_kernels::portableProduct();
    const auto rows = [&](int first, int last) {
        overlap_kernels::Operands part = o;
        part.A = o.A + static_cast<std::size_t>(first) * static_cast<std::size_t>(o.n);
        part.ra = last - first;
        for (int g = 0; g < o.groups; ++g)
            part.out[g] = o.out[g] + static_cast<std::size_t>(first) * static_cast<std::size_t>(o.kb);
        product(part);
    };
    const double work = static_cast<double>(o.ra) * static_cast<double>(o.groups * o.kb) * static_cast<double>(o.n);
    const unsigned cores = std::max(1u, std::min(std::thread::hardware_concurrency(), kMaxThreads));
    const int parts = work >= kThreadedWork ? static_cast<int>(std::min<unsigned>(cores, static_cast<unsigned>(o.ra / 6) + 1)) : 1;
    const int chunk = ((o.ra + parts - 1) / parts + 5) / 6 * 6;
    std::vector<std::thread> helpers;
    int next = chunk;
    try {
        for (int p = 1; p < parts && next < o.ra; ++p, next += chunk) {
            const int first = next, last = std::min(o.ra, next + chunk);
            helpers.emplace_back([&rows, first, last] { rows(first, last); });
        }
    } catch (const std::system_error&) {
        // No thread to be had: this one computes the rest.
    }
    rows(0, std::min(o.ra, chunk));
    if (next < o.ra)
        rows(next, o.ra);
    for (std::thread& t : helpers)
        t.join();
}

// ---- Checks ----------------------------------------------------------------------------------

bool curveFits(const CurveLevels& c)
{
    const std::size_t n = c.x.size();
    const std::size_t k = c.levels.size();
    return n > 0 && k > 0 && k <= n && c.vectors.size() == n * k;
}

template <class Values>
bool allFinite(const Values& v)
{
    return std::all_of(v.begin(), v.end(), [](double a) { return std::isfinite(a); });
}

bool dipoleFunctionUsable(const TransitionDipole& d)
{
    if (const auto* c = std::get_if<DipoleConstant>(&d.function))
        return std::isfinite(c->value);
    if (const auto* p = std::get_if<DipolePolynomial>(&d.function))
        return !p->c.empty() && allFinite(p->c) && std::isfinite(p->x0);
    const auto& t = std::get<DipoleTable>(d.function);
    return usableList(PointCurve{t.x, t.mu}) && allFinite(t.x) && allFinite(t.mu);
}

/// mu(x(i)) in debye at each grid point.
std::vector<double> dipoleOnGrid(const TransitionDipole& d, std::span<const double> x)
{
    std::vector<double> mu(x.size());
    if (const auto* c = std::get_if<DipoleConstant>(&d.function)) {
        std::fill(mu.begin(), mu.end(), c->value);
    } else if (const auto* p = std::get_if<DipolePolynomial>(&d.function)) {
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double u = x[i] - p->x0;
            double value = p->c.back();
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
    if (d.unit == DipoleUnit::AtomicUnits)
        for (double& m : mu)
            m = m * kDebyePerAtomicUnit;
    return mu;
}

/// Boltzmann populations of levels (cm-1, ascending) at T (K), normalised over the list.
std::vector<double> populations(std::span<const double> levels, double temperature)
{
    std::vector<double> p(levels.size(), 0.0);
    // At 0 K, and at a temperature so low that kT rounds to 0, only the lowest level is populated.
    const double kT = kTWavenumbers(temperature);
    if (!(kT > 0)) {
        p[0] = 1;
        return p;
    }
    double q = 0;
    for (std::size_t v = 0; v < levels.size(); ++v) {
        p[v] = std::exp(-(levels[v] - levels[0]) / kT);
        q = q + p[v];
    }
    for (double& f : p)
        f = f / q;
    return p;
}

// Gaussian units: h in erg s, c in cm/s, a dipole of 1 D is 1e-18 esu cm.
constexpr double kPlanckErgS = kPlanck * 1e7;
constexpr double kLightCmPerS = static_cast<double>(kLightSpeed) * 100;
constexpr double kDebyeSquared = 1e-36;
/// A = kEinsteinA nu^3 |M|^2, s-1 for nu in cm-1 and M in debye.
constexpr double kEinsteinA = (64 * (kPi * kPi) * (kPi * kPi)) / (3 * kPlanckErgS) * kDebyeSquared;
/// Integrated absorption cross section = kAbsorption nu |M|^2 P, cm/molecule.
constexpr double kAbsorption = (8 * (kPi * kPi * kPi)) / ((3 * kPlanckErgS) * kLightCmPerS) * kDebyeSquared;
constexpr double kLn2 = 0.69314718055994531;

/// Sticks weaker than this share of the strongest one are left out of a broadened profile.
constexpr double kProfileCut = 1e-16;

Spectrum spectrum(const BandTable& wavenumber, const BandTable& intensity, LineShape shape, double fwhm)
{
    struct Stick {
        double nu;
        double intensity;
    };
    std::vector<Stick> sticks;
    double strongest = 0;
    for (std::size_t k = 0; k < intensity.values.size(); ++k)
        strongest = std::max(strongest, intensity.values[k]);
    const double cut = fwhm > 0 ? strongest * kProfileCut : 0;
    for (std::size_t k = 0; k < intensity.values.size(); ++k)
        if (intensity.values[k] > cut)
            sticks.push_back({wavenumber.values[k], intensity.values[k]});
    std::stable_sort(sticks.begin(), sticks.end(), [](const Stick& a, const Stick& b) { return a.nu < b.nu; });

    Spectrum s;
    if (fwhm == 0 || sticks.empty()) {
        for (const Stick& k : sticks) {
            s.wavenumber.push_back(k.nu);
            s.intensity.push_back(k.intensity);
        }
        return s;
    }

    // The grid reaches past the outermost sticks until the line shape has fallen off: a
    // Gaussian to exp(-100 ln 2) of its peak, a Lorentzian to 1/1601 of it.
    const double reach = (shape == LineShape::Gaussian ? 5 : 20) * fwhm;
    const double from = sticks.front().nu - reach;
    const double to = sticks.back().nu + reach;
    double step = fwhm / 10;
    double count = std::floor((to - from) / step) + 1;
    if (!(count <= kMaxSpectrumPoints)) {
        count = kMaxSpectrumPoints;
        step = (to - from) / (kMaxSpectrumPoints - 1);
    }
    const auto n = static_cast<std::size_t>(count);
    s.wavenumber.resize(n);
    s.intensity.assign(n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        s.wavenumber[i] = from + static_cast<double>(i) * step;

    // Each line is added where it matters: a Gaussian within 8 widths (beyond, it is below
    // 1e-77 of its peak), a Lorentzian within 100 widths (beyond, it is below 1/40001 of its
    // peak; its wings there hold 1/(100 pi) = 0.32% of its area, left out).
    const bool gaussian = shape == LineShape::Gaussian;
    const double window = (gaussian ? 8 : 100) * fwhm;
    const double norm = (2 / fwhm) * std::sqrt(kLn2 / kPi);
    const double rate = (4 * kLn2) / (fwhm * fwhm);
    const double half = fwhm / 2;
    for (const Stick& k : sticks) {
        const auto first = static_cast<std::size_t>(std::max(0.0, std::ceil((k.nu - window - from) / step)));
        for (std::size_t i = first; i < n; ++i) {
            const double d = s.wavenumber[i] - k.nu;
            if (d > window)
                break;
            const double g = gaussian ? norm * std::exp(-rate * (d * d)) : (half / kPi) / (d * d + half * half);
            s.intensity[i] = s.intensity[i] + k.intensity * g;
        }
    }
    return s;
}

/// An empty table with room for its values, which the caller appends row by row (v' then
/// v''): megabytes for hundreds of levels, not cleared first.
BandTable table(int rows, int cols)
{
    BandTable t;
    t.rows = rows;
    t.cols = cols;
    t.values.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    return t;
}

} // namespace

FranckCondonOutcome franckCondon(const CurveLevels& lower, const CurveLevels& upper, const FranckCondonOptions& options)
{
    if (!curveFits(lower))
        return refusal(Kind::BadCurve);
    if (!curveFits(upper)) {
        FranckCondonError e = refusal(Kind::BadCurve);
        e.upperState = true;
        return e;
    }
    const std::size_t n = lower.x.size();
    if (upper.x.size() != n)
        return refusal(Kind::PointCount, static_cast<double>(n), static_cast<double>(upper.x.size()));
    if (std::memcmp(lower.x.data(), upper.x.data(), n * sizeof(double)) != 0) {
        FranckCondonError e = refusal(Kind::Range);
        e.lower[0] = lower.x.front();
        e.lower[1] = lower.x.back();
        e.upper[0] = upper.x.front();
        e.upper[1] = upper.x.back();
        return e;
    }
    if (!(lower.mass == upper.mass))
        return refusal(Kind::Mass, lower.mass, upper.mass);

    const auto levelsAvailable = [](const CurveLevels& c) { return static_cast<int>(c.levels.size()); };
    int kl = levelsAvailable(lower), ku = levelsAvailable(upper);
    if (options.vmaxLower) {
        if (*options.vmaxLower < 0 || *options.vmaxLower >= kl)
            return refusal(Kind::LevelCount, *options.vmaxLower, kl);
        kl = *options.vmaxLower + 1;
    }
    if (options.vmaxUpper) {
        if (*options.vmaxUpper < 0 || *options.vmaxUpper >= ku) {
            FranckCondonError e = refusal(Kind::LevelCount, *options.vmaxUpper, ku);
            e.upperState = true;
            return e;
        }
        ku = *options.vmaxUpper + 1;
    }
    if (options.Te && !std::isfinite(*options.Te))
        return refusal(Kind::Te, *options.Te);
    if (!(options.temperature >= 0) || !std::isfinite(options.temperature))
        return refusal(Kind::Temperature, options.temperature);
    if (!(options.fwhm >= 0) || !std::isfinite(options.fwhm))
        return refusal(Kind::Fwhm, options.fwhm);
    if (!dipoleFunctionUsable(options.dipole))
        return refusal(Kind::DipoleFunction);
    const std::vector<double> mu = dipoleOnGrid(options.dipole, lower.x);
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(mu[i]))
            return refusal(Kind::DipoleNotFinite, lower.x[i]);
    const bool constantDipole = std::holds_alternative<DipoleConstant>(options.dipole.function);

    // The products <v'|v''>, <v'|x|v''> and (for a varying mu) <v'|mu|v''>, each written
    // straight into its table: the second one into the r-centroid table, divided in place.
    FranckCondon r;
    r.Te = options.Te ? *options.Te : upper.minimum - lower.minimum;
    r.overlap = table(ku, kl);
    r.fcf = table(ku, kl);
    r.rCentroid = table(ku, kl);
    r.wavenumber = table(ku, kl);
    r.moment = table(ku, kl);
    r.einsteinA = table(ku, kl);
    r.stickIntensity = table(ku, kl);
    overlap_kernels::Operands o;
    o.A = upper.vectors.data();
    o.ra = ku;
    o.B = lower.vectors.data();
    o.kb = kl;
    o.n = static_cast<int>(n);
    o.groups = constantDipole ? 2 : 3;
    o.weight[1] = lower.x.data();
    o.weight[2] = mu.data();
    o.out[0] = r.overlap.values.data();
    o.out[1] = r.rCentroid.values.data();
    o.out[2] = r.moment.values.data();
    productAtB(o);

    r.lifetime.reserve(static_cast<std::size_t>(ku));
    const double mu0 = mu.empty() ? 0 : mu[0];
    std::size_t k = 0;
    for (int vu = 0; vu < ku; ++vu) {
        const double eu = upper.levels[static_cast<std::size_t>(vu)];
        double rate = 0;
        for (int vl = 0; vl < kl; ++vl, ++k) {
            const double s = r.overlap.values[k];
            const double xs = r.rCentroid.values[k];
            const double el = lower.levels[static_cast<std::size_t>(vl)];
            const double nu = (r.Te + (eu - upper.minimum)) - (el - lower.minimum);
            const double m = constantDipole ? mu0 * s : r.moment.values[k];
            r.fcf.values[k] = s * s;
            r.rCentroid.values[k] = std::fabs(s) >= kCentroidOverlap ? xs / s : std::numeric_limits<double>::quiet_NaN();
            r.wavenumber.values[k] = nu;
            r.moment.values[k] = m;
            const double a = nu > 0 ? kEinsteinA * ((nu * nu) * nu) * (m * m) : 0;
            r.einsteinA.values[k] = a;
            rate = rate + a;
        }
        r.lifetime.push_back(rate > 0 ? 1 / rate : std::numeric_limits<double>::infinity());
    }

    const bool absorption = options.spectrum == SpectrumKind::Absorption;
    r.populations = absorption ? populations(lower.levels.first(static_cast<std::size_t>(kl)), options.temperature)
                               : populations(upper.levels.first(static_cast<std::size_t>(ku)), options.temperature);
    for (int vu = 0; vu < ku; ++vu)
        for (int vl = 0; vl < kl; ++vl) {
            const double nu = r.wavenumber(vu, vl);
            const double m = r.moment(vu, vl);
            double intensity = 0;
            if (nu > 0)
                intensity = absorption ? kAbsorption * nu * (m * m) * r.populations[static_cast<std::size_t>(vl)]
                                       : r.populations[static_cast<std::size_t>(vu)] * r.einsteinA(vu, vl);
            r.stickIntensity(vu, vl) = intensity;
        }

    if (!allFinite(r.overlap.values) || !allFinite(r.wavenumber.values) || !allFinite(r.moment.values)
        || !allFinite(r.einsteinA.values) || !allFinite(r.stickIntensity.values) || !allFinite(r.populations))
        return refusal(Kind::NotFinite);
    r.spectrum = spectrum(r.wavenumber, r.stickIntensity, options.shape, options.fwhm);
    if (!allFinite(r.spectrum.intensity))
        return refusal(Kind::NotFinite);
    return r;
}

ResultLevels resultLevels(const Result& r, int count)
{
    const int n = r.points();
    count = std::clamp(count, 0, r.levelCount());
    ResultLevels out;
    const auto un = static_cast<std::size_t>(n);
    out.vectors.resize(un * static_cast<std::size_t>(count));
    for (int v = 0; v < count; ++v) {
        const std::span<const double> psi = r.vector(v);
        std::copy(psi.begin(), psi.end(), out.vectors.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(v) * un));
    }
    out.curve.x = r.x();
    out.curve.levels = r.levels().first(static_cast<std::size_t>(count));
    out.curve.vectors = out.vectors;
    out.curve.mass = r.problem().mass;
    const Potential& p = r.problem().potential;
    if (std::holds_alternative<Morse>(p) || std::holds_alternative<SquareWell>(p)) {
        out.curve.minimum = 0;
    } else if (const auto* list = std::get_if<PointCurve>(&p); list && !list->V.empty()) {
        out.curve.minimum = *std::min_element(list->V.begin(), list->V.end());
    } else {
        out.curve.minimum = r.vmin();
    }
    return out;
}

FranckCondonOutcome franckCondon(const Result& lower, const Result& upper, const FranckCondonOptions& options)
{
    // Levels copied: up to vmax (at least one, at most N, so that a vmax outside the run
    // reaches the core and is refused there with the count the run has), else the listed third.
    const auto count = [](const Result& r, const std::optional<int>& vmax) {
        if (vmax)
            return std::clamp(*vmax, 0, r.levelCount() - 1) + 1;
        return r.listed();
    };
    const ResultLevels l = resultLevels(lower, count(lower, options.vmaxLower));
    const ResultLevels u = resultLevels(upper, count(upper, options.vmaxUpper));
    return franckCondon(l.curve, u.curve, options);
}

} // namespace quorin
