/*
 * Finds bonds from interatomic distances, cuts the molecule at one of them to get a rotating top,
 * and computes that top's moments and symmetry. defaultTop walks the lists of bondedNeighbours,
 * and its index list can go straight into reducedMoments and topSymmetry, which look at no bonds
 * themselves and so take other lists as well. These three check their pivots before anything else.
 * Nothing is kept between calls.
 */
#include "engine/rotor_inertia.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/units.h"

namespace quorin {

namespace {

using Vec = std::array<double, 3>;

Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec add(const Vec& a, const Vec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec scale(const Vec& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec cross(const Vec& a, const Vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(const Vec& a) { return std::sqrt(dot(a, a)); }

bool validIndex(std::span<const RotorAtom> atoms, int i) { return i >= 0 && static_cast<std::size_t>(i) < atoms.size(); }

// Cordero et al. 2008, Z = 1..54 (sp3 carbon; low-spin Mn, Fe, Co).
constexpr double kRadii[] = {
    0.31, 0.28, 1.28, 0.96, 0.84, 0.76, 0.71, 0.66, 0.57, 0.58, 1.66, 1.41, 1.21, 1.11, 1.07, 1.05, 1.02, 1.06,
    2.03, 1.76, 1.70, 1.60, 1.53, 1.39, 1.39, 1.32, 1.26, 1.24, 1.32, 1.22, 1.22, 1.20, 1.19, 1.20, 1.20, 1.16,
    2.20, 1.95, 1.90, 1.75, 1.64, 1.54, 1.47, 1.46, 1.42, 1.39, 1.45, 1.44, 1.42, 1.39, 1.39, 1.38, 1.39, 1.40,
};

// Inverse of a symmetric 3 x 3 matrix by its cofactors; nothing when it is singular.
std::optional<std::array<Vec, 3>> inverse(const std::array<Vec, 3>& m)
{
    // The cofactors of the first row serve twice: they expand the determinant and, as the inverse
    // is the transposed cofactor matrix over the determinant, they fill its first column.
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    const double size = std::max({std::abs(m[0][0]), std::abs(m[1][1]), std::abs(m[2][2])});
    // The limit grows with the cube of the largest diagonal entry, as a determinant does, so units
    // do not matter. The negated form refuses NaN and the zero matrix too. A linear molecule has
    // no moment about its own axis, so its inertia tensor ends here.
    if (!(std::abs(det) > 1e-12 * size * size * size))
        return std::nullopt;
    std::array<Vec, 3> inv{};
    inv[0] = {c00 / det, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det, (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det};
    inv[1] = {c01 / det, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det, (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det};
    inv[2] = {c02 / det, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det, (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det};
    return inv;
}

} // namespace

double covalentRadius(int z)
{
    if (z >= 1 && static_cast<std::size_t>(z) <= std::size(kRadii))
        return kRadii[z - 1];
    return 1.5;
}

std::vector<std::vector<int>> bondedNeighbours(std::span<const RotorAtom> atoms)
{
    std::vector<std::vector<int>> neighbours(atoms.size());
    for (std::size_t i = 0; i < atoms.size(); ++i)
        for (std::size_t j = i + 1; j < atoms.size(); ++j) {
            if (atoms[i].z <= 0 || atoms[j].z <= 0) // dummy atoms of a Z-matrix
                continue;
            // Carbon and hydrogen count as bonded up to 1.2 * (0.76 + 0.31) = 1.284 angstrom, two
            // carbons up to 1.824.
            const double limit = 1.2 * (covalentRadius(atoms[i].z) + covalentRadius(atoms[j].z));
            if (norm(sub(atoms[i].r, atoms[j].r)) <= limit) {
                neighbours[i].push_back(static_cast<int>(j));
                neighbours[j].push_back(static_cast<int>(i));
            }
        }
    return neighbours;
}

double dihedralDegrees(const Vec& a, const Vec& b, const Vec& c, const Vec& d)
{
    const Vec b1 = sub(b, a);
    const Vec b2 = sub(c, b);
    const Vec b3 = sub(d, c);
    // y and x carry the sine and cosine of the angle times the same factor |b1 x b2| |b2 x b3|, so
    // atan2 needs no normalised vectors and no division. If a, b, c or b, c, d lie on a line, both
    // are about zero and the angle has no meaning.
    const double y = norm(b2) * dot(b1, cross(b2, b3));
    const double x = dot(cross(b1, b2), cross(b2, b3));
    return std::atan2(y, x) * (180 / kPiFull);
}

std::variant<std::vector<int>, TopError> defaultTop(std::span<const RotorAtom> atoms, int pivot1, int pivot2)
{
    if (!validIndex(atoms, pivot1) || !validIndex(atoms, pivot2) || pivot1 == pivot2)
        return TopError::BadPivot;
    const std::vector<std::vector<int>> bonds = bondedNeighbours(atoms);
    const std::vector<int>& n1 = bonds[static_cast<std::size_t>(pivot1)];
    if (std::find(n1.begin(), n1.end(), pivot2) == n1.end())
        return TopError::NotBonded;
    // The fragment on each side: everything reached from a pivot without crossing the bond.
    auto side = [&](int start, int other) {
        std::vector<char> seen(atoms.size(), 0);
        std::vector<int> stack{start};
        seen[static_cast<std::size_t>(start)] = 1;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            for (const int j : bonds[static_cast<std::size_t>(i)]) {
                // Only the direct step from start to other is barred. If other is still reached,
                // by way of further atoms, the bond closes a ring, which the test after the first
                // walk looks for.
                if ((i == start && j == other) || seen[static_cast<std::size_t>(j)])
                    continue;
                // Marked when pushed, not when popped, so an atom with two visited neighbours is
                // stacked once.
                seen[static_cast<std::size_t>(j)] = 1;
                stack.push_back(j);
            }
        }
        std::vector<int> members;
        for (std::size_t i = 0; i < atoms.size(); ++i)
            if (seen[i])
                members.push_back(static_cast<int>(i));
        return members;
    };
    const std::vector<int> a = side(pivot1, pivot2);
    if (std::find(a.begin(), a.end(), pivot2) != a.end())
        return TopError::InRing;
    const std::vector<int> b = side(pivot2, pivot1);
    // Ethanol cut at its C-C bond gives 4 atoms against 5, so the methyl group is the top.
    if (a.size() != b.size())
        return a.size() < b.size() ? a : b;
    auto mass = [&](const std::vector<int>& m) {
        double s = 0;
        for (const int i : m)
            s += atoms[static_cast<std::size_t>(i)].mass;
        return s;
    };
    // Equal masses, as in ethane, go to the side of pivot1.
    return mass(a) <= mass(b) ? a : b;
}

std::optional<ReducedMoments> reducedMoments(std::span<const RotorAtom> atoms, int pivot1, int pivot2,
                                             std::span<const int> top)
{
    if (!validIndex(atoms, pivot1) || !validIndex(atoms, pivot2))
        return std::nullopt;
    const Vec p = atoms[static_cast<std::size_t>(pivot1)].r;
    const Vec axis = sub(atoms[static_cast<std::size_t>(pivot2)].r, p);
    const double length = norm(axis);
    // Equal pivots or coinciding atoms give no direction; the negated test stops NaN as well,
    // before the division.
    if (!(length > 0))
        return std::nullopt;
    const Vec e = scale(axis, 1 / length);

    double total = 0;
    Vec centre{};
    for (const RotorAtom& a : atoms) {
        total += a.mass;
        centre = add(centre, scale(a.r, a.mass));
    }
    if (!(total > 0))
        return std::nullopt;
    centre = scale(centre, 1 / total);

    std::array<Vec, 3> inertia{};
    for (const RotorAtom& a : atoms) {
        const Vec d = sub(a.r, centre);
        const double d2 = dot(d, d);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                inertia[i][j] += a.mass * ((i == j ? d2 : 0.0) - d[i] * d[j]);
    }

    double moment = 0;
    Vec momentum{};
    Vec angular{};
    for (const int index : top) {
        if (!validIndex(atoms, index))
            return std::nullopt;
        const RotorAtom& a = atoms[static_cast<std::size_t>(index)];
        const Vec velocity = cross(e, sub(a.r, p)); // unit angular velocity about the bond
        // With e of unit length the speed equals the distance from the axis, so a mass of 2 at
        // distance 3 adds 2 * 9 = 18. Atoms on the axis, the pivots among them, add nothing.
        moment += a.mass * dot(velocity, velocity);
        momentum = add(momentum, scale(velocity, a.mass));
        angular = add(angular, scale(cross(sub(a.r, centre), velocity), a.mass));
    }
    const std::optional<std::array<Vec, 3>> inv = inverse(inertia);
    if (!inv)
        return std::nullopt;
    const Vec solved{dot((*inv)[0], angular), dot((*inv)[1], angular), dot((*inv)[2], angular)};
    ReducedMoments m;
    m.i21 = moment;
    // The subtracted terms take out the drift and the turning of the whole molecule. For a top on
    // the axis of a symmetric molecule, with moment 3 out of a whole of 12, momentum is 0, angular
    // is 3 e and i23 = 3 - 9 / 12 = 2.25, the same as 3 * 9 / (3 + 9).
    m.i23 = moment - dot(momentum, momentum) / total - dot(angular, solved);
    return m;
}

int topSymmetry(std::span<const RotorAtom> atoms, int pivot1, int pivot2, std::span<const int> top, double tolerance)
{
    // A bad pivot or an empty top is not reported as an error: the answer is 1, the same as for no
    // symmetry.
    if (!validIndex(atoms, pivot1) || !validIndex(atoms, pivot2) || top.empty())
        return 1;
    const Vec p = atoms[static_cast<std::size_t>(pivot1)].r;
    const Vec axis = sub(atoms[static_cast<std::size_t>(pivot2)].r, p);
    const double length = norm(axis);
    if (!(length > 0))
        return 1;
    const Vec e = scale(axis, 1 / length);
    // Counting down makes the first sigma that fits the largest: a methyl group fails at 6, 5 and
    // 4 (60, 72 and 90 degrees) and passes at 3. A top with all its atoms on the axis is unmoved
    // by the turn and gives 6.
    for (int sigma = 6; sigma >= 2; --sigma) {
        const double angle = 2 * kPiFull / sigma;
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        bool maps = true;
        for (const int i : top) {
            const RotorAtom& a = atoms[static_cast<std::size_t>(i)];
            // Rodrigues' rotation of the atom about the axis through p.
            const Vec v = sub(a.r, p);
            const Vec rotated =
                add(p, add(add(scale(v, c), scale(cross(e, v), s)), scale(e, dot(e, v) * (1 - c))));
            bool found = false;
            // The match may be the atom itself, which is how atoms on the axis pass.
            for (const int j : top) {
                const RotorAtom& b = atoms[static_cast<std::size_t>(j)];
                if (b.z == a.z && norm(sub(b.r, rotated)) <= tolerance) {
                    found = true;
                    break;
                }
            }
            if (!found) {
                maps = false;
                break;
            }
        }
        if (maps)
            return sigma;
    }
    return 1;
}

} // namespace quorin
