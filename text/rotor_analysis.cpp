/*
 * Turns a torsion scan into a hindered-rotor problem. The analysis finds which dihedral turns,
 * measures its angle at each point, leaves out repeated angles, derives the top and its moment of
 * inertia, fits a periodic potential and picks a symmetry number and a grid. Each stage fills
 * fields of one RotorAnalysis that later stages read, so their order matters; an input it cannot
 * use ends the run with a message in place of a result. Reading from a file wraps this analysis,
 * and the remaining functions turn a finished result into thermochemistry inputs, an Arkane block,
 * a table or a description.
 */
#include "text/rotor_analysis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <set>
#include <sstream>

#include "engine/isotopes.h"
#include "engine/units.h"
#include "text/json_writer.h"
#include "text/number_text.h"

namespace quorin {

namespace {

constexpr double kDegree = kPiFull / 180;
constexpr double kRepeatTolerance = 0.05;  // degrees: two points this close are the same angle
constexpr double kReturnTolerance = 35;    // cm-1 (0.1 kcal/mol): a repeated point whose energy differs more
constexpr double kJumpDihedral = 60;       // degrees: another dihedral moving this much between neighbours
constexpr int kMinPoints = 5;
constexpr double kMostAbove = 1e7;         // cm-1: an energy further above the lowest is no torsion's

double wrap360(double a)
{
    // fmod keeps the sign of its argument, so -30 becomes 330 only after 360 is added. For a tiny
    // negative such as -1e-20 that sum rounds to 360 itself; the last line maps it to 0 and keeps
    // the result in [0, 360).
    double t = std::fmod(a, 360.0);
    if (t < 0)
        t += 360;
    return t >= 360 ? 0.0 : t;
}

double wrap180(double a)
{
    // The result lies in [-180, 180): 190 gives -170, and 180 gives -180. Taking the absolute
    // value of a wrapped difference therefore gives the shorter way round.
    const double t = wrap360(a + 180) - 180;
    return t;
}

std::string deg(double a) { return format(a, "0.00") + "°"; }
std::string cm(double v) { return format(v, "0.0") + " cm-1"; }

// The mass of the most abundant isotope, not the average atomic weight; an element the table does
// not hold gives 0.
double atomMass(int z)
{
    for (const Isotope& iso : isotopeTable())
        if (iso.z == z && iso.mostAbundant)
            return iso.mass;
    return 0;
}

std::vector<RotorAtom> rotorAtoms(const std::vector<ScanAtom>& atoms)
{
    std::vector<RotorAtom> out;
    for (const ScanAtom& a : atoms)
        out.push_back({a.z, a.z > 0 ? atomMass(a.z) : 0.0, a.r});
    return out;
}

std::string atomList(std::span<const int> atoms)
{
    std::string s;
    for (std::size_t i = 0; i < atoms.size(); ++i)
        s += (i ? "-" : "") + std::to_string(atoms[i]);
    return s;
}

std::string pointText(const RotorAnalysis& r, std::size_t i)
{
    // The index i counts the points kept for the fit, while pointNumbers holds their 1-based place
    // in the file. The line therefore has to be looked up through the point number less one, since
    // repeats may have been dropped in between.
    return "point " + std::to_string(r.pointNumbers[i]) + " (line " +
           std::to_string(r.scan.points[static_cast<std::size_t>(r.pointNumbers[i] - 1)].line) + ")";
}

// The dihedral a scan without a stated one turns: of every bonded chain i-j-k-l, the one whose
// angle follows the angles the file states (within 2 degrees), or without them the one that
// turns furthest over the frames. The chain's ends are the heaviest neighbours.
std::optional<std::array<int, 4>> findScannedDihedral(const Scan& scan, const std::optional<std::array<int, 2>>& pivots)
{
    const std::vector<RotorAtom> first = rotorAtoms(scan.points.front().atoms);
    const std::vector<std::vector<int>> bonds = bondedNeighbours(first);
    // The chains are found on the first frame and their indices applied to the others, so a frame
    // with another number of atoms rules the search out.
    for (const ScanPoint& p : scan.points)
        if (p.atoms.size() != first.size())
            return std::nullopt;
    // The stated angles can select a chain only when no frame lacks one.
    bool stated = true;
    for (const ScanPoint& p : scan.points)
        stated = stated && p.angle.has_value();
    struct Candidate {
        std::array<int, 4> atoms;
        double turn = 0;   // degrees turned over the frames
        double mass = 0;   // of the two end atoms, amu
        double spread = 0; // standard deviation of the steps, degrees
    };
    std::vector<Candidate> candidates;
    for (int j = 0; j < static_cast<int>(first.size()); ++j)
        for (const int k : bonds[static_cast<std::size_t>(j)]) {
            // Pivots are 1-based and may be named in either order, so both directions of the bond
            // match. A chain met again from its other end has the same dihedral and ties with the
            // first, which is kept.
            if (pivots && !(((*pivots)[0] - 1 == j && (*pivots)[1] - 1 == k) || ((*pivots)[0] - 1 == k && (*pivots)[1] - 1 == j)))
                continue;
            // Without pivots one direction of a bond is enough, since i-j-k-l and l-k-j-i are the
            // same dihedral.
            if (!pivots && k < j)
                continue;
            for (const int i : bonds[static_cast<std::size_t>(j)])
                for (const int l : bonds[static_cast<std::size_t>(k)]) {
                    // The neighbours of j include k and those of k include j, and in a
                    // three-membered ring i and l can be one atom. None of these gives four
                    // different atoms.
                    if (i == k || l == j || i == l)
                        continue;
                    double score = 0;
                    double previous = 0;
                    bool fits = true;
                    std::vector<double> steps;
                    for (std::size_t t = 0; t < scan.points.size(); ++t) {
                        const auto& a = scan.points[t].atoms;
                        const double angle = dihedralDegrees(a[static_cast<std::size_t>(i)].r, a[static_cast<std::size_t>(j)].r,
                                                             a[static_cast<std::size_t>(k)].r, a[static_cast<std::size_t>(l)].r);
                        // Stated angles are ignored once the user names a bond, because they may
                        // describe a dihedral about a different one.
                        if (stated && !pivots)
                            fits = fits && std::abs(wrap180(angle - *scan.points[t].angle)) < 2;
                        if (t > 0) {
                            // Steps are taken the short way round, so going from 179 to -179
                            // counts as 2 degrees and not 358.
                            score += std::abs(wrap180(angle - previous));
                            steps.push_back(std::abs(wrap180(angle - previous)));
                        }
                        previous = angle;
                    }
                    double spread = 0;
                    if (!steps.empty()) {
                        const double mean = std::accumulate(steps.begin(), steps.end(), 0.0) / static_cast<double>(steps.size());
                        for (const double st : steps)
                            spread += (st - mean) * (st - mean);
                        spread = std::sqrt(spread / static_cast<double>(steps.size()));
                    }
                    if (!fits)
                        continue;
                    // Atom numbers are stored 1-based, as the dihedral of a scan and the messages
                    // use them.
                    candidates.push_back({{i + 1, j + 1, k + 1, l + 1},
                                          score,
                                          first[static_cast<std::size_t>(i)].mass + first[static_cast<std::size_t>(l)].mass,
                                          spread});
                }
        }
    // The chain that turns furthest; among those turning about as far, the heaviest ends (a
    // heavy atom's dihedral follows the rotation rather than its own wagging), then the most
    // even steps (the restrained atom of the scan).
    double furthest = 0;
    for (const Candidate& c : candidates)
        furthest = std::max(furthest, c.turn);
    std::optional<std::array<int, 4>> best;
    const Candidate* chosen = nullptr;
    for (const Candidate& c : candidates) {
        // Chains within 10 % of the furthest turn compete: if the furthest turns 360 degrees,
        // those from 324 up stay in and the others are dropped however heavy their ends.
        if (c.turn < 0.9 * furthest)
            continue;
        // Masses within 1e-6 amu count as equal, and only then does the spread of the steps
        // decide. On a full tie the chain found first stays.
        if (!chosen || c.mass > chosen->mass + 1e-6 || (std::abs(c.mass - chosen->mass) <= 1e-6 && c.spread < chosen->spread))
            chosen = &c;
    }
    if (chosen)
        best = chosen->atoms;
    return best;
}

// Whether the angle a-b-c is within 15 degrees of a straight line, where a dihedral through it
// has no meaning (an allene, a nitrile).
bool nearlyLinear(const std::vector<RotorAtom>& g, int a, int b, int c)
{
    const auto& pa = g[static_cast<std::size_t>(a)].r;
    const auto& pb = g[static_cast<std::size_t>(b)].r;
    const auto& pc = g[static_cast<std::size_t>(c)].r;
    double dot = 0, na = 0, nc = 0;
    for (int x = 0; x < 3; ++x) {
        // Both vectors start at the middle atom b, so their dot product gives the angle at b.
        const double u = pa[x] - pb[x], v = pc[x] - pb[x];
        dot += u * v;
        na += u * u;
        nc += v * v;
    }
    // The cosine falls as the angle opens, hence the less-than: cos 165 is about -0.966, and an
    // angle of 170 degrees with -0.985 counts as linear.
    return dot / std::sqrt(na * nc) < std::cos(165 * kDegree);
}

// Warnings on the relaxed geometries: a bond that breaks or forms, or a dihedral about another
// bond that moves by more than kJumpDihedral between neighbouring points.
void conformerWarnings(RotorAnalysis& r, const std::array<int, 2>& pivots)
{
    // A rigid scan turns one bond and leaves the rest of the molecule as it was, so only its
    // contacts are checked and the search for other moving dihedrals is skipped.
    const bool relaxed = r.scan.format != ScanFormat::GaussianRigid && r.scan.format != ScanFormat::OrcaRigid;
    const std::vector<ScanPoint>& points = r.scan.points;
    std::vector<std::vector<RotorAtom>> geometries;
    for (const int n : r.pointNumbers)
        geometries.push_back(rotorAtoms(points[static_cast<std::size_t>(n - 1)].atoms));
    // A comparison takes two geometries; a scan that states only angles has none to compare.
    if (geometries.size() < 2 || geometries.front().empty())
        return;
    const std::vector<std::vector<int>> bonds = bondedNeighbours(geometries.front());
    for (std::size_t t = 1; t < geometries.size(); ++t) {
        if (geometries[t].size() != geometries[0].size())
            return;
        // Bonds are compared with the first point used, not the one before, so a bond that stays
        // broken is reported at each later point. The dihedral search is then skipped, because its
        // chains come from the first point's bonds.
        if (bondedNeighbours(geometries[t]) != bonds) {
            r.warnings.push_back(pointText(r, t) + ": its bonds differ from those of " + pointText(r, 0) +
                                 ": atoms come closer than a bond, or a bond breaks");
            continue;
        }
        if (!relaxed)
            continue;
        double largest = 0;
        std::array<int, 4> moved{};
        for (int j = 0; j < static_cast<int>(bonds.size()); ++j)
            for (const int k : bonds[static_cast<std::size_t>(j)]) {
                // Each bond is visited once, and the bond between the pivots is left out because
                // it is the one meant to turn.
                if (k < j || (j == pivots[0] - 1 && k == pivots[1] - 1) || (j == pivots[1] - 1 && k == pivots[0] - 1))
                    continue;
                for (const int i : bonds[static_cast<std::size_t>(j)])
                    for (const int l : bonds[static_cast<std::size_t>(k)]) {
                        // A chain that is nearly straight at either of the two points is skipped:
                        // its dihedral can swing widely while the atoms hardly move.
                        if (i == k || l == j || i == l || nearlyLinear(geometries[t], i, j, k) ||
                            nearlyLinear(geometries[t], j, k, l) || nearlyLinear(geometries[t - 1], i, j, k) ||
                            nearlyLinear(geometries[t - 1], j, k, l))
                            continue;
                        auto angle = [&](const std::vector<RotorAtom>& g) {
                            return dihedralDegrees(g[static_cast<std::size_t>(i)].r, g[static_cast<std::size_t>(j)].r,
                                                   g[static_cast<std::size_t>(k)].r, g[static_cast<std::size_t>(l)].r);
                        };
                        const double change = std::abs(wrap180(angle(geometries[t]) - angle(geometries[t - 1])));
                        // Only the largest change is kept, so a jump that carries several
                        // dihedrals along gives one warning per pair of points.
                        if (change > largest) {
                            largest = change;
                            moved = {i + 1, j + 1, k + 1, l + 1};
                        }
                    }
            }
        if (largest > kJumpDihedral)
            r.warnings.push_back("from " + pointText(r, t - 1) + " to " + pointText(r, t) + " the dihedral " +
                                 atomList(moved) + " turns by " + deg(largest) +
                                 ": the relaxed scan has moved to another conformer");
    }
}

} // namespace

// Dividing by kHartree turns cm-1 into hartree, and the other factor turns hartree into kJ/mol;
// 350 cm-1 come to about 4.19 kJ/mol.
double wavenumberToKjPerMol(double v) { return v * (kHartreeInKjPerMol / kHartree); }

std::variant<RotorAnalysis, std::string> analyseRotor(Scan input, const RotorOptions& options)
{
    RotorAnalysis r;
    r.scan = std::move(input);
    // The scan now lives in the result, and this reference reads it there. The helpers that name
    // points need it in r.scan, and input must not be read after the move.
    const Scan& scan = r.scan;
    r.warnings = scan.warnings;
    r.dihedral = scan.dihedral;
    // One point without atoms is enough to make this false; the analysis then relies on stated
    // angles and takes no geometry at all.
    const bool geometries = std::all_of(scan.points.begin(), scan.points.end(),
                                        [](const ScanPoint& p) { return !p.atoms.empty(); });
    if (geometries && options.pivots && r.dihedral) {
        // The middle two atoms of a dihedral are its axis, and they match the pivots in either
        // order. A dihedral about another bond is dropped here so that the search below finds one
        // about the chosen bond.
        const auto& d = *r.dihedral;
        const auto& p = *options.pivots;
        if (!((d[1] == p[0] && d[2] == p[1]) || (d[1] == p[1] && d[2] == p[0])))
            r.dihedral.reset(); // the angle is measured about the bond the user chose
    }
    if (geometries && !r.dihedral) {
        r.dihedral = findScannedDihedral(scan, options.pivots);
        if (!r.dihedral)
            return std::string(options.pivots ? "no dihedral about the bond " + atomList(*options.pivots) +
                                                    " (the two atoms must be bonded, each to another atom too)"
                                              : std::string("no scanned dihedral found in the geometries; name "
                                                            "the bond with --pivots I,J"));
    }

    // The angle of each point: measured on its geometry, else as the file states it.
    std::vector<double> angle(scan.points.size());
    for (std::size_t i = 0; i < scan.points.size(); ++i) {
        const ScanPoint& p = scan.points[i];
        // A measured angle takes precedence over the stated one. The atom numbers are checked at
        // each point because the dihedral may come from the scan itself and the points may differ
        // in size.
        if (geometries && r.dihedral) {
            const auto& d = *r.dihedral;
            for (const int a : d)
                if (a < 1 || static_cast<std::size_t>(a) > p.atoms.size())
                    return "the dihedral " + atomList(d) + " names atom " + std::to_string(a) + ", but point " +
                           std::to_string(i + 1) + " (line " + std::to_string(p.line) + ") has " +
                           std::to_string(p.atoms.size()) + " atoms";
            auto at = [&](int k) { return p.atoms[static_cast<std::size_t>(d[static_cast<std::size_t>(k)] - 1)].r; };
            angle[i] = dihedralDegrees(at(0), at(1), at(2), at(3));
        } else if (p.angle) {
            angle[i] = *p.angle;
        } else {
            return "point " + std::to_string(i + 1) + " (line " + std::to_string(p.line) +
                   ") has neither a geometry nor an angle";
        }
    }

    // Repeated angles: the first point at an angle is used, each repeat is named. Two points
    // are one angle when they lie within 0.05 degrees, or a tenth of the usual step of a
    // finer scan, of each other; found on the sorted angles, so a long table stays fast.
    const std::size_t count = scan.points.size();
    // Sorting indices instead of angles keeps the link to the file. Equal angles are ordered by
    // index, so the result does not depend on how the sort treats ties.
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::vector<double> wrapped(count);
    for (std::size_t i = 0; i < count; ++i)
        wrapped[i] = wrap360(angle[i]);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return wrapped[a] < wrapped[b] || (wrapped[a] == wrapped[b] && a < b);
    });
    std::vector<double> steps;
    // Gaps of up to 1e-9 degrees are left out, since many exact repeats would otherwise pull the
    // median step to zero and the tolerance with it.
    for (std::size_t k = 0; k + 1 < count; ++k)
        if (wrapped[order[k + 1]] - wrapped[order[k]] > 1e-9)
            steps.push_back(wrapped[order[k + 1]] - wrapped[order[k]]);
    double tolerance = kRepeatTolerance;
    if (!steps.empty()) {
        // Only the median is needed, so a partial sort is enough. A usual step of 10 degrees
        // leaves the tolerance at 0.05, while a step of 0.2 lowers it to 0.02 so that true
        // neighbours are not merged.
        std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2), steps.end());
        tolerance = std::min(tolerance, 0.1 * steps[steps.size() / 2]);
    }
    // Groups of one angle along the sorted list, the last joining the first across 360.
    std::vector<std::size_t> keeper(count);
    // keeper[i] is the index of the point that stands for point i, and a point that is kept stands
    // for itself. Each point is compared with its neighbour in the sorted list, so a group can
    // grow by a chain of close points.
    for (std::size_t k = 0; k < count; ++k) {
        const bool sameAsPrevious = k > 0 && wrapped[order[k]] - wrapped[order[k - 1]] < tolerance;
        keeper[order[k]] = sameAsPrevious ? keeper[order[k - 1]] : order[k];
        // Say point 5 lies at 9.99 and point 2 at 10.00. Point 5 comes first in the sorted list
        // and starts the group, then point 2 joins it; being earlier in the file, it takes the
        // whole group over.
        if (sameAsPrevious && order[k] < keeper[order[k]]) {
            // The earlier point of the file keeps the angle.
            const std::size_t old = keeper[order[k]];
            for (std::size_t j = 0; j <= k; ++j)
                if (keeper[order[j]] == old)
                    keeper[order[j]] = order[k];
        }
    }
    if (count > 1) {
        const std::size_t first = order.front(), last = order.back();
        // Angles 0.00 and 359.98 stand at opposite ends of the sorted list but are 0.02 degrees
        // apart. Their groups are merged under the lower index, which again is the earlier point
        // of the file.
        if (wrapped[first] + 360 - wrapped[last] < tolerance && keeper[first] != keeper[last]) {
            const std::size_t keep = std::min(keeper[first], keeper[last]);
            const std::size_t drop = std::max(keeper[first], keeper[last]);
            for (std::size_t& k : keeper)
                if (k == drop)
                    k = keep;
        }
    }
    std::vector<std::size_t> used;
    std::vector<std::string> repeats;
    // Walking in file order keeps the used points in the order of the scan, which the comparison
    // of neighbouring geometries relies on.
    for (std::size_t i = 0; i < count; ++i) {
        if (keeper[i] == i) {
            used.push_back(i);
            continue;
        }
        const std::size_t same = keeper[i];
        // Positive when the repeat lies above the point that is kept.
        const double difference = (scan.points[i].energy - scan.points[same].energy) * scan.toWavenumber;
        std::string w = "point " + std::to_string(i + 1) + " (line " + std::to_string(scan.points[i].line) +
                        ") repeats point " + std::to_string(same + 1) + " at " + deg(wrapped[same]) +
                        "; its energy differs by " + cm(difference) + "; point " + std::to_string(i + 1) +
                        " is left out";
        if (std::abs(difference) > kReturnTolerance)
            w += ". The energies differ by more than 0.1 kcal/mol: the scan has not returned to the same conformer";
        repeats.push_back(w);
    }
    // Up to five repeats are named one by one. With eight, the first three are named and one line
    // counts the other 5.
    if (repeats.size() <= 5) {
        r.warnings.insert(r.warnings.end(), repeats.begin(), repeats.end());
    } else {
        r.warnings.insert(r.warnings.end(), repeats.begin(), repeats.begin() + 3);
        r.warnings.push_back(std::to_string(repeats.size() - 3) + " more points repeat the angle of an earlier one "
                             "and are left out");
    }
    if (static_cast<int>(used.size()) < kMinPoints)
        return std::to_string(used.size()) + " different angles: too few for a periodic fit (at least " +
               std::to_string(kMinPoints) + ")";
    // Energies above the lowest point used (a repeat left out may lie lower).
    double lowest = std::numeric_limits<double>::infinity();
    for (const std::size_t i : used)
        lowest = std::min(lowest, scan.points[i].energy);
    for (const std::size_t i : used) {
        const double above = (scan.points[i].energy - lowest) * scan.toWavenumber;
        // Written as a negated comparison so that a NaN energy is refused as well; an angle that
        // is not finite is refused by the same test.
        if (!(above <= kMostAbove) || !std::isfinite(angle[i]))
            return "point " + std::to_string(i + 1) + " (line " + std::to_string(scan.points[i].line) + "): " +
                   (std::isfinite(above) ? numberText(above) : std::string("its energy")) +
                   " cm-1 above the lowest point, more than a torsion's 1e7 cm-1 (46 hartree): check the "
                   "energies and their unit";
        // The three lists grow together and share one index. Energies are measured from the lowest
        // used point, so their minimum is 0, and angles stay as measured, not wrapped.
        r.angles.push_back(angle[i]);
        r.energies.push_back((scan.points[i].energy - lowest) * scan.toWavenumber);
        r.pointNumbers.push_back(static_cast<int>(i + 1));
    }

    // Coverage of the period: the largest gap against the usual step.
    {
        std::vector<double> sorted;
        for (const double a : r.angles)
            sorted.push_back(wrap360(a));
        std::sort(sorted.begin(), sorted.end());
        std::vector<double> gaps;
        // The last gap runs across 360 to the first point: with points at 10 and 350 it is 10 +
        // 360 - 350 = 20 degrees.
        for (std::size_t i = 0; i < sorted.size(); ++i)
            gaps.push_back(i + 1 < sorted.size() ? sorted[i + 1] - sorted[i] : sorted[0] + 360 - sorted[i]);
        std::vector<double> ordered = gaps;
        std::sort(ordered.begin(), ordered.end());
        const double median = ordered[ordered.size() / 2];
        const std::size_t widest = static_cast<std::size_t>(std::max_element(gaps.begin(), gaps.end()) - gaps.begin());
        // Both limits must be passed. With points usually 10 degrees apart, one missing point
        // leaves a gap of 20 and no warning, while two leave 30 and a warning; the 15 degrees keep
        // fine scans from warning about small holes.
        if (gaps[widest] > 2.5 * median && gaps[widest] > 15)
            r.warnings.push_back("the scan does not cover the whole period: no point between " + deg(sorted[widest]) +
                                 " and " + deg(wrap360(sorted[widest] + gaps[widest])) + " (a gap of " +
                                 deg(gaps[widest]) + ", where the points are " + deg(median) +
                                 " apart); the fit across it is a guess");
    }

    // The geometry at the lowest point, the pivots and the top.
    const std::size_t lowestPoint = static_cast<std::size_t>(
        r.pointNumbers[static_cast<std::size_t>(std::min_element(r.energies.begin(), r.energies.end()) - r.energies.begin())] - 1);
    if (geometries)
        r.geometry = rotorAtoms(scan.points[lowestPoint].atoms);
    // Pivots named by the user win; otherwise the middle two atoms of the dihedral are the axis.
    // Without either they stay unset, and a moment must then be given.
    if (options.pivots)
        r.pivots = options.pivots;
    else if (r.dihedral)
        r.pivots = std::array<int, 2>{(*r.dihedral)[1], (*r.dihedral)[2]};
    if (!r.geometry.empty() && r.pivots) {
        const int p1 = (*r.pivots)[0] - 1, p2 = (*r.pivots)[1] - 1;
        const int count = static_cast<int>(r.geometry.size());
        if (p1 < 0 || p1 >= count || p2 < 0 || p2 >= count || p1 == p2)
            return "--pivots " + atomList(*r.pivots) + ": the molecule has atoms 1 to " + std::to_string(count) +
                   " and the two pivots must differ";
        // Atom indices are 0-based in this block and become 1-based again when they are stored in
        // r.top.
        std::vector<int> top;
        if (options.top) {
            for (const int a : *options.top) {
                if (a < 1 || a > count)
                    return "--top: atom " + std::to_string(a) + " is not in the molecule (atoms 1 to " +
                           std::to_string(count) + ")";
                top.push_back(a - 1);
            }
            // The list must be sorted for the binary searches here and below, and an atom named
            // twice must count once.
            std::sort(top.begin(), top.end());
            top.erase(std::unique(top.begin(), top.end()), top.end());
            const bool has1 = std::binary_search(top.begin(), top.end(), p1);
            const bool has2 = std::binary_search(top.begin(), top.end(), p2);
            // Equal flags mean that the top holds both pivots or neither, and then the bond does
            // not separate it from the rest.
            if (has1 == has2)
                return "--top must hold exactly one of the pivots " + atomList(*r.pivots);
        } else {
            // Without a named top it is derived from the bonds, which fails when the pivots are
            // not bonded or when their bond is part of a ring.
            auto found = defaultTop(r.geometry, p1, p2);
            if (const TopError* e = std::get_if<TopError>(&found)) {
                if (*e == TopError::NotBonded)
                    return "the pivots " + atomList(*r.pivots) +
                           " are not bonded to each other; name the rotating bond with --pivots I,J";
                return "the bond " + atomList(*r.pivots) +
                       " is in a ring: no top turns about it alone; name the top with --top A,B,...";
            }
            top = std::get<std::vector<int>>(found);
        }
        for (const int a : top)
            r.top.push_back(a + 1);
        // The axis runs from the top's pivot to the other.
        const int topPivot = std::binary_search(top.begin(), top.end(), p1) ? p1 : p2;
        const int framePivot = topPivot == p1 ? p2 : p1;
        r.moments = reducedMoments(r.geometry, topPivot, framePivot, top);
        r.symmetryFromGeometry = topSymmetry(r.geometry, topPivot, framePivot, top);
        // Has to follow the selection of points, because it reads pointNumbers to find the
        // geometries and to name them.
        conformerWarnings(r, *r.pivots);
    }
    // A given moment takes precedence even when the geometry yields one; the computed moments stay
    // in r.moments.
    if (options.moment) {
        r.inertia = *options.moment;
        r.inertiaMethod = "given";
    } else if (r.moments) {
        r.inertia = options.inertia == InertiaMethod::I23 ? r.moments->i23 : r.moments->i21;
        r.inertiaMethod = options.inertia == InertiaMethod::I23 ? "I(2,3)" : "I(2,1)";
    } else if (r.geometry.empty()) {
        return std::string("the scan holds no geometry to take the moment of inertia from; give it (--moment I, "
                           "in amu A^2)");
    } else {
        return std::string("no moment of inertia: the pivots are not known; name them with --pivots I,J");
    }
    // The negated test refuses NaN along with zero and negative values, before the moment reaches
    // the rotor constant and the grid.
    if (!(r.inertia > 0) || !std::isfinite(r.inertia))
        return "the moment of inertia " + numberText(r.inertia) + " amu A^2 is not above 0";

    // The fits.
    std::vector<double> phi;
    for (const double a : r.angles)
        phi.push_back(a * kDegree);
    // The Fourier fit comes first because the spline is given its origin, or 0 when there is none.
    // Both take angles in radians.
    std::optional<PeriodicFit> fourier = fourierFit(phi, r.energies);
    std::optional<PeriodicFit> spline = splineFit(phi, r.energies, fourier ? fourier->origin : 0.0);
    if (!fourier && !spline)
        return std::string("the points cannot be fitted");
    // Fourier is the default where it exists. A requested spline that could not be made falls back
    // to it, and a missing Fourier fit leaves the spline. In the automatic choice the smaller
    // looRms wins, with a tie going to Fourier.
    bool useFourier = fourier.has_value();
    if (options.fit == FitChoice::Spline && spline)
        useFourier = false;
    else if (options.fit == FitChoice::Auto && fourier && spline)
        useFourier = fourier->looRms <= spline->looRms;
    r.fit = useFourier ? *fourier : *spline;
    // The fit not chosen is kept, and may be empty; the Arkane block takes its coefficients from
    // it when the spline was chosen.
    r.otherFit = useFourier ? spline : fourier;

    const std::vector<Extremum> extrema = periodicExtrema(r.fit);
    // The infinite starting values make the first extremum found replace them. They do not reach
    // the barrier when there are no extrema, because that case is set to 0 below.
    double vmin = std::numeric_limits<double>::infinity(), vmax = -vmin, thetaMin = 0;
    for (const Extremum& e : extrema) {
        if (e.minimum && e.value < vmin) {
            vmin = e.value;
            thetaMin = e.theta;
        }
        vmax = std::max(vmax, e.value);
    }
    r.barrier = extrema.empty() ? 0.0 : vmax - vmin;
    // Minima are compared within 5 % of the barrier but at least 5 cm-1: a barrier of 1000 allows
    // 50, one of 60 would allow only 3 and gets 5.
    r.symmetryFromScan = equivalentMinima(extrema, std::max(0.05 * r.barrier, 5.0));
    const double curvature = extrema.empty() ? 0.0 : periodicCurvature(r.fit, thetaMin);
    // For a rotor constant B and a curvature k in cm-1 per square radian, the harmonic wavenumber
    // is sqrt(2 B k). A threefold barrier of 1000 cm-1 has k = 9 * 500 = 4500, and with B = 5 that
    // gives about 212 cm-1. A curvature of zero or less leaves the frequency unset here.
    if (curvature > 0)
        r.frequency = std::sqrt(2 * rotorConstant(r.inertia) * curvature);

    // Energy steps: a point far from both fits made without it.
    if (spline) {
        // A tenth of the barrier, but at least 50 cm-1, so a nearly free rotor does not warn about
        // small scatter.
        const double limit = std::max(0.1 * r.barrier, 50.0);
        std::vector<std::pair<std::size_t, double>> off;
        for (std::size_t i = 0; i < phi.size(); ++i) {
            // The smaller of the two residuals counts, so a point is reported only when both fits
            // miss it. Without a Fourier fit the spline's residual decides alone.
            double distance = spline->looResiduals[i];
            if (fourier && std::abs(fourier->looResiduals[i]) < std::abs(distance))
                distance = fourier->looResiduals[i];
            if (std::abs(distance) > limit)
                off.push_back({i, distance});
        }
        if (off.size() <= 3) {
            for (const auto& [i, distance] : off)
                r.warnings.push_back(pointText(r, i) + " lies " + cm(distance) +
                                     " off the fits through the other points: a step in energy (another "
                                     "conformer, or a point that failed)");
        } else {
            std::string list;
            // Joins the numbers as a sentence would: "2, 5, 7 and 9".
            for (std::size_t n = 0; n < off.size(); ++n)
                list += (n ? (n + 1 == off.size() ? " and " : ", ") : "") + std::to_string(r.pointNumbers[off[n].first]);
            r.warnings.push_back("points " + list + " lie more than " + cm(limit) +
                                 " off the fits through the other points: the energy changes too fast for the "
                                 "points to follow it (a clash of a rigid scan, or steps between conformers)");
        }
    }

    // A given number wins, then the one from the top's geometry, and the count of equivalent
    // minima is the last resort.
    if (options.symmetry) {
        r.symmetry = *options.symmetry;
    } else if (r.symmetryFromGeometry) {
        r.symmetry = *r.symmetryFromGeometry;
    } else {
        r.symmetry = r.symmetryFromScan;
    }
    // Compares the scan with the geometry, not with the number in use, so the warning also appears
    // when the user has given a symmetry.
    if (r.symmetryFromGeometry && *r.symmetryFromGeometry != r.symmetryFromScan)
        r.warnings.push_back("the symmetry numbers disagree: the scan has " + std::to_string(r.symmetryFromScan) +
                             " equivalent minima, the top's geometry is " + std::to_string(*r.symmetryFromGeometry) +
                             "-fold; sigma = " + std::to_string(r.symmetry) + " is used" +
                             (options.symmetry ? " (given)" : " (the geometry's; --symmetry N to choose)"));

    // Comes last because the grid size depends on the final moment, the barrier of the chosen fit
    // and the highest temperature asked for.
    r.problem = torsionProblem(r.fit, r.inertia, torsionGridPoints(r.inertia, r.barrier, options.maxTemperature));
    // The fit's origin and the grid start are in radians; their sum is converted and wrapped into
    // [-180, 180).
    r.gridStartDegrees = wrap180((r.fit.origin + torsionGridStart(r.fit)) / kDegree);
    return r;
}

// Reads the scan, hands it over to the analysis and passes either its result or its message on.
// The path is put before a message about the file, while one that starts with "--" concerns an
// option and stays as it is.
std::variant<RotorAnalysis, std::string> rotorFromScan(const std::string& path, const RotorOptions& options)
{
    std::string error;
    std::optional<Scan> scan = readScanFile(path, error);
    if (!scan)
        return error;
    auto r = analyseRotor(std::move(*scan), options);
    // A refused option names itself; anything else is about the file.
    if (const std::string* e = std::get_if<std::string>(&r))
        return e->starts_with("--") ? *e : path + ": " + *e;
    return r;
}

ThermoModels rotorThermoModels(const RotorAnalysis& rotor, std::span<const double> levels)
{
    // The spacing needs two levels; with fewer it keeps the default of ThermoModels, while the
    // other two values come from the rotor alone.
    ThermoModels m;
    if (levels.size() >= 2)
        m.spacing = levels[1] - levels[0];
    m.hoFrequency = rotor.frequency;
    m.rotorConstant = rotorConstant(rotor.inertia);
    return m;
}

std::string arkaneBlock(const RotorAnalysis& rotor)
{
    // Arkane's series takes Fourier coefficients, so the unchosen fit is used when the chosen one
    // is a spline. If neither is a Fourier fit the pointer is null and the fourier argument is
    // left out. It points into rotor, which outlives its use here.
    const PeriodicFit* fourier = rotor.fit.kind == PeriodicFit::Kind::Fourier ? &rotor.fit
                                 : rotor.otherFit && rotor.otherFit->kind == PeriodicFit::Kind::Fourier ? &*rotor.otherFit
                                                                                                          : nullptr;
    std::ostringstream s;
    s << "HinderedRotor(inertia=(" << roundTripText(rotor.inertia) << ", 'amu*angstrom^2'), symmetry=" << rotor.symmetry;
    if (fourier) {
        auto list = [&](const std::vector<double>& c) {
            std::string t = "[";
            for (std::size_t k = 0; k < c.size(); ++k)
                t += (k ? ", " : "") + roundTripText(wavenumberToKjPerMol(c[k]));
            // An empty series is written as a list holding one zero, so neither of the two lists
            // is ever empty.
            if (c.empty())
                t += roundTripText(0.0);
            return t + "]";
        };
        s << ", fourier=([" << list(fourier->cosine) << ", " << list(fourier->sine) << "], 'kJ/mol')";
    }
    s << ", quantum=True)";
    return s.str();
}

std::string potentialTable(const RotorAnalysis& rotor, double stepDegrees)
{
    std::ostringstream s;
    s << "theta_deg,V_cm-1\n";
    // The end of the period is left out because it repeats the first row: a step of 10 gives 36
    // rows, from 0 to 350. The step must be above 0.
    const int rows = static_cast<int>(std::lround(360 / stepDegrees));
    for (int i = 0; i < rows; ++i) {
        // Multiplying the row number by the step avoids the rounding error that repeated addition
        // would build up.
        const double theta = i * stepDegrees;
        s << roundTripText(theta) << "," << roundTripText(periodicValue(rotor.fit, theta * kDegree)) << "\n";
    }
    return s.str();
}

std::string fitDescription(const PeriodicFit& fit)
{
    if (fit.kind == PeriodicFit::Kind::Spline)
        return "periodic spline";
    std::string s = "Fourier (";
    bool any = false;
    // Entry k belongs to the multiple k + 1 of the angle. Terms come out by multiple, cosine
    // before sine, as in "Fourier (cos 3, sin 3, cos 6)"; when no term is used the text is
    // "Fourier (constant)".
    for (std::size_t k = 0; k < fit.cosine.size(); ++k) {
        if (fit.cosineUsed[k]) {
            s += (any ? ", cos " : "cos ") + std::to_string(k + 1);
            any = true;
        }
        if (fit.sineUsed[k]) {
            s += (any ? ", sin " : "sin ") + std::to_string(k + 1);
            any = true;
        }
    }
    return s + (any ? ")" : "constant)");
}

} // namespace quorin
