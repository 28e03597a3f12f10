// --points-file in both layouts with units, columns and the shift: the points the window's
// Open Potential stores give the same levels to the bit, and every refusal is one line naming
// the option, the file and the line, with status 2.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/cli_run.h"
#include "engine/solve.h"
#include "text/column_reader.h"
#include "text/fields.h"
#include "text/point_readers.h"

namespace quorin {
namespace {

using test::runQuorinCli;

// Solves a small tabulated curve twice, once through the library calls behind the window
// (importPoints, listFieldTexts, problemFromFields, solve) and once through runQuorinCli, then
// compares the energies. The second test runs argument lists that must fail and compares the whole
// output. Both put their input in gtest's temporary directory through writeFile, which returns the
// path as text because arguments and expected messages are built from it.
std::string writeFile(const std::string& name, const std::string& text)
{
    const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / name;
    // Binary mode keeps the bytes the same as the text later piped in. The unnamed stream closes
    // at the end of this statement, so the file is complete before a run opens it.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

// An HCl-like Morse curve in bohr and hartree with a dipole column between R and E.
std::string scanText()
{
    std::ostringstream out;
    // The default six digits would leave three decimals on energies near -460.8 and flatten the
    // shape of the well; twelve leave nine.
    out.precision(12);
    out << "R/bohr  dipole  E/hartree\n";
    for (int k = 0; k < 40; ++k) {
        const double r = 1.6 + 0.1 * k;
        // m is 0 at r = 2.4086, between the points 2.4 and 2.5, so the tabulated minimum lies
        // slightly above -460.8.
        const double m = 1 - std::exp(-0.9885 * (r - 2.4086));
        out << r << ' ' << 0.4 + 0.01 * k << ' ' << -460.8 + 0.1697 * m * m << '\n';
    }
    return out.str();
}

TEST(CliPointsFile, ColumnsUnitsAndShiftGiveTheWindowsLevels)
{
    const std::string text = scanText();
    const std::string path = writeFile("hcl-scan.txt", text);

    // The window: Open Potential with the same choices, then 40 points and the mass typed.
    std::string error;
    // These choices mirror the options list below: columns 1 and 3, bohr, hartree, shift. Change
    // both together, or the bits no longer agree.
    const ImportOptions choices{1, 3, LengthUnit::Bohr, EnergyUnit::Hartree, true};
    const std::optional<PointList> list = importPoints(*parseColumnText(text, error), choices, error);
    ASSERT_TRUE(list) << error;
    // The range passes through text, as typed fields would. The command below gets no range
    // options, so it has to arrive at the same limits from the points alone.
    const ListFieldTexts t = listFieldTexts(*list);
    SolveOutcome outcome =
        solve(problemFromFields(FieldTexts{t.min, t.max, "40", "0.9797", {}, ""}, Source::ReadFile, *list));
    ASSERT_TRUE(std::holds_alternative<Result>(outcome));
    const Result& window = std::get<Result>(outcome);

    const std::vector<std::string> options{"--x-unit", "bohr", "--energy-unit", "hartree", "--columns", "1,3",
                                           "--shift-to-minimum", "--points", "40", "--mass", "0.9797",
                                           "--format", "json"};
    for (const bool piped : {false, true}) {
        SCOPED_TRACE(piped ? "standard input" : "file");
        std::vector<std::string> args{"solve", "--points-file", piped ? "-" : path};
        args.insert(args.end(), options.begin(), options.end());
        // With "-" as the file name the scan text arrives on standard input, and the result must
        // not depend on the route.
        const test::CliRun run = runQuorinCli(args, piped ? text : "");
        ASSERT_EQ(run.code, 0) << run.err;
        const nlohmann::json j = nlohmann::json::parse(run.out);
        // Converted points are not what "data_file" reads: they go inline.
        EXPECT_FALSE(j["problem"].contains("data_file"));
        ASSERT_EQ(j["problem"]["data"].size(), 40u);
        ASSERT_EQ(j["levels"].size(), 13u);
        // Comparing bit patterns leaves no tolerance, so the json must print enough digits for
        // each double to read back unchanged.
        for (std::size_t v = 0; v < 13; ++v)
            EXPECT_EQ(std::bit_cast<std::uint64_t>(j["levels"][v]["energy"].get<double>()),
                      std::bit_cast<std::uint64_t>(window.levels()[v]))
                << "v = " << v;
        // Guards against both routes being wrong alike: an energy left in hartree would be far
        // below 1000, and one without the shift would be negative.
        EXPECT_GT(window.levels()[0], 1000.0);
    }
}

TEST(CliPointsFile, RefusalsAreOneLineWithStatusTwo)
{
    const std::string bad = writeFile("bad.csv", "x,V\n1,2\n3,n/a\n");
    const std::string comma = writeFile("comma.txt", "R E\n1,207 3500,5\n");
    const std::string two = writeFile("two.txt", "1 2\n3 4\n");
    const std::string sameX = writeFile("same.txt", "1 5\n1.5 6\n1 7\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // two.txt is readable by itself, which leaves the option as the only fault in its cases. The
    // last two cases give no points file, and a reading option is then refused, not ignored.
    const Case cases[] = {
        {{"solve", "--points-file", bad}, "--points-file " + bad + ": line 3: expected two numbers, found 'n/a'"},
        {{"solve", "--points-file", comma},
         "--points-file " + comma + ": line 2: decimal comma in '1,207': write the decimal point as '.'"},
        {{"solve", "--points-file", sameX}, "--points-file " + sameX + ": lines 1 and 3: bad data list: x = 1 is given twice"},
        {{"solve", "--points-file", two, "--x-unit", "angstroem"},
         "--x-unit: unknown unit 'angstroem'; did you mean 'angstrom'? (angstrom, bohr, pm, nm, rad or degree)"},
        {{"solve", "--points-file", two, "--energy-unit", "Hartree"},
         "--energy-unit: unknown unit 'Hartree'; did you mean 'hartree'? (cm-1, hartree, eV, kJ/mol or kcal/mol)"},
        {{"solve", "--points-file", two, "--columns", "2,2"},
         "--columns: '2,2' must be two different column numbers from 1 to 3, x first, for example 2,3"},
        {{"solve", "--points-file", two, "--columns", "1,3"},
         "--columns: --points-file " + two + " has two numbers on each line; --columns is for three-column files"},
        {{"solve", "--x-unit", "bohr"}, "--x-unit: says how to read --points-file, which is not given"},
        {{"solve", "--shift-to-minimum"}, "--shift-to-minimum: says how to read --points-file, which is not given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const test::CliRun run = runQuorinCli(c.args);
        EXPECT_EQ(run.code, 2);
        // Full equality also rules out a second line on standard error.
        EXPECT_EQ(run.err, "quorin-cli: " + c.message + "\n");
        EXPECT_EQ(run.out, "");
    }
}

} // namespace
} // namespace quorin
