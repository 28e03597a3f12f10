#include "engine/line_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "engine/solve.h"
#include "engine/thermo.h"

namespace quorin {
namespace {

constexpr double kPiExact = 3.14159265358979323846;

// 64 pi^4 / (3 h) with h in erg s, times 1e-36 for debye^2: A in s-1 from nu (cm-1) and M (D).
double einsteinFactor() { return 64 * std::pow(kPiExact, 4) / (3 * 6.626176e-27) * 1e-36; }
// c2 = h c / k, cm K, from the program's constants.
double c2() { return 6.626176e-34 * 299792458.0 * 100 / 1.380662e-23; }

TEST(HonlLondon, SumRulesOverBothBranches)
{
    for (int J = 0; J <= 60; ++J) {
        double overLower = 0, overUpper = 0;
        for (int K = 0; K <= 62; ++K) {
            overLower += honlLondon(J, K); // J' = J, every J''
            overUpper += honlLondon(K, J); // J'' = J, every J'
        }
        EXPECT_EQ(overLower, 2 * J + 1) << J;
        EXPECT_EQ(overUpper, 2 * J + 1) << J;
        EXPECT_EQ(honlLondon(J, J), 0); // no Q branch
    }
}

TEST(SpinWeights, HomonuclearCases)
{
    struct Case {
        double I;
        SigmaSymmetry s;
        double even, odd;
    };
    const Case cases[] = {
        {0.5, SigmaSymmetry::GPlus, 1, 3},  // H2: para even, ortho odd
        {1.0, SigmaSymmetry::GPlus, 6, 3},  // 14N2, D2
        {0.0, SigmaSymmetry::GPlus, 1, 0},  // 12C2, 16O2-like: odd J missing
        {0.0, SigmaSymmetry::UPlus, 0, 1},
        {0.0, SigmaSymmetry::GMinus, 0, 1},
        {2.5, SigmaSymmetry::UMinus, 6 * 2.5, 6 * 3.5}, // fermions: symmetric get (2I+1) I
    };
    for (const Case& c : cases) {
        const auto w = homonuclearSpinWeights(c.I, c.s);
        ASSERT_TRUE(w) << c.I;
        EXPECT_EQ(w->even, c.even) << c.I;
        EXPECT_EQ(w->odd, c.odd) << c.I;
    }
    EXPECT_FALSE(homonuclearSpinWeights(1.3, SigmaSymmetry::GPlus));
    EXPECT_FALSE(homonuclearSpinWeights(-0.5, SigmaSymmetry::GPlus));
}

// A rigid rotor-harmonic oscillator: E(v, J) = w (v + 1/2) + B J(J + 1) with the same
// harmonic-oscillator wavefunctions at every J, sampled on a fine grid, and a linear dipole
// mu = c0 + c1 (x - xe). Then <1|mu|0> = c1 alpha / sqrt 2, <v|mu|v> = c0, alpha the
// oscillator's length, and every line has a closed form.
struct RigidRotor {
    double w = 2000, B = 10, xe = 2, alpha = 0.1, c0 = 0.8, c1 = 1.5;
    int Jmax = 30;

    RovibLevels levels() const
    {
        RovibLevels r;
        const int n = 2000;
        r.points = n;
        r.problem.mass = 1;
        for (int i = 0; i < n; ++i)
            r.x.push_back(xe - 1.2 + 2.4 * i / (n - 1));
        std::vector<double> psi(2 * static_cast<std::size_t>(n));
        for (int v = 0; v < 2; ++v) {
            double norm = 0;
            for (int i = 0; i < n; ++i) {
                const double q = (r.x[static_cast<std::size_t>(i)] - xe) / alpha;
                const double h = v == 0 ? 1 : 2 * q;
                psi[static_cast<std::size_t>(v * n + i)] = h * std::exp(-q * q / 2);
                norm += psi[static_cast<std::size_t>(v * n + i)] * psi[static_cast<std::size_t>(v * n + i)];
            }
            for (int i = 0; i < n; ++i)
                psi[static_cast<std::size_t>(v * n + i)] /= std::sqrt(norm);
        }
        r.Jmax = Jmax;
        for (int J = 0; J <= Jmax; ++J) {
            RovibJ j;
            for (int v = 0; v < 2; ++v) {
                j.energy.push_back(w * (v + 0.5) + B * J * (J + 1));
                j.kind.push_back(RovibLevelKind::Bound);
            }
            j.vectors = psi;
            r.J.push_back(j);
        }
        return r;
    }
    LineListOptions options(double T) const
    {
        LineListOptions o;
        o.dipole.function = DipolePolynomial{{c0, c1}, xe};
        o.temperature = T;
        return o;
    }
};

const LineLevel& upperOf(const LineList& l, const Line& line) { return l.levels[static_cast<std::size_t>(line.upper)]; }
const LineLevel& lowerOf(const LineList& l, const Line& line) { return l.levels[static_cast<std::size_t>(line.lower)]; }

TEST(LineList, RigidRotorHarmonicOscillatorClosedForms)
{
    const RigidRotor rr;
    const double T = 500;
    const auto out = lineList(rr.levels(), nullptr, rr.options(T));
    ASSERT_TRUE(std::holds_alternative<LineList>(out));
    const LineList& list = std::get<LineList>(out);

    // Q over the list's levels, terms from E(0, 0).
    double Q = 0;
    for (int v = 0; v < 2; ++v)
        for (int J = 0; J <= rr.Jmax; ++J)
            Q += (2 * J + 1) * std::exp(-c2() * (rr.w * v + rr.B * J * (J + 1)) / T);
    EXPECT_NEAR(list.Q / Q, 1, 1e-12);

    const double m10 = rr.c1 * rr.alpha / std::sqrt(2.0);
    int fundamental = 0, rotation = 0;
    for (const Line& line : list.lines) {
        const LineLevel& u = upperOf(list, line);
        const LineLevel& l = lowerOf(list, line);
        ASSERT_EQ(std::abs(u.J - l.J), 1);
        const bool band = u.v == 1 && l.v == 0;
        const bool pure = u.v == l.v;
        if (!band && !pure)
            continue; // 0 -> 1 lines at high J, and the 1 - 0 band's reverse: none here
        const double nu = band ? rr.w + rr.B * (u.J * (u.J + 1) - l.J * (l.J + 1)) : rr.B * (u.J * (u.J + 1) - l.J * (l.J + 1));
        const double M = band ? m10 : rr.c0;
        const double S = u.J > l.J ? u.J : u.J + 1; // R: J'' + 1 = J'; P: J'' = J' + 1
        const double A = einsteinFactor() * nu * nu * nu * M * M * S / (2 * u.J + 1);
        EXPECT_NEAR(line.wavenumber, nu, 1e-9 * nu);
        EXPECT_NEAR(std::abs(line.moment), M, 1e-12);
        EXPECT_NEAR(line.A / A, 1, 1e-8) << u.v << " " << u.J << " -> " << l.v << " " << l.J;
        EXPECT_EQ(line.branch, u.J > l.J ? Branch::R : Branch::P);
        const double El = rr.w * l.v + rr.B * l.J * (l.J + 1);
        const double intensity = A * (2 * u.J + 1) * std::exp(-c2() * El / T) * (1 - std::exp(-c2() * nu / T))
                               / (8 * kPiExact * 2.99792458e10 * nu * nu * Q);
        EXPECT_NEAR(line.intensity / intensity, 1, 1e-8);
        (band ? fundamental : rotation) += 1;
    }
    EXPECT_EQ(fundamental, 2 * rr.Jmax);  // R(0..Jmax-1), P(1..Jmax)
    EXPECT_EQ(rotation, 2 * rr.Jmax);     // J -> J-1 in v = 0 and v = 1
}

// Summed over the fundamental band, the lines' intensities give the band's: with Sum over
// branches of nu S(J', J'') = (nu0 + 2B)(2J'' + 1), Sum S = A_band P(v=0) (1 + 2B / nu0)
// (1 - exp(-c2 nu0 / T)) / (8 pi c nu0^2), A_band = 64 pi^4 nu0^3 M^2 / (3 h), up to the
// small spread of the stimulated-emission factor over the band.
TEST(LineList, BandIntensityAgainstVibrationalA)
{
    RigidRotor rr;
    rr.B = 0.05;
    rr.Jmax = 300; // the R line out of Jmax is missing: keep its population negligible
    const double T = 300;
    const auto out = lineList(rr.levels(), nullptr, rr.options(T));
    ASSERT_TRUE(std::holds_alternative<LineList>(out));
    const LineList& list = std::get<LineList>(out);
    double sum = 0;
    for (const Line& line : list.lines)
        if (upperOf(list, line).v == 1 && lowerOf(list, line).v == 0)
            sum += line.intensity;
    double q0 = 0;
    for (const LineLevel& l : list.levels)
        if (l.v == 0)
            q0 += l.g * std::exp(-c2() * l.energy / T);
    const double m10 = rr.c1 * rr.alpha / std::sqrt(2.0);
    const double aBand = einsteinFactor() * std::pow(rr.w, 3) * m10 * m10;
    const double expected = aBand * (q0 / list.Q) * (1 + 2 * rr.B / rr.w) * (1 - std::exp(-c2() * rr.w / T))
                          / (8 * kPiExact * 2.99792458e10 * rr.w * rr.w);
    EXPECT_NEAR(sum / expected, 1, 1e-6);
    // v = 1 is the highest v kept: exp(-c2 w / T) of Q is at the edge, and said so.
    EXPECT_GT(list.edgeShare, kPartitionEdgeShare);
}

// Q of a rigid rotor, E = B J(J+1), g = 2J + 1: the exact sum, and the high-temperature limit
// kT / B + 1/3 + B / (15 kT) + 4 (B / kT)^2 / 315; too few J is flagged.
TEST(PartitionFunction, RigidRotorExactSumAndHighTemperatureLimit)
{
    const double B = 1.5;
    std::vector<LineLevel> levels;
    for (int J = 0; J <= 600; ++J)
        levels.push_back({0, 0, J, B * J * (J + 1), 2.0 * J + 1});
    for (double T : {50.0, 296.0, 1000.0}) {
        const double kT = T / c2();
        double exact = 0;
        for (int J = 600; J >= 0; --J)
            exact += (2 * J + 1) * std::exp(-B * J * (J + 1) / kT);
        std::vector<char> edge(levels.size(), 0);
        edge.back() = 1;
        const PartitionValue q = partitionFunction(levels, edge, T);
        EXPECT_NEAR(q.Q / exact, 1, 1e-13) << T;
        const double y = B / kT;
        EXPECT_NEAR(q.Q / (1 / y + 1.0 / 3 + y / 15 + 4 * y * y / 315), 1, 1e-7) << T;
        EXPECT_LT(q.edgeShare, kPartitionEdgeShare);
    }
    levels.resize(21);
    std::vector<char> edge(levels.size(), 0);
    edge.back() = 1;
    EXPECT_GT(partitionFunction(levels, edge, 1000).edgeShare, kPartitionEdgeShare);
}

// H-35Cl as a Morse oscillator; every J solved on its own grid run.
Problem hcl()
{
    Problem p;
    p.mass = 0.979593;
    p.potential = Morse{1.2746, 1.8677, 42357};
    p.grid = {0.8, 3.0, 256};
    return p;
}

// Each J's levels are a run of that J, bit for bit; the step from J = 0 to 1 agrees with the
// perturbative B_v and D_v, 2 B_v - 4 D_v (the next term, 8 H_v, is below 1e-6 cm-1).
TEST(RovibLevels, EachJIsItsOwnRunAndAgreesWithBvDv)
{
    const Problem p = hcl();
    const auto out = rovibLevels(p, 12, 4);
    ASSERT_TRUE(std::holds_alternative<RovibLevels>(out));
    const RovibLevels& r = std::get<RovibLevels>(out);
    ASSERT_EQ(r.J.size(), 13u);
    for (int J : {0, 7, 12}) {
        Problem q = p;
        q.J = J;
        const Result run = std::get<Result>(solve(q));
        ASSERT_EQ(r.J[static_cast<std::size_t>(J)].count(), 5);
        for (int v = 0; v < 5; ++v)
            EXPECT_EQ(*r.energy(v, J), run.levels()[static_cast<std::size_t>(v)]);
    }
    ASSERT_EQ(r.rotational.size(), 5u);
    for (int v = 0; v < 5; ++v) {
        const RotationalLevel& c = r.rotational[static_cast<std::size_t>(v)];
        EXPECT_NEAR(*r.energy(v, 1) - *r.energy(v, 0), 2 * c.B - 4 * *c.D, 1e-5) << v;
    }
    EXPECT_FALSE(r.energy(5, 0));
}

// An electronic band between two copies of one curve, Te apart, with a constant transition
// moment mu0: the line positions are Te plus the difference of the two levels, and for each
// upper level the |M|^2 of its lines into one lower J sum to mu0^2 (closure over the lower
// curve's levels of that J: the lowest upper levels lie wholly within the bound ones).
TEST(LineList, ElectronicBandOfTwoEqualCurves)
{
    const RovibLevels r = std::get<RovibLevels>(rovibLevels(hcl(), 3, {}));
    LineListOptions o;
    o.dipole.function = DipoleConstant{2.0};
    o.Te = 20000;
    const LineList list = std::get<LineList>(lineList(r, &r, o));
    EXPECT_TRUE(list.electronic);
    std::map<std::tuple<int, int, int>, double> closure; // (v', J', J'') -> Sum over v'' of M^2
    for (const Line& line : list.lines) {
        const LineLevel& u = upperOf(list, line);
        const LineLevel& l = lowerOf(list, line);
        ASSERT_EQ(u.state, 1);
        ASSERT_EQ(l.state, 0);
        const double expected = 20000 + *r.energy(u.v, u.J) - *r.energy(l.v, l.J);
        EXPECT_NEAR(line.wavenumber, expected, 1e-9 * expected);
        closure[{u.v, u.J, l.J}] += line.moment * line.moment;
    }
    for (int v = 0; v < 3; ++v)
        for (int J = 1; J <= 2; ++J)
            for (int Jl : {J - 1, J + 1})
                EXPECT_NEAR(closure[std::make_tuple(v, J, Jl)], 4.0, 1e-9) << v << " " << J << " " << Jl;
}

TEST(RovibLevels, Refusals)
{
    Problem p = hcl();
    EXPECT_EQ(std::get<RovibError>(rovibLevels(p, -1, {})).kind, RovibError::Kind::Jmax);
    EXPECT_EQ(std::get<RovibError>(rovibLevels(p, 3, -1)).kind, RovibError::Kind::Vmax);
    p.grid.xmin = 0;
    EXPECT_EQ(std::get<RovibError>(rovibLevels(p, 3, {})).kind, RovibError::Kind::NonPositiveX);
    p = hcl();
    p.potential = CosSeries{};
    EXPECT_EQ(std::get<RovibError>(rovibLevels(p, 3, {})).kind, RovibError::Kind::Angle);
    p = hcl();
    p.grid.points = 21;
    const auto e = std::get<RovibError>(rovibLevels(p, 3, {}));
    EXPECT_EQ(e.kind, RovibError::Kind::Run);
    EXPECT_EQ(e.run, RunError::OddCount);
}

// A level of nuclear-spin weight 0 does not exist: a 16O2-like list (odd J weight 0) has no
// odd-J level and so, within one curve, no line at all.
TEST(LineList, ZeroSpinWeightLevelsAreLeftOut)
{
    const RigidRotor rr;
    LineListOptions o = rr.options(300);
    o.lowerWeights = *homonuclearSpinWeights(0, SigmaSymmetry::GPlus);
    const LineList list = std::get<LineList>(lineList(rr.levels(), nullptr, o));
    for (const LineLevel& l : list.levels)
        EXPECT_EQ(l.J % 2, 0);
    EXPECT_TRUE(list.lines.empty());
}

// The Voigt profile keeps each line's area; it tends to its Gaussian and Lorentzian limits.
TEST(LineSpectrum, ProfilesHoldTheLineAreas)
{
    LineList list;
    list.levels = {{0, 0, 0, 0, 1}, {0, 1, 1, 1000, 3}};
    Line line;
    line.upper = 1;
    line.wavenumber = 1000;
    line.intensity = 2e-19;
    list.lines = {line};
    struct Case {
        LineProfile p;
        double g, l, share;
    };
    // The share of a Lorentzian's area within the grid's 20 widths each side: (2/pi) atan(40).
    const double lorentzShare = 2 / kPiExact * std::atan(40.0);
    for (const Case& c : {Case{LineProfile::Gaussian, 0.5, 0, 1}, Case{LineProfile::Lorentzian, 0, 0.5, lorentzShare},
                          Case{LineProfile::Voigt, 0.5, 1e-6, 1}}) {
        const auto s = std::get<LineSpectrum>(lineSpectrum(list, {c.p, c.g, c.l, 0}));
        double area = 0;
        for (std::size_t i = 1; i < s.value.size(); ++i)
            area += (s.value[i] + s.value[i - 1]) / 2 * (s.wavenumber[i] - s.wavenumber[i - 1]);
        EXPECT_NEAR(area / 2e-19, c.share, 1e-4) << static_cast<int>(c.p);
    }
    EXPECT_EQ(std::get<LineSpectrumError>(lineSpectrum(list, {LineProfile::Voigt, 0.5, 0, 0})), LineSpectrumError::Width);
}

} // namespace
} // namespace quorin
