// Reduced moments against the symmetric-top formula worked by hand, and against the kinetic
// energy of the torsion minimised over overall rotation and translation (an independent
// route to the same moment); the top, its symmetry and the dihedral's sign.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/rotor_inertia.h"

namespace quorin {
namespace {

constexpr double kH = 1.00782503223;
constexpr double kC = 12.0;
constexpr double kCl = 34.968852682;
constexpr double kDeg = std::numbers::pi / 180;

// X3C-CY3 staggered along z: carbon 1 at the origin, carbon 2 at z = d, three Y (the top) at
// radius r off the axis below carbon 1, three X at radius R above carbon 2.
std::vector<RotorAtom> ethaneLike(double r, double frameMass, double frameZ, double R)
{
    std::vector<RotorAtom> atoms{{6, kC, {0, 0, 0}}, {6, kC, {0, 0, 1.53}}};
    for (int k = 0; k < 3; ++k) {
        const double a = (120.0 * k) * kDeg;
        atoms.push_back({1, kH, {r * std::cos(a), r * std::sin(a), -0.36}});
    }
    for (int k = 0; k < 3; ++k) {
        const double a = (120.0 * k + 60) * kDeg;
        atoms.push_back({frameMass == kH ? 1 : 17, frameMass, {R * std::cos(a), R * std::sin(a), 1.53 + frameZ}});
    }
    return atoms;
}

TEST(ReducedMoments, SymmetricTopsByHand)
{
    struct Case {
        const char* name;
        double frameMass, frameZ, R;
    };
    const Case cases[] = {{"ethane", kH, 0.36, 1.03}, {"CH3-CCl3", kCl, 0.6, 1.65}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double r = 1.03;
        const std::vector<RotorAtom> atoms = ethaneLike(r, c.frameMass, c.frameZ, c.R);
        const std::vector<int> top{0, 2, 3, 4};
        const auto m = reducedMoments(atoms, 0, 1, top);
        ASSERT_TRUE(m);
        const double a = 3 * kH * r * r;             // the top about the axis
        const double frame = 3 * c.frameMass * c.R * c.R;
        EXPECT_NEAR(m->i21, a, 1e-12);
        EXPECT_NEAR(m->i23, a * frame / (a + frame), 1e-12);
    }
}

// The moment left for the torsion is the least kinetic energy 2T of the top turning at unit
// angular velocity while the whole molecule rotates by Omega and translates by V, over all
// Omega and V: a weighted linear least-squares problem in six unknowns.
double minimisedMoment(const std::vector<RotorAtom>& atoms, int p1, int p2, const std::vector<int>& top)
{
    Eigen::Vector3d p(atoms[p1].r.data()), e(atoms[p2].r.data());
    e = (e - p).normalized();
    Eigen::MatrixXd a(3 * atoms.size(), 6);
    Eigen::VectorXd b(3 * atoms.size());
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        const Eigen::Vector3d r(atoms[i].r.data());
        Eigen::Vector3d u = Eigen::Vector3d::Zero();
        if (std::find(top.begin(), top.end(), static_cast<int>(i)) != top.end())
            u = e.cross(r - p);
        Eigen::Matrix3d cross;
        cross << 0, -r.z(), r.y(), r.z(), 0, -r.x(), -r.y(), r.x(), 0;
        const double w = std::sqrt(atoms[i].mass);
        a.block(3 * i, 0, 3, 3) = -w * cross; // Omega x r
        a.block(3 * i, 3, 3, 3) = w * Eigen::Matrix3d::Identity();
        b.segment(3 * i, 3) = -w * u;
    }
    const Eigen::VectorXd x = a.colPivHouseholderQr().solve(b);
    return (a * x - b).squaredNorm();
}

TEST(ReducedMoments, AsymmetricMoleculeMatchesMinimisedKineticEnergy)
{
    // A skewed H-O-O-H with a chlorine on one side: nothing lies on a symmetry axis.
    const std::vector<RotorAtom> atoms{{8, 15.99491461957, {0, 0, 0}},
                                       {8, 15.99491461957, {0.2, 0.1, 1.45}},
                                       {1, kH, {0.93, 0.1, -0.25}},
                                       {17, kCl, {-0.9, 1.4, 1.9}},
                                       {1, kH, {-0.3, -0.8, 1.7}}};
    const std::vector<int> top{0, 2};
    const auto m = reducedMoments(atoms, 0, 1, top);
    ASSERT_TRUE(m);
    EXPECT_NEAR(m->i23, minimisedMoment(atoms, 0, 1, top), 1e-10);
    EXPECT_LT(m->i23, m->i21);
}

TEST(RotorGeometry, TopIsTheSmallerSideAndRingsHaveNone)
{
    const std::vector<RotorAtom> ethane = ethaneLike(1.03, kCl, 0.6, 1.65);
    const auto top = defaultTop(ethane, 0, 1);
    ASSERT_TRUE(std::holds_alternative<std::vector<int>>(top));
    EXPECT_EQ(std::get<std::vector<int>>(top), (std::vector<int>{0, 2, 3, 4})); // CH3, lighter than CCl3
    EXPECT_EQ(topSymmetry(ethane, 0, 1, std::get<std::vector<int>>(top)), 3);

    const std::vector<RotorAtom> ring{{6, kC, {0, 0, 0}}, {6, kC, {1.5, 0, 0}}, {6, kC, {0.75, 1.3, 0}}};
    EXPECT_EQ(std::get<TopError>(defaultTop(ring, 0, 1)), TopError::InRing);
    const std::vector<RotorAtom> apart{{6, kC, {0, 0, 0}}, {6, kC, {3, 0, 0}}};
    EXPECT_EQ(std::get<TopError>(defaultTop(apart, 0, 1)), TopError::NotBonded);
}

TEST(RotorGeometry, TwoFoldTopAndDihedralSign)
{
    // BH2 on a carbon: its two H 180 degrees apart about the B-C axis; one H on the carbon.
    const std::vector<RotorAtom> atoms{{5, 11.0093, {0, 0, 0}},      {6, kC, {0, 0, 1.55}},
                                       {1, kH, {1.0, 0, -0.6}},      {1, kH, {-1.0, 0, -0.6}},
                                       {1, kH, {0, 1.0, 1.9}}};
    EXPECT_EQ(topSymmetry(atoms, 0, 1, std::vector<int>{0, 2, 3}), 2);
    EXPECT_EQ(topSymmetry(atoms, 1, 0, std::vector<int>{1, 4}), 1);
    // H-B-C-H: looking along B -> C (+z), the far H (+y) lies 90 degrees clockwise of the near one (+x).
    EXPECT_NEAR(dihedralDegrees(atoms[2].r, atoms[0].r, atoms[1].r, atoms[4].r), 90, 1e-12);
    EXPECT_NEAR(dihedralDegrees(atoms[3].r, atoms[0].r, atoms[1].r, atoms[4].r), -90, 1e-12);
}

} // namespace
} // namespace quorin
