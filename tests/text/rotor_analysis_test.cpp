// From scan to torsion on scans made in the test: an ethane-like rotor turned frame by frame
// with a known potential, so that the moments, the symmetry numbers, the fit and every warning
// can be told in advance; and the Arkane block read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <numbers>
#include <regex>
#include <string>

#include "text/rotor_analysis.h"

namespace quorin {
namespace {

constexpr double kDeg = std::numbers::pi / 180;
constexpr double kHartreeCm = 219474.63;
constexpr double kMassH = 1.00782503223;

// H3C-CX2Y: carbon 1 at the origin, carbon 2 at z = 1.53; the top's three H turned by phi
// about z, at radius 1.03. The frame: atoms 6 to 8 (1-based) at radius 1.03 above carbon 2.
// With an OH instead of the third frame atom, its H (atom 9) sits at the given C-C-O-H angle.
std::vector<ScanAtom> frame(double phi, int topZ, int topCount, std::optional<double> hydroxyl = std::nullopt)
{
    std::vector<ScanAtom> atoms{{6, {0, 0, 0}}, {6, {0, 0, 1.53}}};
    for (int k = 0; k < topCount; ++k) {
        const double a = phi + 360.0 / topCount * k * kDeg;
        atoms.push_back({topZ, {1.03 * std::cos(a), 1.03 * std::sin(a), -0.36}});
    }
    for (int k = 0; k < 3; ++k) {
        const double a = (120.0 * k + 60) * kDeg;
        const bool oxygen = hydroxyl && k == 2;
        const double r = oxygen ? 1.35 : 1.03;
        atoms.push_back({oxygen ? 8 : 1, {r * std::cos(a), r * std::sin(a), 1.53 + (oxygen ? 0.47 : 0.36)}});
    }
    if (hydroxyl) {
        // The hydroxyl H at 0.96 A from O, its C-O-H angle 109.5 degrees, C1-C2-O-H = *hydroxyl.
        const auto& c1 = atoms[0].r;
        const auto& c2 = atoms[1].r;
        const auto& o = atoms.back().r;
        double bc[3], n[3], m[3], u[3];
        double len = 0;
        for (int i = 0; i < 3; ++i) {
            bc[i] = o[i] - c2[i];
            len += bc[i] * bc[i];
        }
        len = std::sqrt(len);
        for (double& x : bc)
            x /= len;
        const double ab[3] = {c2[0] - c1[0], c2[1] - c1[1], c2[2] - c1[2]};
        n[0] = ab[1] * bc[2] - ab[2] * bc[1];
        n[1] = ab[2] * bc[0] - ab[0] * bc[2];
        n[2] = ab[0] * bc[1] - ab[1] * bc[0];
        len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (double& x : n)
            x /= len;
        m[0] = n[1] * bc[2] - n[2] * bc[1];
        m[1] = n[2] * bc[0] - n[0] * bc[2];
        m[2] = n[0] * bc[1] - n[1] * bc[0];
        const double theta = 109.5 * kDeg, tau = *hydroxyl * kDeg;
        const double d[3] = {-0.96 * std::cos(theta), 0.96 * std::sin(theta) * std::cos(tau), 0.96 * std::sin(theta) * std::sin(tau)};
        for (int i = 0; i < 3; ++i)
            u[i] = o[i] + d[0] * bc[i] + d[1] * m[i] + d[2] * n[i];
        atoms.push_back({1, {u[0], u[1], u[2]}});
    }
    return atoms;
}

// A relaxed scan every 10 degrees of V(phi) = (V3/2)(1 - cos 3 phi) + (V2/2)(1 - cos 2 phi), in
// hartree, about the dihedral H3-C1-C2-H6.
Scan scanOf(double v2, double v3, int topZ = 1, int topCount = 3)
{
    Scan s;
    s.format = ScanFormat::GaussianRelaxed;
    s.program = "test";
    s.dihedral = std::array<int, 4>{3, 1, 2, 3 + topCount};
    for (int i = 0; i < 36; ++i) {
        const double phi = 10.0 * i * kDeg;
        ScanPoint p;
        p.energy = -80 + (v3 / 2 * (1 - std::cos(3 * phi)) + v2 / 2 * (1 - std::cos(2 * phi))) / kHartreeCm;
        p.atoms = frame(phi, topZ, topCount);
        p.line = 100 + 10 * i;
        s.points.push_back(std::move(p));
    }
    return s;
}

RotorOptions inertiaOptions(InertiaMethod m)
{
    RotorOptions o;
    o.inertia = m;
    return o;
}
RotorOptions symmetryOptions(int sigma)
{
    RotorOptions o;
    o.symmetry = sigma;
    return o;
}
RotorOptions momentOptions(double moment)
{
    RotorOptions o;
    o.moment = moment;
    return o;
}

RotorAnalysis analysed(Scan scan, const RotorOptions& options = {})
{
    auto r = analyseRotor(std::move(scan), options);
    EXPECT_TRUE(std::holds_alternative<RotorAnalysis>(r)) << std::get<std::string>(r);
    return std::holds_alternative<RotorAnalysis>(r) ? std::get<RotorAnalysis>(std::move(r)) : RotorAnalysis{};
}

TEST(RotorAnalysis, MethylScanGivesItsMomentSymmetryAndSeries)
{
    const RotorAnalysis r = analysed(scanOf(0, 1000));
    // Methyl against a CH3 frame of the same shape: I(2,1) = 3 m_H r^2, I(2,3) half of it.
    const double a = 3 * kMassH * 1.03 * 1.03;
    ASSERT_TRUE(r.moments);
    EXPECT_NEAR(r.moments->i21, a, 1e-9);
    EXPECT_NEAR(r.moments->i23, a / 2, 1e-9);
    EXPECT_EQ(r.inertia, r.moments->i23);
    EXPECT_EQ(r.inertiaMethod, "I(2,3)");
    EXPECT_EQ(r.top, (std::vector<int>{1, 3, 4, 5}));
    EXPECT_EQ(r.symmetry, 3);
    EXPECT_EQ(r.symmetryFromScan, 3);
    EXPECT_EQ(r.symmetryFromGeometry, 3);
    const CosSeries* c = std::get_if<CosSeries>(&r.problem.potential);
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->v[2], 1000, 1e-4); // V3; hartree printed to 1e-12 is 2e-7 cm-1
    EXPECT_NEAR(r.barrier, 1000, 1e-4);
    EXPECT_EQ(r.problem.mass, r.inertia);
    EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
    // Harmonic frequency at the bottom of the V3 well: sqrt(2 B k), k = 9 V3 / 2.
    const double b = 219474.63 * 0.529177 * 0.529177 / (2 * 1822.888506 * r.inertia);
    ASSERT_TRUE(r.frequency);
    EXPECT_NEAR(*r.frequency, std::sqrt(2 * b * 4.5 * 1000), 1e-3);

    const RotorAnalysis i21 = analysed(scanOf(0, 1000), inertiaOptions(InertiaMethod::I21));
    EXPECT_EQ(i21.inertia, i21.moments->i21);
}

TEST(RotorAnalysis, TwoFoldTopHasSigmaTwoFromScanAndGeometry)
{
    const RotorAnalysis r = analysed(scanOf(1500, 0, 1, 2)); // an H2 pair opposite each other: a BH2-like top
    EXPECT_EQ(r.symmetryFromScan, 2);
    EXPECT_EQ(r.symmetryFromGeometry, 2);
    EXPECT_EQ(r.symmetry, 2);
    EXPECT_EQ(analysed(scanOf(1500, 0, 1, 2), symmetryOptions(1)).symmetry, 1);
}

TEST(RotorAnalysis, WarnsOfRepeatedMissingAndJumpingPoints)
{
    struct Case {
        const char* name;
        std::function<void(Scan&)> change;
        std::string warning; // the start of the one warning expected
    };
    const Case cases[] = {
        {"a repeated point", [](Scan& s) { s.points.push_back(s.points[0]); },
         "point 37 (line 100) repeats point 1 at 60.00°; its energy differs by 0.0 cm-1; point 37 is left out"},
        {"a gap", [](Scan& s) { s.points.erase(s.points.begin() + 10, s.points.begin() + 19); },
         "the scan does not cover the whole period: no point between 230.00° and 330.00°"},
        {"an energy step",
         [](Scan& s) {
             for (std::size_t i = 12; i < s.points.size(); ++i)
                 s.points[i].energy += 400 / kHartreeCm;
         },
         "point 13 (line 220) lies"},
    };
    // The dihedral H3-C1-C2-H6 of the frame at phi is 60 - phi degrees: point 1 lies at 60, and
    // without points 11 to 19 (phi = 100 to 180) nothing lies between -130 and -30 (230 and 330).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scan s = scanOf(0, 1000);
        c.change(s);
        const RotorAnalysis r = analysed(std::move(s));
        const bool found = std::any_of(r.warnings.begin(), r.warnings.end(),
                                       [&](const std::string& w) { return w.starts_with(c.warning); });
        EXPECT_TRUE(found) << (r.warnings.empty() ? std::string("no warning") : r.warnings[0]);
    }

    // A relaxed scan whose hydroxyl turns over between points 18 and 19.
    Scan s = scanOf(0, 1000);
    for (std::size_t i = 0; i < s.points.size(); ++i)
        s.points[i].atoms = frame(10.0 * static_cast<double>(i) * kDeg, 1, 3, i < 18 ? 180.0 : 60.0);
    const RotorAnalysis r = analysed(std::move(s));
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0], "from point 18 (line 270) to point 19 (line 280) the dihedral 1-2-8-9 turns by 120.00°: the "
                             "relaxed scan has moved to another conformer");
}

TEST(RotorAnalysis, ScansWithoutGeometryNeedTheMoment)
{
    Scan s = scanOf(0, 1000);
    for (ScanPoint& p : s.points) {
        p.angle = std::atan2(p.atoms[2].r[1], p.atoms[2].r[0]) / kDeg;
        p.atoms.clear();
    }
    const auto refused = analyseRotor(s, RotorOptions{});
    ASSERT_TRUE(std::holds_alternative<std::string>(refused));
    EXPECT_EQ(std::get<std::string>(refused),
              "the scan holds no geometry to take the moment of inertia from; give it (--moment I, in amu A^2)");
    const RotorAnalysis r = analysed(s, momentOptions(1.6));
    EXPECT_EQ(r.inertia, 1.6);
    EXPECT_EQ(r.inertiaMethod, "given");
    EXPECT_EQ(r.symmetry, 3); // the scan's, there being no geometry
}

TEST(RotorAnalysis, ArkaneBlockReadsBackToTheSameNumbers)
{
    const RotorAnalysis r = analysed(scanOf(300, 1000));
    const std::string block = arkaneBlock(r);
    const std::regex form(R"(HinderedRotor\(inertia=\(([^,]+), 'amu\*angstrom\^2'\), symmetry=(\d+), fourier=\(\[\[([^\]]*)\], \[([^\]]*)\]\], 'kJ/mol'\), quantum=True\))");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(block, m, form)) << block;
    EXPECT_EQ(std::stod(m[1].str()), r.inertia);
    EXPECT_EQ(std::stoi(m[2].str()), r.symmetry);
    auto numbers = [](const std::string& list) {
        std::vector<double> v;
        std::stringstream in(list);
        for (std::string item; std::getline(in, item, ',');)
            v.push_back(std::stod(item));
        return v;
    };
    const std::vector<double> cosines = numbers(m[3].str()), sines = numbers(m[4].str());
    ASSERT_EQ(cosines.size(), r.fit.cosine.size());
    const double kjPerCm = 2625.4996 / 219474.63;
    for (std::size_t k = 0; k < cosines.size(); ++k) {
        EXPECT_NEAR(cosines[k], r.fit.cosine[k] * kjPerCm, 1e-12);
        EXPECT_NEAR(sines[k], r.fit.sine[k] * kjPerCm, 1e-12);
    }
    // V2 and V3 about the same minimum: a0 + a2 cos 2 + a3 cos 3 with a2 = -150, a3 = -500 cm-1.
    ASSERT_GE(cosines.size(), 3u);
    EXPECT_NEAR(cosines[1], -150 * kjPerCm, 1e-6);
    EXPECT_NEAR(cosines[2], -500 * kjPerCm, 1e-6);
}

} // namespace
} // namespace quorin
