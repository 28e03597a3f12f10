// Potential files: the column and point-list layouts on a table of texts, the exact message
// for each bad one, the unit conversions against hand values, and the import into the
// program's point list (sorting, shift, repeated x).
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/column_reader.h"
#include "text/point_readers.h"
#include "text/units_conversion.h"

namespace quorin {
namespace {

using Rows = std::vector<std::array<double, 3>>;

// One accepted file and all that the parser must report about it: the numbers, the layout it
// recognised, and where in the text each row came from.
struct GoodCase {
    const char* what;
    std::string text;
    PointFileLayout layout;
    // The width is fixed for the whole file. With 2, the third number of each row in the table
    // stays 0.
    int columns;
    Rows rows;
    std::vector<int> lines;
    // Counts lines of words before the first row, but not comments or blank lines: the BOM case
    // has five lines before its data and expects 2.
    int headerLines;
};

TEST(ParseColumnText, ReadsBothLayoutsWithHeadersCommentsAndSeparators)
{
    // A first line holding one number alone makes the file a point list, and that number is its
    // count. The words after the last announced pair are ignored there, while the refusal table
    // below shows that further numbers are not. D exponents are read as powers of ten, so
    // 3.3376D+02 is 333.76.
    const GoodCase cases[] = {
        {"blanks", "0.9 1000\n1.2 0\n", PointFileLayout::Columns, 2, {{0.9, 1000, 0}, {1.2, 0, 0}}, {1, 2}, 0},
        {"commas, CR LF, trailing comma", "0.9,1000\r\n1.2, 0,\r\n", PointFileLayout::Columns, 2,
         {{0.9, 1000, 0}, {1.2, 0, 0}}, {1, 2}, 0},
        {"semicolons and tabs", "0.9;1000\n1.2\t;\t0\n", PointFileLayout::Columns, 2, {{0.9, 1000, 0}, {1.2, 0, 0}},
         {1, 2}, 0},
        {"headers, comments, blank lines, BOM",
         "\xEF\xBB\xBFScan of HCl\nR/bohr  E/hartree\n# computed 2024\n\n! one more\n2.0 -460.1\n  \n2.5 -460.2\n",
         PointFileLayout::Columns, 2, {{2.0, -460.1, 0}, {2.5, -460.2, 0}}, {6, 8}, 2},
        {"a header with one number and a word", "step 1 of 3\n1 2\n3 4\n", PointFileLayout::Columns, 2,
         {{1, 2, 0}, {3, 4, 0}}, {2, 3}, 1},
        {"Fortran D exponents", "1.0D0 3.3376D+02\n2.0d-1 -1.5D-3\n", PointFileLayout::Columns, 2,
         {{1.0, 333.76, 0}, {0.2, -0.0015, 0}}, {1, 2}, 0},
        {"three columns", "angle,E,dipole\n0,10,0.5\n30,20,0.6\n", PointFileLayout::Columns, 3,
         {{0, 10, 0.5}, {30, 20, 0.6}}, {2, 3}, 1},
        {"CR line ends", "1 2\r3 4\r", PointFileLayout::Columns, 2, {{1, 2, 0}, {3, 4, 0}}, {1, 2}, 0},
        {"point list, pairs split over lines, rest not read", "3\n1.2, 3500\n1.0,800\n1.1\n0\nanything\n",
         PointFileLayout::PointList, 2, {{1.2, 3500, 0}, {1.0, 800, 0}, {1.1, 0, 0}}, {2, 3, 4}, 0},
        {"point list after comments", "# HCl\n2\n1 5\n# mid\n2 6\n", PointFileLayout::PointList, 2,
         {{1, 5, 0}, {2, 6, 0}}, {3, 5}, 0},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const std::optional<ColumnTable> t = parseColumnText(c.text, error);
        // The table is dereferenced below, so a failed parse has to end the test here. The cases
        // after it are then not run.
        ASSERT_TRUE(t) << error;
        EXPECT_EQ(error, "");
        EXPECT_EQ(t->layout, c.layout);
        EXPECT_EQ(t->columns, c.columns);
        // Compared exactly, without a tolerance: the text must give the same double as the literal
        // in the table.
        EXPECT_EQ(t->rows, c.rows);
        EXPECT_EQ(t->lines, c.lines);
        EXPECT_EQ(t->headerLines, c.headerLines);
    }
}

// The point-list layout takes exactly what Read File takes, to the bit.
TEST(ParseColumnText, PointListLayoutReadsWhatReadFileReads)
{
    // Each line tests a way to lose bits or order: a number that needs 17 digits, a comma between
    // the pair, a D exponent with its V on the next line, and a negative zero. The x values come
    // as 0.3, 0.1, 0.15, 0.2, so the comparison by index holds only if both readers put them in
    // the same order.
    const std::string text = "4\n0.30000000000000004 1e-3\n0.1,2.5E2\n1.5D-1\n7\n0.2 -0\n";
    std::string error;
    const std::optional<ColumnTable> t = parseColumnText(text, error);
    const std::optional<PointList> read = parsePointFile(text);
    ASSERT_TRUE(t && read);
    // Default options have to leave the values as written. Even a shift to the minimum would show:
    // the lowest V is -0, and -0 - -0 gives +0, which has other bits.
    const std::optional<PointList> imported = importPoints(*t, {}, error);
    ASSERT_TRUE(imported) << error;
    ASSERT_EQ(imported->ndata, read->ndata);
    // Point lists count from 1 to ndata, with element 0 unused.
    for (int i = 1; i <= read->ndata; ++i) {
        // Compares bit patterns because == takes -0 and 0 as equal and would miss a lost sign.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(imported->xa[i]), std::bit_cast<std::uint64_t>(read->xa[i]));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(imported->ya[i]), std::bit_cast<std::uint64_t>(read->ya[i]));
    }
}

// One refused file with the complete message it must give, since the texts are compared whole.
struct BadCase {
    const char* what;
    std::string text;
    const char* message;
};

TEST(ParseColumnText, RefusesBadFilesWithTheLineAndTheReason)
{
    std::string many;
    for (int i = 0; i < 712; ++i)
        many += std::to_string(i) + " 0\n";
    // The first row of numbers settles how many each later row needs: after "1 2" three numbers
    // are refused, after "1 2 3" two are. A first row with nan or an overflowing number is an
    // error and not a header, or a point would vanish unnoticed. The texts with zero bytes are
    // given a length, as a plain literal would stop at the first zero. The UTF-16 literal is split
    // after \xFE because the digit 1 would otherwise be read as part of the escape.
    const BadCase cases[] = {
        {"empty", "", "the file is empty"},
        {"only comments and blanks", "# x V\n\n  \n! none\n", "the file is empty"},
        {"only headers", "x V\nno numbers here\n", "no points found: no line holds two or three numbers"},
        {"a word among the points", "x V\n1 2\n3 4\n5 6\n7 8\n9 10\n11 n/a\n",
         "line 7: expected two numbers, found 'n/a'"},
        {"a missing V", "1 2\n3\n", "line 2: expected two numbers, found one"},
        {"a third number", "1 2\n3 4 5\n", "line 2: expected two numbers, found three"},
        {"two numbers in a three-column file", "1 2 3\n4 5\n", "line 2: expected three numbers, found two"},
        {"four columns", "1 2 3 4\n", "line 1: expected two or three numbers, found 4"},
        {"an empty field", "1,2\n3,,4\n", "line 2: expected two numbers, found an empty field"},
        {"decimal commas with blanks", "R E\n1,207 3500,5\n", "line 2: decimal comma in '1,207': write the decimal point as '.'"},
        {"decimal commas with semicolons", "0,9;51707\n", "line 1: decimal comma in '0,9': write the decimal point as '.'"},
        {"decimal commas with a tab after a point", "1 2\n1,5\t3\n",
         "line 2: decimal comma in '1,5': write the decimal point as '.'"},
        {"decimal commas in a comma file", "0,9,51707,5\n",
         "line 1: expected two or three numbers, found 4; with decimal commas, write the decimal point as '.' instead"},
        {"a number out of range", "1 2\n3 1e999\n", "line 2: expected two numbers, found '1e999'"},
        {"a long word, cut", "1 2\n3 abcdefghijklmnopqrstuvwxyz0123\n",
         "line 2: expected two numbers, found 'abcdefghijklmnopqrstuvwx...'"},
        {"binary junk", std::string("1 2\n\x7f\x45LF\x02\x00", 10), "line 2: not a text file (it holds the byte 0x7F)"},
        {"UTF-16", std::string("\xFF\xFE" "1\0 \0", 6), "the file is UTF-16 text; save it as UTF-8 or plain text"},
        {"712 points", many, "line 712: more than 711 points; a point list holds at most 711"},
        {"point count too large", "712\n1 2\n", "line 1: the point count must be a whole number from 0 to 711, found '712'"},
        {"point count not whole", "# list\n2.5\n1 2\n3 4\n",
         "line 2: the point count must be a whole number from 0 to 711, found '2.5'"},
        {"point list too short", "3\n1 2\n3 4\n", "line 1: the count announces 3 points, but the file ends after 2"},
        {"point list with a word", "2\n1 2\nthree 4\n", "line 3: expected a number, found 'three'"},
        {"nan in the first row, not a header", "1.0 nan\n2.0 5\n", "line 1: expected two numbers, found 'nan'"},
        {"out of range in the first row", "R E\n1e400 5\n2 6\n", "line 2: expected two numbers, found '1e400'"},
        {"infinity in a three-column first row", "1 2 -Infinity\n", "line 1: expected three numbers, found '-Infinity'"},
        {"infinity in a later row", "1 2\n3 -inf\n", "line 2: expected two numbers, found '-inf'"},
        {"nan in a point list", "2\n1 nan\n3 4\n", "line 2: expected a number, found 'nan'"},
        {"point list with more pairs than its count", "3\n1 2\n3 4\n5 6\n7 8\n9 10\n",
         "line 1: the count announces 3 points, but the file holds 5"},
        {"point list with a number left over", "# list\n2\n1 2\n3 4\n5\n",
         "line 2: the count announces 2 points, but the file holds 5 numbers after it, not 4"},
        {"point list of three columns", "3\n1 2 3\n4 5 6\n7 8 9\n", "line 2: expected two numbers (x and V), found three"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        // No partial table comes back: one bad line refuses the whole file.
        EXPECT_FALSE(parseColumnText(c.text, error));
        EXPECT_EQ(error, c.message);
    }
}

// The window takes 711 points; a caller that passes the engine's limit gets the whole file,
// in a list sized to it.
TEST(ParseColumnText, LongerListsForCallersThatTakeThem)
{
    // Both texts hold the same 800 points with V = 2x, written from x = 800 down to 1, so that the
    // import has to reverse them.
    std::string columns;
    std::string pointList = "800\n";
    for (int i = 800; i >= 1; --i) {
        columns += std::to_string(i) + " " + std::to_string(2 * i) + "\n";
        pointList += std::to_string(i) + " " + std::to_string(2 * i) + "\n";
    }
    struct Case {
        const char* what;
        std::string text;
        const char* windowMessage;
    };
    const Case cases[] = {
        {"columns", columns, "line 712: more than 711 points; a point list holds at most 711"},
        {"point list", pointList, "line 1: the point count must be a whole number from 0 to 711, found '800'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(parseColumnText(c.text, error));
        EXPECT_EQ(error, c.windowMessage);
        // The same text again, now with the larger limit. Only the limit differs from the refused
        // call, so the size alone was the reason for that refusal.
        const std::optional<ColumnTable> t = parseColumnText(c.text, error, kMaxListPoints);
        ASSERT_TRUE(t) << error;
        const std::optional<PointList> list = importPoints(*t, {}, error);
        ASSERT_TRUE(list) << error;
        EXPECT_EQ(list->ndata, 800);
        // 800 points and the unused element 0.
        EXPECT_EQ(list->xa.size(), 801u);
        // The file's first line ends up last, and its last line, 1 2, comes first with V = 2: this
        // shows the sorting and that each V moved with its x.
        EXPECT_EQ(list->xa[800], 800);
        EXPECT_EQ(list->ya[1], 2);
    }
    // The reader behind Read File has the same default limit and the same way to raise it.
    EXPECT_FALSE(parsePointFile(pointList));
    const std::optional<PointList> read = parsePointFile(pointList, kMaxListPoints);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ya.size(), 801u);
}

TEST(ReadColumnFile, NamesThePathInEveryMessage)
{
    // The folder has a fixed name, so two runs of this test at the same time would share it and
    // could delete each other's files.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quorin_column_reader_test";
    std::filesystem::create_directories(dir);
    const std::string bad = (dir / "bad.csv").string();
    // The unnamed stream is destroyed at the end of this statement, which writes and closes the
    // file before it is read below.
    std::ofstream(bad) << "x,V\n1,2\n3,x\n";
    const std::string missing = (dir / "missing.csv").string();
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {bad, bad + ": line 3: expected two numbers, found 'x'"},
        {missing, missing + ": no such file"},
        {dir.string(), dir.string() + ": is a folder, not a file"},
    };
    // Only EXPECT checks are used in this test, so a failed case still reaches the removal of the
    // folder at the end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_FALSE(readColumnFile(c.path, error));
        EXPECT_EQ(error, c.message);
    }
    std::filesystem::remove_all(dir);
}

// Hand values: the program's own bohr, hartree and pi; eV, kJ/mol and kcal/mol from the
// hartree of the same (1986) constants: 219474.63 / 27.2113961 = 8065.54097,
// 219474.63 / 2625.4996 = 83.593473, times 4.184 = 349.755091.
TEST(UnitConversion, MatchesHandValues)
{
    EXPECT_EQ(toAngstrom(1, LengthUnit::Angstrom), 1.0);
    // Exact, as one unit gives the factor itself. The checks with EXPECT_DOUBLE_EQ allow a few
    // last bits for a product or quotient that rounds.
    EXPECT_EQ(toAngstrom(1, LengthUnit::Bohr), 0.529177);
    EXPECT_DOUBLE_EQ(toAngstrom(100, LengthUnit::Picometre), 1.0);
    EXPECT_DOUBLE_EQ(toAngstrom(0.1, LengthUnit::Nanometre), 1.0);
    // Angles share the x axis with lengths: radians pass through unchanged and degrees become
    // radians.
    EXPECT_EQ(toAngstrom(2.5, LengthUnit::Radian), 2.5);
    // Ten digits of pi are the program's own value. A full-precision pi would fail this check.
    EXPECT_DOUBLE_EQ(toAngstrom(180, LengthUnit::Degree), 3.141592654);
    EXPECT_EQ(toWavenumber(1, EnergyUnit::Wavenumber), 1.0);
    EXPECT_EQ(toWavenumber(1, EnergyUnit::Hartree), 219474.63);
    // The tolerance is half a unit in the last digit of the hand value: 5e-6 for five decimals
    // here, 5e-7 for the six decimals below.
    EXPECT_NEAR(toWavenumber(1, EnergyUnit::ElectronVolt), 8065.54097, 5e-6);
    EXPECT_NEAR(toWavenumber(1, EnergyUnit::KilojoulePerMole), 83.593473, 5e-7);
    EXPECT_NEAR(toWavenumber(1, EnergyUnit::KilocaloriePerMole), 349.755091, 5e-7);
    // One hartree written in each energy unit is the same energy.
    EXPECT_DOUBLE_EQ(toWavenumber(27.2113961, EnergyUnit::ElectronVolt), 219474.63);
    EXPECT_DOUBLE_EQ(toWavenumber(2625.4996, EnergyUnit::KilojoulePerMole), 219474.63);

    // Each unit's name must lead back to that unit, so two units with the same name would fail
    // here, as would a new one that the lookup doesn't know.
    for (const LengthUnit u : lengthUnits())
        EXPECT_EQ(lengthUnitFromName(unitName(u)), u);
    for (const EnergyUnit u : energyUnits())
        EXPECT_EQ(energyUnitFromName(unitName(u)), u);
    // Names are matched as spelled, not by meaning: a reasonable other spelling gives no unit
    // rather than a guess.
    EXPECT_FALSE(lengthUnitFromName("Angstrom"));
    EXPECT_FALSE(energyUnitFromName("cm^-1"));
}

TEST(ImportPoints, ConvertsShiftsAndSortsByX)
{
    std::string error;
    // The rows are out of order in x and the lowest V is in the last one, so sorting and the
    // search for the minimum are both put to work.
    const std::optional<ColumnTable> t = parseColumnText("R E dipole\n3.0 -459.9 1\n2.0 -460.0 2\n2.5 -460.2 3\n", error);
    ASSERT_TRUE(t);
    ImportOptions o;
    o.xColumn = 1;
    o.vColumn = 2;
    o.xUnit = LengthUnit::Bohr;
    o.vUnit = EnergyUnit::Hartree;
    o.shiftToMinimum = true;
    const std::optional<PointList> list = importPoints(*t, o, error);
    ASSERT_TRUE(list) << error;
    ASSERT_EQ(list->ndata, 3);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::array{list->xa[1], list->xa[2], list->xa[3]}),
              (std::array{2.0 * 0.529177, 2.5 * 0.529177, 3.0 * 0.529177}));
    // V - Vmin after conversion: the lowest point is 0 exactly.
    EXPECT_EQ(list->ya[2], 0.0);
    // Both energies are converted first and then subtracted, about 43895 cm-1 here. Converting the
    // difference of 0.2 hartree instead could round differently and fail this exact comparison.
    EXPECT_EQ(list->ya[1], -460.0 * 219474.63 - -460.2 * 219474.63);
    EXPECT_EQ(list->ya[3], -459.9 * 219474.63 - -460.2 * 219474.63);
    // The summary is in converted units though it is handed bohr: 2.0 * 0.529177 = 1.058354, and
    // the minimum lies at 2.5 * 0.529177 = 1.3229425.
    EXPECT_EQ(importSummary(*list, o.xUnit), "3 points, x from 1.058354 to 1.587531 \xC3\x85; lowest point V = 0 cm-1 at x = "
                                             "1.3229425 \xC3\x85");

    // Columns 3 and 2: the dipole as x, degrees to radians, no shift.
    o = ImportOptions{3, 2, LengthUnit::Degree, EnergyUnit::Wavenumber, false};
    // The same table is imported a second time with other options, so an import must leave it
    // unchanged.
    const std::optional<PointList> byThird = importPoints(*t, o, error);
    ASSERT_TRUE(byThird) << error;
    // The third column holds 1, 2, 3 in file order, so the first row stays first and keeps its own
    // V of -459.9, unshifted.
    EXPECT_EQ(byThird->xa[1], 1 * (3.141592654 / 180));
    EXPECT_EQ(byThird->ya[1], -459.9);
}

TEST(ImportPoints, RefusesWhatNoRunCouldUse)
{
    struct Case {
        const char* what;
        std::string text;
        ImportOptions options;
        const char* message;
    };
    // The texts themselves are readable; it is the points or the chosen columns that cannot be
    // used. A repeated x is reported by the lines of the file, 2 and 4, although sorting brings
    // the two points together. In the last case 1e306 is a valid double, but times 219474.63 it
    // passes the largest one, about 1.8e308; the message quotes the value as the file has it.
    const Case cases[] = {
        {"repeated x", "1 2\n1.5 3\n2 4\n1.5 5\n", {}, "lines 2 and 4: bad data list: x = 1.5 is given twice"},
        {"repeated x in a point list", "3\n1 2\n1 3\n2 4\n", {}, "lines 2 and 3: bad data list: x = 1 is given twice"},
        {"one point", "1\n1 2\n", {}, "the file holds only one point; a potential curve needs at least two"},
        {"no points", "0\n", {}, "the file holds no points; a potential curve needs at least two"},
        {"same column", "1 2 3\n4 5 6\n", {2, 2}, "x and V cannot be the same column (2)"},
        {"column out of the file", "1 2 3\n4 5 6\n", {1, 4}, "column 4 is not in the file: it has three columns"},
        {"out of range after conversion", "1 2\n2 1e306\n", {1, 2, LengthUnit::Angstrom, EnergyUnit::Hartree},
         "line 2: V = 1E+306 hartree is out of range in cm-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const std::optional<ColumnTable> t = parseColumnText(c.text, error);
        // The parse must succeed, or the refusal checked below would not be the import's.
        ASSERT_TRUE(t) << error;
        EXPECT_FALSE(importPoints(*t, c.options, error));
        EXPECT_EQ(error, c.message);
    }
}

TEST(GuessUnits, TakesTheFirstUnitWordOfEachKind)
{
    // The two guesses are independent, and each is empty when the header names no unit of its
    // kind.
    struct Case {
        const char* header;
        std::optional<LengthUnit> x;
        std::optional<EnergyUnit> v;
    };
    // Slashes, brackets and the underscore in R_a0 set a unit apart from the name before it, yet
    // kJ/mol, kcal/mol and cm-1 have to be recognised whole although they contain such signs
    // themselves.
    const Case cases[] = {
        {"R/bohr  E/hartree", LengthUnit::Bohr, EnergyUnit::Hartree},
        {"r (\xC3\x85), V (cm-1)", LengthUnit::Angstrom, EnergyUnit::Wavenumber},
        {"dihedral (deg); E (kcal/mol)", LengthUnit::Degree, EnergyUnit::KilocaloriePerMole},
        {"R[pm] E[kJ/mol]", LengthUnit::Picometre, EnergyUnit::KilojoulePerMole},
        {"phi/rad E/eV", LengthUnit::Radian, EnergyUnit::ElectronVolt},
        {"R_a0 Eh", LengthUnit::Bohr, EnergyUnit::Hartree},
        {"x V", std::nullopt, std::nullopt},
        {"temperature amplitude", std::nullopt, std::nullopt}, // no unit hides inside a word
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const UnitGuess g = guessUnits(c.header);
        EXPECT_EQ(g.x, c.x);
        EXPECT_EQ(g.v, c.v);
    }
}

} // namespace
} // namespace quorin
