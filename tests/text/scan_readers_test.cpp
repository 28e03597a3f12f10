// The scan readers on real outputs (counts, lowest and highest energies and the dihedral as
// tests/data/scans/SOURCES.md lists them) and on small broken files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "text/rotor_analysis.h"
#include "text/scan_readers.h"

namespace quorin {
namespace {

// QUORIN_TEST_DATA is wrapped in std::string so that + joins texts; two plain character pointers
// cannot be added.
std::string scanPath(const std::string& name)
{
    return std::string(QUORIN_TEST_DATA) + "/scans/" + name;
}

// One row of expected results for a sample file. The points are numbered from 1 while the vector
// counts from 0, so the test shifts by one wherever it uses them.
struct SampleCase {
    const char* file;
    ScanFormat format;
    std::size_t points;
    std::array<int, 4> dihedral;   // as the file states it, or as found in the geometries
    int lowestPoint, highestPoint; // 1-based
    double lowest, highest;        // hartree
};

TEST(ScanReaders, SampleOutputs)
{
    const SampleCase cases[] = {
        {"gaussian/arc_H2O2_g03.out", ScanFormat::GaussianRelaxed, 37, {3, 1, 2, 4}, 13, 25, -151.602064496, -151.588581295},
        {"gaussian/qforce_propane_g16.out", ScanFormat::GaussianRelaxed, 36, {3, 1, 2, 6}, 1, 19, -118.965911887, -118.961123380},
        // The B2PLYP-D3 total, not the SCF part of the "SCF Done" lines (0.21 hartree higher).
        {"gaussian/rmgpy_12-butadiene_scan_1_2_g09.out", ScanFormat::GaussianRelaxed, 13, {5, 1, 2, 3}, 1, 11,
         -155.88134014829, -155.87879234950},
        {"gaussian/cclib_dvb_scan_unrelaxed_g16_rigid.log", ScanFormat::GaussianRigid, 13, {10, 9, 4, 3}, 1, 7,
         -382.294279146, -378.377011955},
        {"orca/cclib_dvb_scan_orca30.out", ScanFormat::OrcaRelaxed, 13, {5, 4, 11, 12}, 13, 4, -382.050791261,
         -382.042088694},
        {"orca/cclib_dvb_scan_unrelaxed_orca601_rigid.out", ScanFormat::OrcaRigid, 12, {10, 9, 4, 3}, 7, 1,
         -382.037765415615, -378.123381164622},
        {"orca/qforce_orca_scan.relaxscanact.dat", ScanFormat::OrcaTable, 24, {3, 1, 2, 5}, 24, 18, -44.58283497,
         -44.57309395},
        {"xyz/arc_xtb_ethanol_xtbscan.log", ScanFormat::Xyz, 45, {5, 1, 2, 3}, 1, 23, -11.391867307337, -11.388605542552},
        {"xyz/arc_terachem_ethanol_scan_optim.xyz", ScanFormat::Xyz, 46, {4, 1, 2, 3}, 46, 8, -155.04935785223802,
         -155.04386968666046},
    };
    // An ASSERT that fails leaves the whole test function, so the rows after a broken sample are
    // not run; the trace names the file that stopped it.
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        // An empty optional means the file was refused, and error then holds the reason, which the
        // next check prints.
        const std::optional<Scan> scan = readScanFile(scanPath(c.file), error);
        ASSERT_TRUE(scan) << error;
        EXPECT_EQ(scan->format, c.format);
        // Checked with ASSERT because the code below dereferences the lowest and highest points
        // and indexes by lowestPoint, which needs a list of the expected length.
        ASSERT_EQ(scan->points.size(), c.points);
        auto energyLess = [](const ScanPoint& a, const ScanPoint& b) { return a.energy < b.energy; };
        // Both searches return the first of equal energies, which matters when a full turn ends on
        // the geometry it began with.
        const auto low = std::min_element(scan->points.begin(), scan->points.end(), energyLess);
        const auto high = std::max_element(scan->points.begin(), scan->points.end(), energyLess);
        // SOURCES.md gives ORCA 3's energies to 9 decimals; the file prints 12.
        EXPECT_NEAR(low->energy, c.lowest, 1e-9);
        EXPECT_NEAR(high->energy, c.highest, 1e-9);
        // The iterator difference counts from 0, so an offset of 24 is point 25, as in the first
        // row.
        EXPECT_EQ(high - scan->points.begin() + 1, c.highestPoint);
        // The lowest point is compared by its energy, not its position: if two points tie for the
        // minimum, either may be the listed one. The comparison is exact because both sides come
        // from the same parsed scan.
        EXPECT_EQ(scan->points[static_cast<std::size_t>(c.lowestPoint - 1)].energy, low->energy);
        // Tables and XYZ files name no dihedral: it is the one the geometries turn about.
        std::optional<std::array<int, 4>> dihedral = scan->dihedral;
        if (!dihedral) {
            // The analysis returns either a result or a sentence saying why it refused. The
            // std::get of the sentence below runs only when the check fails, since gtest evaluates
            // the streamed message only then, so it does not throw on success.
            auto rotor = analyseRotor(*scan, RotorOptions{});
            ASSERT_TRUE(std::holds_alternative<RotorAnalysis>(rotor)) << std::get<std::string>(rotor);
            dihedral = std::get<RotorAnalysis>(rotor).dihedral;
        }
        // Guards the dereference that follows, whichever way the dihedral was obtained.
        ASSERT_TRUE(dihedral);
        // Compared element by element, so the order counts: 4-2-1-3 would fail against 3-1-2-4
        // although it names the same torsion.
        EXPECT_EQ(*dihedral, c.dihedral);
        for (const ScanPoint& p : scan->points)
            EXPECT_FALSE(p.atoms.empty()) << "point at line " << p.line;
    }
}

// A run that broke off is still a readable scan: its completed points are returned, and what is
// missing goes into warnings instead of error.
TEST(ScanReaders, RunsThatStoppedAreWarnedWithTheirPointsAndLines)
{
    std::string error;
    const std::optional<Scan> ts = readScanFile(scanPath("broken/arc_TS_errored_g09.out"), error);
    ASSERT_TRUE(ts) << error;
    ASSERT_EQ(ts->points.size(), 3u);
    // Exact equality holds because the reader must turn the printed decimals into the same double
    // as the literal here.
    EXPECT_EQ(ts->points[0].energy, -116.887377318);
    EXPECT_EQ(ts->points[2].energy, -116.850831771);
    ASSERT_EQ(ts->warnings.size(), 1u);
    // Only this part of the sentence is fixed: 13 announced less 3 completed leaves the ten points
    // 4 to 13.
    EXPECT_NE(ts->warnings[0].find("announces 13 scan points, 3 completed: points 4 to 13 are missing"), std::string::npos)
        << ts->warnings[0];
    EXPECT_NE(ts->warnings[0].find("line 13874"), std::string::npos) << ts->warnings[0];

    const std::optional<Scan> one = readScanFile(scanPath("broken/arc_scan_1d_curvilinear_error_g16.out"), error);
    ASSERT_TRUE(one) << error;
    ASSERT_EQ(one->points.size(), 1u);
    EXPECT_EQ(one->points[0].energy, -457.688510599);
    // One point is no torsion: the analysis refuses it, saying why.
    const auto rotor = analyseRotor(*one, RotorOptions{});
    ASSERT_TRUE(std::holds_alternative<std::string>(rotor));
    EXPECT_EQ(std::get<std::string>(rotor), "1 different angles: too few for a periodic fit (at least 5)");
}

// A small Gaussian relaxed scan of H-C-C-H: points as (energies of the optimisation steps, the
// line that ends the point).
std::string gaussianScan(const std::string& modredundant, const std::vector<std::pair<std::vector<double>, std::string>>& points)
{
    std::string s = " Entering Gaussian System, Link 0=g16\n"
                    " The following ModRedundant input section has been read:\n" +
                    modredundant + "\n\n";
    for (const auto& [energies, end] : points) {
        // Each step writes its geometry first and then its energy, 11 lines together. The geometry
        // is the same planar one every time, with the dihedral 3-1-2-4 at 0 degrees, so these
        // texts exercise the reading and not the torsion analysis.
        for (const double e : energies) {
            s += "                          Input orientation:\n"
                 " ---------------------------------------------------------------------\n"
                 " Center     Atomic      Atomic             Coordinates (Angstroms)\n"
                 " Number     Number       Type             X           Y           Z\n"
                 " ---------------------------------------------------------------------\n"
                 "      1          6           0        0.000000    0.000000    0.000000\n"
                 "      2          6           0        0.000000    0.000000    1.530000\n"
                 "      3          1           0        1.030000    0.000000   -0.360000\n"
                 "      4          1           0        1.030000    0.000000    1.890000\n"
                 " ---------------------------------------------------------------------\n";
            // std::to_string prints six decimals, so -79.45 becomes -79.450000 and reads back as
            // the same double; an energy with more decimals would be rounded.
            s += " SCF Done:  E(RB3LYP) =  " + std::to_string(e) + "     A.U. after   10 cycles\n";
        }
        s += end + "\n";
    }
    return s + " Normal termination of Gaussian 16\n";
}

TEST(ScanReaders, RelaxedGaussianTakesTheLastStepAndWarnsOfAFailedPoint)
{
    // S 2 120.000 asks for two steps after the starting point, hence three points. Each has two
    // energies, so taking the first step instead of the last would show.
    const std::string text = gaussianScan(" D       3       1       2       4 S   2 120.000",
                                          {{{-79.5, -79.6}, "    Optimization completed."},
                                           {{-79.4, -79.45}, "    Optimization stopped."},
                                           {{-79.3, -79.35}, "    Optimization completed."}});
    std::string error;
    const std::optional<Scan> scan = parseScanText(text, "mini.log", error);
    ASSERT_TRUE(scan) << error;
    ASSERT_EQ(scan->points.size(), 2u);
    EXPECT_EQ(scan->points[0].energy, -79.6);
    // Point 3 moves up to index 1 because the unconverged point 2 is dropped, not kept as a gap.
    EXPECT_EQ(scan->points[1].energy, -79.35);
    EXPECT_EQ(scan->points[0].atoms.size(), 4u);
    ASSERT_EQ(scan->warnings.size(), 1u);
    // Lines 1-4 the header, then 11 lines per optimisation step and one ending each point:
    // point 1 ends on line 27, point 2's two steps take lines 28 to 49.
    EXPECT_EQ(scan->warnings[0], "line 50: the optimization of scan point 2 stopped without converging; the point is "
                                 "left out");
}

TEST(ScanReaders, RefusalsNameTheLine)
{
    struct Case {
        const char* name;
        std::string text;
        const char* file;
        std::string error;
    };
    const std::string xyzFrame = "2\nenergy: -1.5\nH 0 0 0\nH 0 0 0.74\n";
    const Case cases[] = {
        {"a bond scan", gaussianScan(" B       1       2 S  10 0.100", {{{-79.5}, " Optimization completed."}}), "b.log",
         "line 3: the ModRedundant scan 'B       1       2 S  10 0.100' is not of a dihedral (four atoms); a torsion "
         "needs one"},
        {"a two-dimensional scan",
         gaussianScan(" D 3 1 2 4 S 2 120.0\n D 4 2 1 3 S 2 120.0", {{{-79.5}, " Optimization completed."}}), "c.log",
         "line 4: a second scanned coordinate (a two-dimensional scan); a torsion is one dihedral"},
        {"an XYZ frame without energy", "2\nframe one\nH 0 0 0\nH 0 0 0.74\n", "a.xyz",
         "line 2: no energy in the comment line of frame 1 ('frame one')"},
        {"an XYZ file cut inside a frame", xyzFrame + "3\nenergy: -1.4\nH 0 0 0\n", "a.xyz",
         "line 8: the file ends inside frame 2 (3 atoms announced, 1 read)"},
        {"an XYZ atom without coordinates", xyzFrame + "2\nenergy: -1.4\nH 0 0 0\nH 0 0\n", "a.xyz",
         "line 8: expected an atom (symbol and three coordinates), found 'H 0 0'"},
        {"a table with a word", "angle/deg E/hartree\n0 -1.5\n10 n/a\n", "t.txt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(parseScanText(c.text, c.file, error));
        // An empty expected text marks a case where only the start of the message is checked;
        // rfind with position 0 matches nowhere but at the beginning.
        if (!c.error.empty())
            EXPECT_EQ(error, c.error);
        else
            EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << error; // the column reader's sentence
    }
}

TEST(ScanReaders, TablesTakeTheirUnitsFromTheHeader)
{
    std::string error;
    const std::optional<Scan> kj = parseScanText("phi/rad  E/kJ/mol\n0 0\n1 2.5\n", "t.txt", error);
    ASSERT_TRUE(kj) << error;
    EXPECT_NEAR(*kj->points[1].angle, 57.29577951308232, 1e-12);
    // The product is checked, not the stored energy alone, so the test does not depend on the unit
    // the scan keeps: 2.5 kJ/mol must come to about 208.98 cm-1.
    EXPECT_NEAR(kj->points[1].energy * kj->toWavenumber, 2.5 * 219474.63 / 2625.4996, 1e-9);
    EXPECT_TRUE(kj->warnings.empty());
    const std::optional<Scan> bare = parseScanText("0 -100.5\n120 -100.4\n", "t.txt", error);
    ASSERT_TRUE(bare) << error;
    // Without a header the energies count as hartree, and this is the factor from hartree to cm-1.
    EXPECT_EQ(bare->toWavenumber, 219474.63);
    EXPECT_EQ(bare->warnings.size(), 2u); // neither unit named: both choices are said
}

} // namespace
} // namespace quorin
