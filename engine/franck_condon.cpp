#include "engine/franck_condon.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <system_error>
#include <thread>

#include "engine/formula.h"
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

/// Sticks between polls of the observer while the profile is added.
constexpr std::size_t kSticksPerPoll = 64;

/// The spectrum of the bands, or the refusal of its profile (SpectrumSize, ProfileNotFinite,
/// Cancelled).
std::variant<Spectrum, FranckCondonError> spectrum(const BandTable& wavenumber, const BandTable& intensity,
                                                   LineShape shape, double fwhm, RunObserver* observer)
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
    const auto stopped = [observer] { return observer && observer->stopRequested(); };
    if (stopped())
        return refusal(Kind::Cancelled);

    Spectrum s;
    if (fwhm == 0 || sticks.empty()) {
        for (const Stick& k : sticks) {
            s.wavenumber.push_back(k.nu);
            s.intensity.push_back(k.intensity);
        }
        return s;
    }

    // The grid reaches past the outermost sticks until the line shape has fallen off: a
    // Gaussian to exp(-100 ln 2) of its peak, a Lorentzian to 1/1601 of it. Ten points per
    // width, or as many as fit in kMaxSpectrumPoints down to kMinPointsPerFwhm; a profile that
    // needs more is refused rather than sampled too coarsely to hold its lines' areas.
    const double reach = (shape == LineShape::Gaussian ? 5 : 20) * fwhm;
    const double from = sticks.front().nu - reach;
    const double to = sticks.back().nu + reach;
    double step = fwhm / 10;
    double count = std::floor((to - from) / step) + 1;
    if (!(count <= kMaxSpectrumPoints)) {
        const double coarsest = fwhm / kMinPointsPerFwhm;
        step = (to - from) / (kMaxSpectrumPoints - 1);
        count = kMaxSpectrumPoints;
        if (!(step <= coarsest)) {
            FranckCondonError e = refusal(Kind::SpectrumSize, fwhm, std::floor((to - from) / coarsest) + 1);
            e.lower[1] = e.upper[0];
            e.upper[0] = sticks.front().nu;
            e.upper[1] = sticks.back().nu;
            return e;
        }
    }
    // The grid filled in parts between polls: millions of points take a while to be given
    // their memory.
    const auto n = static_cast<std::size_t>(count);
    constexpr std::size_t kPointsPerPoll = std::size_t{1} << 16;
    s.wavenumber.reserve(n);
    s.intensity.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (i % kPointsPerPoll == 0 && stopped())
            return refusal(Kind::Cancelled);
        s.wavenumber.push_back(from + static_cast<double>(i) * step);
        s.intensity.push_back(0.0);
    }

    // Each line is added where it matters: a Gaussian within 8 widths (beyond, it is below
    // 1e-77 of its peak), a Lorentzian within 100 widths (beyond, it is below 1/40001 of its
    // peak; its wings there hold 1/(100 pi) = 0.32% of its area, left out).
    const bool gaussian = shape == LineShape::Gaussian;
    const double window = (gaussian ? 8 : 100) * fwhm;
    const double norm = (2 / fwhm) * std::sqrt(kLn2 / kPi);
    const double rate = (4 * kLn2) / (fwhm * fwhm);
    const double half = fwhm / 2;
    for (std::size_t j = 0; j < sticks.size(); ++j) {
        if (j % kSticksPerPoll == 0 && stopped())
            return refusal(Kind::Cancelled);
        const Stick& k = sticks[j];
        const auto first = static_cast<std::size_t>(std::max(0.0, std::ceil((k.nu - window - from) / step)));
        for (std::size_t i = first; i < n; ++i) {
            const double d = s.wavenumber[i] - k.nu;
            if (d > window)
                break;
            const double g = gaussian ? norm * std::exp(-rate * (d * d)) : (half / kPi) / (d * d + half * half);
            s.intensity[i] = s.intensity[i] + k.intensity * g;
        }
    }
    if (!allFinite(s.intensity))
        return refusal(Kind::ProfileNotFinite, fwhm);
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

namespace {

/// The levels used of a curve under a request: Listed and All every level given, Bound those
/// bound, Count the lowest count (at most those given).
int levelsUsed(const CurveLevels& c, const LevelRequest& request)
{
    const int given = static_cast<int>(c.levels.size());
    switch (request.kind) {
    case LevelRequest::Kind::Bound:
        return std::clamp(c.bound.value_or(given), 0, given);
    case LevelRequest::Kind::Count:
        return std::clamp(request.count, 0, given);
    case LevelRequest::Kind::Listed:
    case LevelRequest::Kind::All:
        break;
    }
    return given;
}

/// The levels the run holds that the bound request left out (none for any other request:
/// those leave out what they were asked to).
int unboundLeftOut(const CurveLevels& c, const LevelRequest& request)
{
    if (request.kind != LevelRequest::Kind::Bound)
        return 0;
    const int given = static_cast<int>(c.levels.size());
    const int held = std::max(given, c.held.value_or(given));
    return held - std::clamp(c.bound.value_or(given), 0, given);
}

/// Rows of the product computed between two polls of the observer: some 1e7 multiplications,
/// a few milliseconds, in whole register tiles.
int rowsPerPoll(const overlap_kernels::Operands& o)
{
    const double perRow = static_cast<double>(o.groups) * static_cast<double>(o.kb) * static_cast<double>(o.n);
    const double rows = perRow > 0 ? 1e7 / perRow : o.ra;
    return std::max(6, static_cast<int>(std::min<double>(rows, o.ra)) / 6 * 6);
}

} // namespace

FranckCondonOutcome franckCondon(const CurveLevels& lower, const CurveLevels& upper, const FranckCondonOptions& options,
                                 RunObserver* observer)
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

    // Levels used (tables, populations) and shown (tables, spectrum); the lifetimes need every
    // bound lower level, so the product covers those too.
    const LevelRequest boundLevels{LevelRequest::Kind::Bound, 0};
    const LevelRequest lowerRequest = options.levelsLower.value_or(boundLevels);
    const LevelRequest upperRequest = options.levelsUpper.value_or(boundLevels);
    const int usedLower = levelsUsed(lower, lowerRequest), usedUpper = levelsUsed(upper, upperRequest);
    if (usedLower < 1 || usedUpper < 1) {
        FranckCondonError e = refusal(Kind::BadCurve);
        e.upperState = usedLower >= 1;
        return e;
    }
    const auto shown = [&](const std::optional<int>& vmax, int used, bool upperState) -> std::variant<int, FranckCondonError> {
        if (!vmax)
            return used;
        if (*vmax < 0 || *vmax >= used) {
            FranckCondonError e = refusal(Kind::LevelCount, *vmax, used);
            e.upper[1] = (upperState ? upperRequest : lowerRequest).kind == LevelRequest::Kind::Bound ? 1 : 0;
            e.upperState = upperState;
            return e;
        }
        return *vmax + 1;
    };
    const auto shownLower = shown(options.vmaxLower, usedLower, false);
    if (const auto* e = std::get_if<FranckCondonError>(&shownLower))
        return *e;
    const auto shownUpper = shown(options.vmaxUpper, usedUpper, true);
    if (const auto* e = std::get_if<FranckCondonError>(&shownUpper))
        return *e;
    const int kl = std::get<int>(shownLower), ku = std::get<int>(shownUpper);
    const int boundLower = std::clamp(lower.bound.value_or(static_cast<int>(lower.levels.size())), 0,
                                      static_cast<int>(lower.levels.size()));
    const int kc = std::max({kl, usedLower, boundLower}); // lower levels in the product

    if (options.Te && !std::isfinite(*options.Te))
        return refusal(Kind::Te, *options.Te);
    if (!(options.temperature >= 0) || !std::isfinite(options.temperature))
        return refusal(Kind::Temperature, options.temperature);
    if (!(options.fwhm >= 0) || !std::isfinite(options.fwhm))
        return refusal(Kind::Fwhm, options.fwhm);
    if (options.fwhm > kMaxFwhm)
        return refusal(Kind::FwhmTooWide, options.fwhm);
    if (!dipoleFunctionUsable(options.dipole))
        return refusal(Kind::DipoleFunction);
    const std::vector<double> mu = dipoleOnGrid(options.dipole, lower.x);
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(mu[i]))
            return refusal(Kind::DipoleNotFinite, lower.x[i]);
    const bool constantDipole = std::holds_alternative<DipoleConstant>(options.dipole.function);

    // The products <v'|v''>, <v'|x|v''> and (for a varying mu) <v'|mu|v''> over all kc lower
    // levels, in blocks of rows between polls of the observer; each element the same sum
    // however the rows are grouped.
    FranckCondon r;
    r.Te = options.Te ? *options.Te : upper.minimum - lower.minimum;
    r.unboundLeftOutLower = unboundLeftOut(lower, lowerRequest);
    r.unboundLeftOutUpper = unboundLeftOut(upper, upperRequest);
    BandTable overlap = table(ku, kc), weighted = table(ku, kc), moment = table(ku, constantDipole ? 0 : kc);
    overlap_kernels::Operands o;
    o.A = upper.vectors.data();
    o.ra = ku;
    o.B = lower.vectors.data();
    o.kb = kc;
    o.n = static_cast<int>(n);
    o.groups = constantDipole ? 2 : 3;
    o.weight[1] = lower.x.data();
    o.weight[2] = mu.data();
    o.out[0] = overlap.values.data();
    o.out[1] = weighted.values.data();
    o.out[2] = moment.values.data();
    const int block = rowsPerPoll(o);
    for (int first = 0; first < ku; first += block) {
        if (observer && observer->stopRequested())
            return refusal(Kind::Cancelled);
        overlap_kernels::Operands part = o;
        part.A = o.A + static_cast<std::size_t>(first) * n;
        part.ra = std::min(block, ku - first);
        for (int g = 0; g < o.groups; ++g)
            part.out[g] = o.out[g] + static_cast<std::size_t>(first) * static_cast<std::size_t>(kc);
        productAtB(part);
    }

    r.overlap = table(ku, kl);
    r.fcf = table(ku, kl);
    r.rCentroid = table(ku, kl);
    r.wavenumber = table(ku, kl);
    r.moment = table(ku, kl);
    r.einsteinA = table(ku, kl);
    r.stickIntensity = table(ku, kl);
    r.lifetime.reserve(static_cast<std::size_t>(ku));
    const double mu0 = mu.empty() ? 0 : mu[0];
    const double xFirst = lower.x.front(), xLast = lower.x.back();
    std::size_t k = 0;
    const auto stopped = [observer](int vu) { return observer && vu % 16 == 0 && observer->stopRequested(); };
    for (int vu = 0; vu < ku; ++vu) {
        if (stopped(vu))
            return refusal(Kind::Cancelled);
        const double eu = upper.levels[static_cast<std::size_t>(vu)];
        const std::size_t row = static_cast<std::size_t>(vu) * static_cast<std::size_t>(kc);
        double largest = 0;
        for (int vl = 0; vl < usedLower; ++vl)
            largest = std::max(largest, std::fabs(overlap.values[row + static_cast<std::size_t>(vl)]));
        const double meaningful = kCentroidShare * largest;
        double rate = 0;
        for (int vl = 0; vl < kc; ++vl) {
            const std::size_t at = row + static_cast<std::size_t>(vl);
            const double s = overlap.values[at];
            const double el = lower.levels[static_cast<std::size_t>(vl)];
            const double nu = (r.Te + (eu - upper.minimum)) - (el - lower.minimum);
            const double m = constantDipole ? mu0 * s : moment.values[at];
            const double a = nu > 0 ? kEinsteinA * ((nu * nu) * nu) * (m * m) : 0;
            if (vl < boundLower)
                rate = rate + a;
            if (vl >= kl)
                continue;
            const double centroid = weighted.values[at] / s;
            const bool centroidMeans = std::fabs(s) >= meaningful && s != 0 && centroid >= xFirst && centroid <= xLast;
            r.overlap.values[k] = s;
            r.fcf.values[k] = s * s;
            r.rCentroid.values[k] = centroidMeans ? centroid : std::numeric_limits<double>::quiet_NaN();
            r.wavenumber.values[k] = nu;
            r.moment.values[k] = m;
            r.einsteinA.values[k] = a;
            ++k;
        }
        r.lifetime.push_back(rate > 0 ? 1 / rate : std::numeric_limits<double>::infinity());
    }

    // Populations over the levels used of the initial state, the first shown kept.
    const bool absorption = options.spectrum == SpectrumKind::Absorption;
    r.populations = absorption ? populations(lower.levels.first(static_cast<std::size_t>(usedLower)), options.temperature)
                               : populations(upper.levels.first(static_cast<std::size_t>(usedUpper)), options.temperature);
    r.populations.resize(static_cast<std::size_t>(absorption ? kl : ku));
    for (int vu = 0; vu < ku; ++vu) {
        if (stopped(vu))
            return refusal(Kind::Cancelled);
        for (int vl = 0; vl < kl; ++vl) {
            const double nu = r.wavenumber(vu, vl);
            const double m = r.moment(vu, vl);
            double intensity = 0;
            if (nu > 0)
                intensity = absorption ? kAbsorption * nu * (m * m) * r.populations[static_cast<std::size_t>(vl)]
                                       : r.populations[static_cast<std::size_t>(vu)] * r.einsteinA(vu, vl);
            r.stickIntensity(vu, vl) = intensity;
        }
    }

    if (!allFinite(r.overlap.values) || !allFinite(r.wavenumber.values) || !allFinite(r.moment.values)
        || !allFinite(r.einsteinA.values) || !allFinite(r.stickIntensity.values) || !allFinite(r.populations))
        return refusal(Kind::NotFinite);
    if (observer && observer->stopRequested())
        return refusal(Kind::Cancelled);
    auto profile = spectrum(r.wavenumber, r.stickIntensity, options.shape, options.fwhm, observer);
    if (auto* e = std::get_if<FranckCondonError>(&profile))
        return *e;
    r.spectrum = std::move(std::get<Spectrum>(profile));
    if (options.fwhm > 0 && r.spectrum.wavenumber.size() > 1) {
        // The sticks the profile was made of, and its area by trapezoids on the even grid.
        double strongest = 0;
        for (const double v : r.stickIntensity.values)
            strongest = std::max(strongest, v);
        for (const double v : r.stickIntensity.values)
            if (v > strongest * kProfileCut)
                r.stickSum = r.stickSum + v;
        const std::vector<double>& y = r.spectrum.intensity;
        double sum = 0;
        for (const double v : y)
            sum = sum + v;
        const double step = r.spectrum.wavenumber[1] - r.spectrum.wavenumber[0];
        r.spectrumArea = step * (sum - (y.front() + y.back()) / 2);
    }
    return r;
}

namespace {

/// The minimum of f on [a, b] by golden sections, down to where the doubles no longer tell
/// the points apart; the lowest value seen, the ends included.
template <typename F>
double goldenMinimum(F f, double a, double b)
{
    constexpr double kInverseGolden = 0.61803398874989485;
    double best = std::min(f(a), f(b));
    double c = b - kInverseGolden * (b - a), d = a + kInverseGolden * (b - a);
    double fc = f(c), fd = f(d);
    for (int i = 0; i < 200 && c < d; ++i) {
        best = std::min({best, fc, fd});
        if (fc <= fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - kInverseGolden * (b - a);
            fc = f(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + kInverseGolden * (b - a);
            fd = f(d);
        }
    }
    return std::min({best, fc, fd});
}

/// The minimum of the curve v(x) (no centrifugal term) around its lowest value on the grid:
/// between the grid points on either side of it.
template <typename V>
double minimumAround(std::span<const double> x, V v)
{
    std::size_t lowest = 0;
    double vLowest = v(x[0]);
    for (std::size_t i = 1; i < x.size(); ++i) {
        const double value = v(x[i]);
        if (value < vLowest) {
            vLowest = value;
            lowest = i;
        }
    }
    const double a = x[lowest == 0 ? 0 : lowest - 1];
    const double b = x[std::min(lowest + 1, x.size() - 1)];
    const double found = a < b ? goldenMinimum(v, a, b) : vLowest;
    return std::isfinite(found) ? std::min(found, vLowest) : vLowest;
}

} // namespace

double curveMinimum(const Result& r)
{
    const std::span<const double> x = r.x();
    const Potential& p = r.problem().potential;
    if (x.empty() || std::holds_alternative<Morse>(p) || std::holds_alternative<SquareWell>(p))
        return 0;
    if (const auto* dw = std::get_if<DoubleWell>(&p)) {
        // The even polynomial in the generator's nested form, put on the scale of the levels:
        // the run's grid potential less the polynomial at the lowest grid point (the generator
        // measures it from its lowest grid value); with a centrifugal term on the grid, that
        // lowest value itself.
        const auto poly = [&c = dw->c](double u) {
            const double y = u * u;
            return y * (c[0] + y * (c[1] + y * (c[2] + y * (c[3] + y * (c[4] + y * c[5])))));
        };
        std::size_t lowest = 0;
        for (std::size_t i = 1; i < x.size(); ++i)
            if (poly(x[i]) < poly(x[lowest]))
                lowest = i;
        const double offset = r.problem().J == 0 && r.V().size() == x.size() ? r.V()[lowest] - poly(x[lowest])
                                                                               : -poly(x[lowest]);
        return minimumAround(x, poly) + offset;
    }
    if (const auto* cs = std::get_if<CosSeries>(&p)) {
        static constexpr double kMultiple[6] = {1, 2, 3, 4, 6, 12};
        return minimumAround(x, [&v = cs->v](double u) {
            double value = v[6];
            for (int k = 0; k < 6; ++k)
                value = value + (v[k] / 2) * (1 - std::cos(kMultiple[k] * u));
            return value;
        });
    }
    if (const auto* list = std::get_if<PointCurve>(&p)) {
        if (!usableList(*list))
            return r.vmin();
        std::vector<double> y2;
        spline(*list, y2);
        return minimumAround(x, [&](double u) {
            bool bad = false;
            return splint(*list, y2, u, bad);
        });
    }
    if (const auto* formula = std::get_if<Formula>(&p)) {
        const FormulaEvaluator v(*formula);
        if (v.error())
            return r.vmin();
        return minimumAround(x, [&v](double u) {
            const double value = v(u);
            return std::isnan(value) ? std::numeric_limits<double>::infinity() : value;
        });
    }
    return r.vmin();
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
    out.curve.minimum = curveMinimum(r);
    out.curve.bound = std::min(count, r.boundCount());
    out.curve.held = r.levelCount();
    return out;
}

FranckCondonOutcome franckCondon(const Result& lower, const Result& upper, const FranckCondonOptions& options,
                                 RunObserver* observer)
{
    // Each run's request: the one given, else the run's own when its problem asked for one,
    // else its bound levels. A listed request is the levels the run's table lists.
    const auto requestOf = [](const Result& r, const std::optional<LevelRequest>& given) {
        LevelRequest q = given.value_or(r.problem().levels.kind == LevelRequest::Kind::Listed
                                            ? LevelRequest{LevelRequest::Kind::Bound, 0}
                                            : r.problem().levels);
        if (q.kind == LevelRequest::Kind::Listed)
            q = {LevelRequest::Kind::Count, r.listed()};
        return q;
    };
    // Levels copied: those used and every bound one (at least one, so that a run without
    // levels is refused by the core).
    const auto copied = [](const Result& r, const LevelRequest& q) {
        switch (q.kind) {
        case LevelRequest::Kind::All:
            return r.levelCount();
        case LevelRequest::Kind::Count:
            return std::max(std::min(q.count, r.levelCount()), r.boundCount());
        case LevelRequest::Kind::Listed:
        case LevelRequest::Kind::Bound:
            break;
        }
        return r.boundCount();
    };
    FranckCondonOptions o = options;
    o.levelsLower = requestOf(lower, options.levelsLower);
    o.levelsUpper = requestOf(upper, options.levelsUpper);
    const ResultLevels l = resultLevels(lower, std::max(1, copied(lower, *o.levelsLower)));
    const ResultLevels u = resultLevels(upper, std::max(1, copied(upper, *o.levelsUpper)));
    return franckCondon(l.curve, u.curve, o, observer);
}

} // namespace quorin
