// The Franck-Condon texts: the refusal sentences, and the JSON, CSV and terminal table of one
// small analysis with the values that need care (no r-centroid, an infinite lifetime, a number
// whose shortest text has 17 digits).
#include "text/franck_condon_text.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include <gtest/gtest.h>

namespace quorin {
namespace {

// Builds the error values by hand, without solving any curve, so this covers only the wording and
// the rounding of the numbers in it.
TEST(FranckCondonText, RefusalsNameTheDifference)
{
    using K = FranckCondonError::Kind;
    // The meaning of the two number pairs depends on the kind. Range holds the ends of x for the
    // lower and then the upper state, while LevelCount holds the level asked for and then the
    // number of levels, with a 1 after it when these are bound levels. Levels count from 0, so 20
    // levels allow 0 to 19. For SpectrumSize the pairs are the FWHM with the points needed, then
    // the span of the bands; 0.01 * 5150044 / 2000001 is about 0.02575, shown as 0.0258.
    const struct Case {
        FranckCondonError e;
        const char* text;
    } cases[] = {
        {{K::PointCount, false, {20, 0}, {40, 0}},
         "The two curves must be solved on the same grid: the lower state has 20 points, the upper state 40."},
        {{K::Range, false, {0.9, 1.8}, {0.8, 1.8}},
         "The two curves must be solved on the same grid: x runs from 0.9 to 1.8 A for the lower state and from 0.8 "
         "to 1.8 A for the upper state."},
        {{K::Mass, false, {1.00787, 0}, {2.0141, 0}},
         "The two curves must have the same mass: 1.00787 amu for the lower state, 2.0141 amu for the upper state."},
        {{K::LevelCount, true, {25, 0}, {20, 0}},
         "The highest upper level must be from v' = 0 to 19 (the upper state has 20 levels), not 25."},
        {{K::LevelCount, false, {-1, 0}, {6, 0}},
         "The highest lower level must be from v'' = 0 to 5 (the lower state has 6 levels), not -1."},
        {{K::Temperature, false, {-5, 0}, {0, 0}}, "The temperature must be a number of K, 0 or above, not -5."},
        {{K::DipoleNotFinite, false, {2.5, 0}, {0, 0}},
         "The transition dipole function is not a finite number at x = 2.5 A."},
        {{K::LevelCount, true, {60, 0}, {54, 1}},
         "The highest upper level must be from v' = 0 to 53 (the upper state has 54 bound levels), not 60."},
        {{K::FwhmTooWide, false, {1e308, 0}, {0, 0}},
         "The line width (FWHM) must be at most 100000 cm-1, not 1e+308."},
        {{K::SpectrumSize, false, {0.01, 5150044}, {9543.3249, 19843.29}},
         "The spectrum with lines of FWHM 0.01 cm-1 across the bands from 9543.32 to 19843.3 cm-1 would need "
         "5150044 points (5 per FWHM), more than the 2000001 computed: give a FWHM of at least 0.0258 cm-1, or "
         "fewer levels."},
        {{K::ProfileNotFinite, false, {1e-310, 0}, {0, 0}},
         "The spectrum with lines of FWHM 1e-310 cm-1 is beyond the double range: give a wider FWHM."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(franckCondonErrorText(c.e), c.text);
}

// One upper level against two lower ones, filled in by hand for the text tests. The fields need
// not agree physically: the lifetime is infinite although einsteinA is 2.5e6.
FranckCondon oneByTwo()
{
    // Every table has one row, the upper level, and two columns, the lower levels.
    auto t = [](double a, double b) { return BandTable{1, 2, {a, b}}; };
    FranckCondon fc;
    fc.Te = 20000;
    fc.overlap = t(0.9, -1e-9);
    fc.fcf = t(0.81, 1e-18);
    // NaN marks a band without an r-centroid. It becomes null in JSON, an empty field in CSV and a
    // blank cell in the terminal table.
    fc.rCentroid = t(1.25, std::numeric_limits<double>::quiet_NaN());
    // The sum is 0.30000000000000004 as a double. JSON and CSV must keep all its digits, while the
    // terminal table shows 0.30.
    fc.wavenumber = t(20000.5, 0.1 + 0.2);
    fc.moment = t(0.9, -1e-9);
    fc.einsteinA = t(2.5e6, 0);
    fc.stickIntensity = t(3e-19, 0);
    // An infinite lifetime is null in JSON, which has no infinity, and empty in CSV, but the
    // terminal table writes inf.
    fc.lifetime = {std::numeric_limits<double>::infinity()};
    fc.populations = {1, 0};
    fc.spectrum = {{20000.5}, {3e-19}};
    fc.unboundLeftOutUpper = 3;
    return fc;
}

TEST(FranckCondonText, JsonRowsAreUpperLevelsWithNullForNone)
{
    // The whole text is compared, so key order, indentation and line breaks count as part of the
    // format. area_check is null because oneByTwo sets neither an area nor a stick sum.
    EXPECT_EQ(franckCondonJson(oneByTwo()),
              "{\n"
              "  \"fcf\": [\n    [0.81, 1e-18]\n  ],\n"
              "  \"overlap\": [\n    [0.9, -1e-09]\n  ],\n"
              "  \"r_centroid\": [\n    [1.25, null]\n  ],\n"
              "  \"wavenumber\": [\n    [20000.5, 0.30000000000000004]\n  ],\n"
              "  \"einstein_A\": [\n    [2500000, 0]\n  ],\n"
              "  \"lifetime\": [null],\n"
              "  \"spectrum\": {\n    \"wavenumber\": [20000.5],\n    \"intensity\": [3e-19]\n  },\n"
              "  \"Te\": 20000,\n"
              "  \"transition_moment\": [\n    [0.9, -1e-09]\n  ],\n"
              "  \"stick_intensity\": [\n    [3e-19, 0]\n  ],\n"
              "  \"populations\": [1, 0],\n"
              "  \"unbound_left_out\": {\"lower\": 0, \"upper\": 3},\n"
              "  \"area_check\": null\n"
              "}\n");
    // A profile reports its area against its sticks.
    FranckCondon broad = oneByTwo();
    // The ratio is area over sticks: 2.5e-19 / 3e-19 = 0.8333333333333334.
    broad.spectrumArea = 2.5e-19;
    broad.stickSum = 3e-19;
    const std::string json = franckCondonJson(broad);
    EXPECT_NE(json.find("\"area_check\": {\"spectrum_area\": 2.5e-19, \"stick_sum\": 3e-19, \"ratio\": "
                        "0.8333333333333334}"),
              std::string::npos)
        << json;
    // A side with no levels left out is not mentioned, so this sentence names the upper state
    // alone. Once the lower count is 1, both sides appear.
    EXPECT_EQ(unboundLeftOutText(oneByTwo()), "Left out as not bound on this grid: 3 upper levels.");
    broad.unboundLeftOutLower = 1;
    EXPECT_EQ(unboundLeftOutText(broad), "Left out as not bound on this grid: 1 lower and 3 upper levels.");
}

TEST(FranckCondonText, CsvHasOneLinePerBandAndEmptyFieldsForNone)
{
    // The upper level varies slowest. The lifetime belongs to the upper level but has a column in
    // each band's line; here it is empty in both because it is infinite.
    EXPECT_EQ(franckCondonCsv(oneByTwo()),
              "v_upper,v_lower,wavenumber_cm-1,overlap,fcf,r_centroid_A,transition_moment_D,einstein_A_s-1,"
              "lifetime_upper_s,stick_intensity\n"
              "0,0,20000.5,0.9,0.81,1.25,0.9,2500000,,3e-19\n"
              "0,1,0.30000000000000004,-1e-09,1e-18,,-1e-09,0,,0\n");
    EXPECT_EQ(spectrumCsv(oneByTwo().spectrum), "wavenumber_cm-1,intensity\n20000.5,3e-19\n");
}

TEST(FranckCondonText, TerminalTableRoundsForReading)
{
    // The checks look for fragments rather than the full table. Each fragment includes its line
    // ends, so alignment and cut trailing blanks are still tested.
    const std::string text = franckCondonTable(oneByTwo());
    EXPECT_NE(text.find("Te = 20000.00 cm-1\n"), std::string::npos);
    EXPECT_NE(text.find("v'\\v''     0      1\n     0  0.81  1e-18\n"), std::string::npos) << text;
    EXPECT_NE(text.find("     0  20000.50  0.30\n"), std::string::npos) << text;
    // No r-centroid: the cell is blank, and the trailing blanks of the line are cut.
    EXPECT_NE(text.find("     0  1.2500\n"), std::string::npos) << text;
    EXPECT_NE(text.find("v'  lifetime (s)\n 0           inf\n"), std::string::npos) << text;
}

TEST(FranckCondonText, DipoleTableFromAColumnFile)
{
    std::string error;
    // The rows are out of order on purpose: the table must come back sorted by x, with every mu
    // moved along with its x.
    const auto columns = parseColumnText("R/bohr  mu/au\n3.0 0.30\n2.0 0.10\n2.5 0.25\n", error);
    ASSERT_TRUE(columns) << error;
    const auto table = dipoleTableFromColumns(*columns, LengthUnit::Bohr, error);
    ASSERT_TRUE(table) << error;
    // The comparison is exact, so the expected values are formed by the same multiplication by
    // 0.529177 instead of being written out rounded.
    EXPECT_EQ(table->x, (std::vector<double>{2.0 * 0.529177, 2.5 * 0.529177, 3.0 * 0.529177}));
    EXPECT_EQ(table->mu, (std::vector<double>{0.10, 0.25, 0.30}));

    const struct Case {
        const char* text;
        const char* error;
    } bad[] = {
        {"1.2 0.5\n", "The transition dipole table needs at least two points (x, mu); it has 1."},
        {"1.2 0.5\n1.5 0.6\n1.2 0.7\n", "lines 1 and 3: x = 1.2 A is given twice in the transition dipole table."},
    };
    // parseColumnText accepts both texts; the refusal comes from the dipole step. The repeated x
    // is found although another row lies between, and the sentence gives the line numbers of both.
    for (const Case& c : bad) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseColumnText(c.text, error);
        ASSERT_TRUE(parsed) << error;
        EXPECT_FALSE(dipoleTableFromColumns(*parsed, LengthUnit::Angstrom, error));
        EXPECT_EQ(error, c.error);
    }
    // The unit of x from the header, else from a comment before the points, else angstrom.
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "quorin_dipole_units.txt";
    // In the third text the comment says pm but the header says angstrom, so x stays 2.0. The last
    // comment names no unit, which leaves the default.
    for (const auto& [text, x] : {std::pair{"# x in bohr, mu in au\n2.0 0.1\n3.0 0.3\n", 2.0 * 0.529177},
                                  std::pair{"! R / bohr\nR mu\n2.0 0.1\n3.0 0.3\n", 2.0 * 0.529177},
                                  std::pair{"# pm\nR/angstrom mu\n2.0 0.1\n3.0 0.3\n", 2.0},
                                  std::pair{"# mu from MRCI\n2.0 0.1\n3.0 0.3\n", 2.0}}) {
        SCOPED_TRACE(text);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before it is read.
        std::ofstream(path) << text;
        const auto read = readDipoleFile(path.string(), error);
        ASSERT_TRUE(read) << error;
        EXPECT_NEAR(read->x[0], x, 1e-12);
    }
    std::filesystem::remove(path);
    // Unit names are taken from a fixed set: "au" is known, while the written-out "Debye" gives
    // nothing.
    EXPECT_EQ(dipoleUnitFromName("au"), DipoleUnit::AtomicUnits);
    EXPECT_EQ(dipoleUnitFromName("Debye"), std::nullopt);
}

} // namespace
} // namespace quorin
