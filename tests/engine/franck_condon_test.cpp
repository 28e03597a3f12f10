#include "engine/franck_condon.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <variant>

#include "engine/overlap_kernels.h"
#include "engine/solve.h"
#include "engine/units.h"

namespace quorin {
namespace {

// A harmonic curve V = (1/2) m w^2 (x - x0)^2 sampled at the grid points, so that the spline
// passes through exactly these values at the grid.
Problem harmonic(double x0, double omegaCm, double mass, int n = 256, double xmin = -1.2, double xmax = 1.6)
{
    Problem p;
    p.grid = {xmin, xmax, static_cast<double>(n)};
    p.mass = mass;
    PointCurve c;
    const double m = kAmu * mass;
    const double w = omegaCm / kHartree;
    for (int i = 0; i < n; ++i) {
        const double x = xmin + i * ((xmax - xmin) / (n - 1));
        const double q = (x - x0) / kBohr;
        c.x.push_back(x);
        c.V.push_back(kHartree * (0.5 * m * w * w * q * q));
    }
    p.potential = c;
    return p;
}

Result solved(const Problem& p)
{
    auto out = solve(p);
    if (!std::holds_alternative<Result>(out))
        throw std::runtime_error("run failed");
    return std::get<Result>(std::move(out));
}

const FranckCondon& ok(const FranckCondonOutcome& out)
{
    if (const auto* e = std::get_if<FranckCondonError>(&out))
        throw std::runtime_error("refused: kind " + std::to_string(static_cast<int>(e->kind)));
    return std::get<FranckCondon>(out);
}

TEST(FranckCondon, DisplacedOscillatorsFollowPoisson)
{
    // Equal frequencies, minima d apart: F(v' <- 0) = exp(-S) S^v' / v'!, with the Huang-Rhys
    // factor S = m w d^2 / 2 in atomic units.
    const double mass = 1, omega = 2000, d = 0.225;
    const Result lower = solved(harmonic(0, omega, mass));
    const Result upper = solved(harmonic(d, omega, mass));
    const FranckCondon fc = ok(franckCondon(lower, upper));
    const double S = (kAmu * mass) * (omega / kHartree) * ((d / kBohr) * (d / kBohr)) / 2;
    double factorial = 1;
    for (int v = 0; v < 12; ++v) {
        if (v > 0)
            factorial *= v;
        SCOPED_TRACE(v);
        EXPECT_NEAR(fc.fcf(v, 0), std::exp(-S) * std::pow(S, v) / factorial, 1e-9);
    }
    // The 0-0 band lies at Te (the minima are both 0) and the r-centroid of a displaced
    // oscillator pair is the midpoint of the minima for the 0-0 band.
    EXPECT_NEAR(fc.wavenumber(0, 0), upper.levels()[0] - lower.levels()[0], 0);
    EXPECT_NEAR(fc.rCentroid(0, 0), d / 2, 1e-9);

    // Point lists on one absolute energy scale: without a Te the bands are E'(v') - E''(v''),
    // and the Te reported is the distance between the lowest data points.
    Problem raised = harmonic(d, omega, mass);
    for (double& v : std::get<PointCurve>(raised.potential).V)
        v += 10000;
    const Result high = solved(raised);
    const FranckCondon abs = ok(franckCondon(lower, high));
    EXPECT_NEAR(abs.Te, 10000, 1);
    EXPECT_NEAR(abs.wavenumber(2, 1), high.levels()[2] - lower.levels()[1], 1e-9);
}

TEST(FranckCondon, IdenticalCurvesGiveTheIdentity)
{
    Problem p;
    p.grid = {0.6, 2.4, 200};
    const Result r = solved(p);
    FranckCondonOptions listed;
    listed.levelsLower = listed.levelsUpper = LevelRequest{LevelRequest::Kind::Listed, 0};
    const FranckCondon fc = ok(franckCondon(r, r, listed));
    ASSERT_EQ(fc.fcf.rows, 66);
    for (int a = 0; a < fc.fcf.rows; ++a)
        for (int b = 0; b < fc.fcf.cols; ++b)
            ASSERT_NEAR(fc.fcf(a, b), a == b ? 1 : 0, 1e-12) << a << ", " << b;
    // A Morse curve has its minimum at V = 0: with Te given, the diagonal bands lie at Te.
    FranckCondonOptions o;
    o.Te = 15000;
    const FranckCondon shifted = ok(franckCondon(r, r, o));
    EXPECT_EQ(shifted.wavenumber(3, 3), 15000);
    EXPECT_EQ(shifted.wavenumber(1, 0), 15000 + (r.levels()[1] - r.levels()[0]));
}

TEST(FranckCondon, FactorsOfEachLowerLevelSumToOneOverAllUpperLevels)
{
    Problem lowerProblem;
    lowerProblem.grid = {0.7, 2.6, 160};
    Problem upperProblem = lowerProblem;
    upperProblem.potential = Morse{1.45, 1.8, 30000};
    const Result lower = solved(lowerProblem);
    const Result upper = solved(upperProblem);
    FranckCondonOptions o;
    o.levelsUpper = LevelRequest{LevelRequest::Kind::All, 0};
    const FranckCondon fc = ok(franckCondon(lower, upper, o));
    ASSERT_EQ(fc.fcf.rows, 160);
    for (int vl = 0; vl < fc.fcf.cols; ++vl) {
        double sum = 0;
        for (int vu = 0; vu < fc.fcf.rows; ++vu)
            sum += fc.fcf(vu, vl);
        EXPECT_NEAR(sum, 1, 1e-12) << "v'' = " << vl;
    }
}

TEST(FranckCondon, RefusesCurvesThatDoNotShareGridAndMass)
{
    Problem base;
    const Result lower = solved(base);
    struct Case {
        const char* name;
        Problem upper;
        FranckCondonError::Kind kind;
        double lowerValue, upperValue;
    };
    Problem points = base, range = base, mass = base;
    points.grid.points = 40;
    range.grid.xmin = 0.8;
    mass.mass = 2.01410;
    const Case cases[] = {
        {"points", points, FranckCondonError::Kind::PointCount, 20, 40},
        {"range", range, FranckCondonError::Kind::Range, 0.9, 0.8},
        {"mass", mass, FranckCondonError::Kind::Mass, 1.00787, 2.01410},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = franckCondon(lower, solved(c.upper));
        ASSERT_TRUE(std::holds_alternative<FranckCondonError>(out));
        const auto& e = std::get<FranckCondonError>(out);
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.lower[0], c.lowerValue);
        EXPECT_EQ(e.upper[0], c.upperValue);
    }
}

TEST(FranckCondon, RefusesOptionsOutOfRange)
{
    const Result r = solved(Problem{});
    using K = FranckCondonError::Kind;
    struct Case {
        const char* name;
        FranckCondonOptions o;
        K kind;
        bool upperState;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, K kind, bool upperState, auto edit) {
        FranckCondonOptions o;
        edit(o);
        cases.push_back({name, o, kind, upperState});
    };
    add("vmax lower past the run", K::LevelCount, false, [](auto& o) { o.vmaxLower = 20; });
    add("vmax upper below 0", K::LevelCount, true, [](auto& o) { o.vmaxUpper = -1; });
    add("Te NaN", K::Te, false, [](auto& o) { o.Te = std::nan(""); });
    add("T below 0", K::Temperature, false, [](auto& o) { o.temperature = -1; });
    add("FWHM infinite", K::Fwhm, false, [](auto& o) { o.fwhm = INFINITY; });
    add("empty polynomial", K::DipoleFunction, false, [](auto& o) { o.dipole.function = DipolePolynomial{}; });
    add("table not increasing", K::DipoleFunction, false,
        [](auto& o) { o.dipole.function = DipoleTable{{1, 1}, {0.5, 0.6}}; });
    add("polynomial overflows", K::DipoleNotFinite, false,
        [](auto& o) { o.dipole.function = DipolePolynomial{{0, 1e308, 1e308}, 0}; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = franckCondon(r, r, c.o);
        ASSERT_TRUE(std::holds_alternative<FranckCondonError>(out));
        EXPECT_EQ(std::get<FranckCondonError>(out).kind, c.kind);
        EXPECT_EQ(std::get<FranckCondonError>(out).upperState, c.upperState);
    }
    // The edges that are allowed: every level of the run, T = 0.
    FranckCondonOptions edge;
    edge.levelsLower = LevelRequest{LevelRequest::Kind::All, 0};
    edge.vmaxLower = 19;
    edge.temperature = 0;
    const FranckCondon fc = ok(franckCondon(r, r, edge));
    EXPECT_EQ(fc.fcf.cols, 20);
    EXPECT_EQ(fc.populations[0], 1);
    EXPECT_EQ(fc.populations[1], 0);
}

TEST(FranckCondon, MomentsRatesAndLifetimes)
{
    const Result lower = solved(harmonic(0, 2000, 1));
    const Result upper = solved(harmonic(0.1, 2000, 1));
    FranckCondonOptions o;
    o.Te = 20000;
    o.dipole = {DipoleConstant{1.0 / kDebyePerAtomicUnit}, DipoleUnit::AtomicUnits};
    const FranckCondon c = ok(franckCondon(lower, upper, o));
    // A linear mu(x) = 1 + 0.5 (x - 0.3) debye: M = S + 0.5 (<v'|x|v''> - 0.3 S) = S (1 + 0.5 (r - 0.3)).
    o.dipole = {DipolePolynomial{{1, 0.5}, 0.3}, DipoleUnit::Debye};
    const FranckCondon p = ok(franckCondon(lower, upper, o));
    // The same line through a table: the spline of points on a line is that line.
    o.dipole = {DipoleTable{{-2, 0, 1, 3}, {-0.15, 0.85, 1.35, 2.35}}, DipoleUnit::Debye};
    const FranckCondon t = ok(franckCondon(lower, upper, o));
    for (int vu = 0; vu < 3; ++vu)
        for (int vl = 0; vl < 3; ++vl) {
            SCOPED_TRACE(std::to_string(vu) + "," + std::to_string(vl));
            EXPECT_NEAR(c.moment(vu, vl), c.overlap(vu, vl), 1e-15);
            const double linear = c.overlap(vu, vl) * (1 + 0.5 * (c.rCentroid(vu, vl) - 0.3));
            EXPECT_NEAR(p.moment(vu, vl), linear, 1e-12);
            EXPECT_NEAR(t.moment(vu, vl), linear, 1e-12);
            // A = 64 pi^4 nu^3 M^2 / (3 h) in Gaussian units (3.13618e-7 with M in debye).
            const double nu = c.wavenumber(vu, vl);
            EXPECT_NEAR(c.einsteinA(vu, vl) / (nu * nu * nu * c.moment(vu, vl) * c.moment(vu, vl)), 3.13618e-7, 1e-11);
        }
    // The lowest upper level emits only to the lower levels below it; its lifetime is 1 / their sum.
    double rate = 0;
    for (int vl = 0; vl < c.einsteinA.cols; ++vl)
        rate += c.einsteinA(0, vl);
    EXPECT_DOUBLE_EQ(c.lifetime[0], 1 / rate);
}

TEST(FranckCondon, SpectrumSticksAndProfileCarryTheSameArea)
{
    const Result lower = solved(harmonic(0, 2000, 1));
    const Result upper = solved(harmonic(0.15, 1800, 1));
    FranckCondonOptions o;
    o.Te = 20000;
    o.temperature = 3000;
    for (const SpectrumKind kind : {SpectrumKind::Absorption, SpectrumKind::Emission}) {
        o.spectrum = kind;
        o.fwhm = 0;
        const FranckCondon sticks = ok(franckCondon(lower, upper, o));
        double stickSum = 0;
        for (std::size_t k = 0; k < sticks.spectrum.intensity.size(); ++k) {
            stickSum += sticks.spectrum.intensity[k];
            if (k > 0) {
                EXPECT_LE(sticks.spectrum.wavenumber[k - 1], sticks.spectrum.wavenumber[k]);
            }
        }
        for (const LineShape shape : {LineShape::Gaussian, LineShape::Lorentzian}) {
            SCOPED_TRACE(static_cast<int>(kind) * 2 + static_cast<int>(shape));
            o.shape = shape;
            o.fwhm = 40;
            const FranckCondon broad = ok(franckCondon(lower, upper, o));
            const auto& w = broad.spectrum.wavenumber;
            double area = 0;
            for (std::size_t i = 1; i < w.size(); ++i)
                area += (w[i] - w[i - 1]) * (broad.spectrum.intensity[i] + broad.spectrum.intensity[i - 1]) / 2;
            if (shape == LineShape::Gaussian) {
                EXPECT_NEAR(area / stickSum, 1, 1e-6);
            } else {
                // A Lorentzian's wings beyond 20 widths on both sides hold 1/(20 pi) of its area.
                EXPECT_GT(area / stickSum, 1 - 1 / (20 * kPi));
                EXPECT_LT(area / stickSum, 1);
            }
        }
    }
    // Absorption starts from the lower state: at 3000 K its populations follow Boltzmann.
    o.spectrum = SpectrumKind::Absorption;
    const FranckCondon a = ok(franckCondon(lower, upper, o));
    const double kT = 3000 * 0.695028; // cm-1
    EXPECT_NEAR(a.populations[1] / a.populations[0], std::exp(-(lower.levels()[1] - lower.levels()[0]) / kT), 1e-5);
}

TEST(FranckCondon, ProductBuildsAgreeBitForBit)
{
    // Odd shapes, so that every edge of the register tiles is taken, three weighted groups of
    // columns (the second and third straddle tiles), and more points than one pass holds.
    const int ra = 7, kb = 11, n = 300;
    std::vector<double> A(static_cast<std::size_t>(ra * n)), B(static_cast<std::size_t>(kb * n));
    std::vector<double> x(static_cast<std::size_t>(n)), mu(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < A.size(); ++i)
        A[i] = std::sin(0.37 * static_cast<double>(i)) * 1e3;
    for (std::size_t i = 0; i < B.size(); ++i)
        B[i] = std::cos(0.91 * static_cast<double>(i)) / 7;
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = 0.5 + 0.01 * static_cast<double>(i);
        mu[i] = std::exp(-x[i]);
    }
    const auto run = [&](overlap_kernels::Product product) {
        std::vector<double> out(static_cast<std::size_t>(3 * ra * kb));
        overlap_kernels::Operands o;
        o.A = A.data();
        o.ra = ra;
        o.B = B.data();
        o.kb = kb;
        o.n = n;
        o.groups = 3;
        o.weight[1] = x.data();
        o.weight[2] = mu.data();
        for (int g = 0; g < 3; ++g)
            o.out[g] = out.data() + static_cast<std::size_t>(g * ra * kb);
        product(o);
        return out;
    };
    const std::vector<double> portable = run(overlap_kernels::portableProduct());
    // Each element is the plain sum over the points in their order.
    for (int g = 0; g < 3; ++g)
        for (int a = 0; a < ra; ++a)
            for (int b = 0; b < kb; ++b) {
                double s = 0;
                for (int i = 0; i < n; ++i) {
                    const double w = g == 0 ? 1.0 : g == 1 ? x[static_cast<std::size_t>(i)] : mu[static_cast<std::size_t>(i)];
                    const double bi = B[static_cast<std::size_t>(b * n + i)];
                    s = s + A[static_cast<std::size_t>(a * n + i)] * (g == 0 ? bi : w * bi);
                }
                ASSERT_EQ(portable[static_cast<std::size_t>((g * ra + a) * kb + b)], s) << g << ", " << a << ", " << b;
            }
    const overlap_kernels::Product wide = overlap_kernels::avx2Product();
    if (wide == nullptr || !__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2 here";
    const std::vector<double> avx2 = run(wide);
    EXPECT_EQ(0, std::memcmp(portable.data(), avx2.data(), portable.size() * sizeof(double)));
}

// Morse levels in closed form, cm-1: we (v + 1/2) - wexe (v + 1/2)^2 with we = beta sqrt(2 De / m)
// and wexe = we^2 / (4 De), in atomic units.
double morseLevel(const Morse& m, double mass, int v)
{
    const double de = m.de / kHartree, beta = m.beta * kBohr, mu = kAmu * mass;
    const double we = beta * std::sqrt(2 * de / mu), wexe = we * we / (4 * de);
    const double n = v + 0.5;
    return kHartree * (we * n - wexe * n * n);
}

// The levels of a Morse curve below its value at both grid ends, counted from the closed form.
int morseBoundCount(const Morse& m, double mass, const Grid& g)
{
    const auto V = [&](double x) {
        const double t = 1 - std::exp(-m.beta * (x - m.re));
        return m.de * t * t;
    };
    const double top = std::min(V(g.xmin), V(g.xmax));
    int count = 0;
    while (morseLevel(m, mass, count) < top && morseLevel(m, mass, count + 1) > morseLevel(m, mass, count))
        ++count;
    // No level within 2 % of a spacing of the top, where the grid's box would decide.
    const double spacing = morseLevel(m, mass, count) - morseLevel(m, mass, count - 1);
    EXPECT_GT(std::min(top - morseLevel(m, mass, count - 1), morseLevel(m, mass, count) - top), 0.02 * spacing);
    return count;
}

TEST(FranckCondon, BoundLevelsByDefaultAndLifetimesWhateverIsShown)
{
    Problem p;
    p.grid = {0.7, 2.6, 240};
    p.mass = 0.979593;
    const Morse lowerCurve{1.2746, 1.8677, 37244}, upperCurve{1.52, 1.55, 21000};
    p.potential = lowerCurve;
    const Result lower = solved(p);
    p.potential = upperCurve;
    const Result upper = solved(p);
    const int boundLower = morseBoundCount(lowerCurve, p.mass, p.grid);
    const int boundUpper = morseBoundCount(upperCurve, p.mass, p.grid);
    ASSERT_LT(boundUpper, upper.listed()) << "the upper curve should list levels that are not bound";

    FranckCondonOptions o;
    o.Te = 24000;
    const FranckCondon fc = ok(franckCondon(lower, upper, o));
    EXPECT_EQ(fc.fcf.cols, boundLower);
    EXPECT_EQ(fc.fcf.rows, boundUpper);
    EXPECT_EQ(fc.unboundLeftOutLower, 240 - boundLower);
    EXPECT_EQ(fc.unboundLeftOutUpper, 240 - boundUpper);

    // The lifetime of each upper level sums the rates into every bound lower level, however
    // few lower levels are shown, and the same doubles when all levels are used.
    for (const auto& [levels, vmaxLower] : {std::pair{std::optional<LevelRequest>{}, std::optional<int>(2)},
                                            std::pair{std::optional(LevelRequest{LevelRequest::Kind::All, 0}),
                                                      std::optional<int>{}}}) {
        FranckCondonOptions cut = o;
        cut.levelsLower = cut.levelsUpper = levels;
        cut.vmaxLower = vmaxLower;
        const FranckCondon shown = ok(franckCondon(lower, upper, cut));
        EXPECT_EQ(shown.fcf.cols, vmaxLower ? 3 : 240);
        EXPECT_EQ(shown.unboundLeftOutUpper, levels ? 0 : 240 - boundUpper);
        for (int vu = 0; vu < boundUpper; ++vu)
            EXPECT_EQ(shown.lifetime[static_cast<std::size_t>(vu)], fc.lifetime[static_cast<std::size_t>(vu)]) << vu;
    }
    double rate = 0;
    for (int vl = 0; vl < boundLower; ++vl)
        rate = rate + fc.einsteinA(5, vl);
    EXPECT_EQ(fc.lifetime[5], 1 / rate);

    // r-centroids of the bands whose overlap matters lie on the grid, and every band of an
    // overlap below 1e-3 of its row's largest has none.
    for (int vu = 0; vu < fc.fcf.rows; ++vu) {
        double largest = 0;
        for (int vl = 0; vl < fc.fcf.cols; ++vl)
            largest = std::max(largest, std::fabs(fc.overlap(vu, vl)));
        for (int vl = 0; vl < fc.fcf.cols; ++vl) {
            const double r = fc.rCentroid(vu, vl);
            if (std::fabs(fc.overlap(vu, vl)) < 1e-3 * largest)
                EXPECT_TRUE(std::isnan(r)) << vu << "," << vl;
            else if (!std::isnan(r))
                EXPECT_TRUE(r >= 0.7 && r <= 2.6) << vu << "," << vl << ": " << r;
        }
    }
}

TEST(FranckCondon, BandWavenumbersCountFromEachCurvesOwnMinimum)
{
    // Two harmonic curves whose minima fall between grid points: the 0-0 band lies at
    // Te + (w' - w'') / 2, whatever the lowest grid values are. Typed as formulas (minima at
    // x0) and as double wells (C2 x^2, minimum at 0 between the two middle points, the levels
    // measured from the lowest grid value).
    const double mass = 1, wLower = 2000, wUpper = 1600, te = 20000;
    const auto k = [&](double w) {
        const double omega = w / kHartree;
        return kHartree * 0.5 * (kAmu * mass) * omega * omega / (kBohr * kBohr); // cm-1 / A^2
    };
    const auto formula = [&](double w, double x0) {
        return Potential{Formula{"k*(x-x0)^2", {{"k", k(w)}, {"x0", x0}}}};
    };
    const auto well = [&](double w) { return Potential{DoubleWell{{k(w), 0, 0, 0, 0, 0}}}; };
    const struct Case {
        const char* name;
        Potential lower, upper;
    } cases[] = {
        {"formulas", formula(wLower, 0.0137), formula(wUpper, 0.1291)},
        {"double wells", well(wLower), well(wUpper)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Problem p;
        p.grid = {-1.0, 1.4, 200};
        p.mass = mass;
        p.potential = c.lower;
        const Result lower = solved(p);
        p.potential = c.upper;
        const Result upper = solved(p);
        FranckCondonOptions o;
        o.Te = te;
        const FranckCondon fc = ok(franckCondon(lower, upper, o));
        EXPECT_NEAR(fc.wavenumber(0, 0), te + (wUpper - wLower) / 2, 1e-6);
        EXPECT_NEAR(fc.wavenumber(1, 0), te + (3 * wUpper - wLower) / 2, 1e-6);
    }
}

TEST(FranckCondon, NarrowLinesKeepTheirAreaAndTooFineAProfileIsRefused)
{
    // One band (the two curves share their one level's vector) at Te: a profile of any width
    // holds the stick's area, a Gaussian all of it and a Lorentzian the share within the 20
    // widths its grid reaches on either side, (2 / pi) atan(40).
    const std::vector<double> x{1.0, 2.0}, one{0.0}, psi{1.0, 0.0};
    CurveLevels curve{x, one, psi, 0, 1, std::nullopt, std::nullopt};
    FranckCondonOptions o;
    o.Te = 15000;
    o.fwhm = 0.01;
    for (const auto& [shape, share] : {std::pair{LineShape::Gaussian, 1.0},
                                       std::pair{LineShape::Lorentzian, 2 / kPi * std::atan(40.0)}}) {
        o.shape = shape;
        const FranckCondon fc = ok(franckCondon(curve, curve, o));
        ASSERT_EQ(fc.stickIntensity.values.size(), 1u);
        EXPECT_EQ(fc.stickSum, fc.stickIntensity.values[0]);
        EXPECT_NEAR(fc.spectrumArea / fc.stickSum, share, 1e-6) << static_cast<int>(shape);
    }

    // Two bands 30000 cm-1 apart (the upper levels mix the lower one equally): 0.01 cm-1 lines
    // would need 15 million points and are refused, naming the width and the range.
    const std::vector<double> upperLevels{0.0, 30000.0};
    const double h = std::sqrt(0.5);
    const std::vector<double> mixed{h, h, h, -h};
    const CurveLevels upper{x, upperLevels, mixed, 0, 1, std::nullopt, std::nullopt};
    o.shape = LineShape::Gaussian;
    const FranckCondonOutcome out = franckCondon(curve, upper, o);
    ASSERT_TRUE(std::holds_alternative<FranckCondonError>(out));
    const FranckCondonError& e = std::get<FranckCondonError>(out);
    EXPECT_EQ(e.kind, FranckCondonError::Kind::SpectrumSize);
    EXPECT_EQ(e.lower[0], 0.01);
    EXPECT_NEAR(e.lower[1], (30000 + 10 * 0.01) / (0.01 / 5) + 1, 1);
    EXPECT_EQ(e.upper[0], 15000);
    EXPECT_EQ(e.upper[1], 45000);
    // A width that fits: ten points per width where they fit, never fewer than five.
    o.fwhm = 0.1;
    const FranckCondon fits = ok(franckCondon(curve, upper, o));
    const double step = fits.spectrum.wavenumber[1] - fits.spectrum.wavenumber[0];
    EXPECT_LE(step, 0.1 / 5);
    EXPECT_NEAR(fits.spectrumArea / fits.stickSum, 1, 1e-9);
}

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

TEST(FranckCondon, LargeTablesGiveTheBitsOfSmallOnes)
{
    // All 300 levels of each of two Morse curves: a product large enough to be shared out among
    // threads. The first rows and columns, asked for alone (one thread), are the same doubles.
    Problem p;
    p.grid = {0.6, 3.0, 300};
    const Result lower = solved(p);
    p.potential = Morse{1.35, 1.9, 35000};
    const Result upper = solved(p);
    FranckCondonOptions all;
    all.levelsLower = all.levelsUpper = LevelRequest{LevelRequest::Kind::All, 0};
    all.dipole.function = DipolePolynomial{{1, 0.2}, 1.2};
    const FranckCondonOutcome bigOutcome = franckCondon(lower, upper, all);
    const FranckCondon& big = ok(bigOutcome);
    FranckCondonOptions few = all;
    few.vmaxLower = 4;
    few.vmaxUpper = 6;
    const FranckCondonOutcome smallOutcome = franckCondon(lower, upper, few);
    const FranckCondon& small = ok(smallOutcome);
    for (int vu = 0; vu <= 6; ++vu)
        for (int vl = 0; vl <= 4; ++vl) {
            EXPECT_EQ(bits(small.overlap(vu, vl)), bits(big.overlap(vu, vl))) << vu << "," << vl;
            EXPECT_EQ(bits(small.moment(vu, vl)), bits(big.moment(vu, vl))) << vu << "," << vl;
            EXPECT_EQ(bits(small.rCentroid(vu, vl)), bits(big.rCentroid(vu, vl))) << vu << "," << vl;
        }
    // The last upper levels, which another thread computes, against a row asked for alone.
    few.vmaxUpper = 299;
    few.vmaxLower = 2;
    const FranckCondonOutcome lastOutcome = franckCondon(lower, upper, few);
    const FranckCondon& last = ok(lastOutcome);
    for (int vu = 290; vu < 300; ++vu)
        for (int vl = 0; vl <= 2; ++vl)
            EXPECT_EQ(bits(last.overlap(vu, vl)), bits(big.overlap(vu, vl))) << vu << "," << vl;
}

} // namespace
} // namespace quorin
