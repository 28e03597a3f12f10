// quorin-cli fcf: the analysis of two problem files gives the engine's doubles in every JSON
// array, one line per band in CSV, and a refused pair or option is one sentence with exit 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/cli_run.h"
#include "engine/franck_condon.h"
#include "engine/solve.h"

namespace quorin {
namespace {

using test::runQuorinCli;

// Runs the fcf command on two Morse problem files and compares what it prints with the engine
// called directly in the test. The fixture writes the files into a folder of its own, and solved()
// builds the same problems in memory; both take the curve from kLower or kUpper. The range 0.7 to
// 2.4, the 80 points and the mass 0.979593 stand in both places and must change together, because
// the JSON numbers are compared for exact equality. The other tests check the shape of the output
// and the full text of refusals.
struct Curve {
    double Re, beta, De;
};
constexpr Curve kLower{1.2746, 1.8677, 37244};
// The JSON test asserts that some of this curve's 80 levels are left out as unbound, so a much
// deeper well or another grid could break that assertion.
constexpr Curve kUpper{1.52, 1.55, 21000};

// Two problem files in a folder of their own, on 0.7..2.4 A with 80 points.
class FcfCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name in the folder keeps two tests of this fixture apart when they run at the
        // same time.
        m_dir = std::filesystem::temp_directory_path() /
                ("quorin_fcf_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(m_dir);
        lower = write("lower.json", kLower, 80, 0.979593);
        upper = write("upper.json", kUpper, 80, 0.979593);
    }
    // Files a test adds, such as upper_all.json or mu.txt, go too, because they are written inside
    // m_dir.
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Points and mass are arguments so that a test can write a curve that does not match its
    // partner; the range is the same for every file. The full path returned goes straight into the
    // command line.
    std::string write(const std::string& name, Curve c, int points, double mass)
    {
        const std::filesystem::path path = m_dir / name;
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before the command reads it.
        std::ofstream(path) << nlohmann::json{{"source", "morse"},
                                              {"params", {{"Re", c.Re}, {"beta", c.beta}, {"De", c.De}}},
                                              {"xmin", 0.7},
                                              {"xmax", 2.4},
                                              {"points", points},
                                              {"mass", mass}}
                                   .dump();
        return path.string();
    }

    // Solves the problem that write() puts in a file, without the command line. If solve() gives
    // back something other than a Result, std::get throws and the test fails.
    static Result solved(Curve c)
    {
        Problem p;
        p.grid = Grid{0.7, 2.4, 80};
        p.mass = 0.979593;
        p.potential = Morse{c.Re, c.beta, c.De};
        return std::get<Result>(solve(p));
    }

    std::filesystem::path m_dir;
    // Paths of the two problem files, not curves.
    std::string lower, upper;
};

TEST_F(FcfCli, JsonHoldsTheEnginesDoubles)
{
    const test::CliRun run = runQuorinCli({"fcf", lower, upper, "--Te", "24000", "--T", "2000", "--fwhm", "50",
                                           "--spectrum", "emission", "--shape", "lorentzian", "--format", "json"});
    ASSERT_EQ(run.code, 0) << run.err;
    const nlohmann::json j = nlohmann::json::parse(run.out);

    // Each option repeats one of the command line above, such as 24000 for --Te and 50 for --fwhm;
    // a change to one side only makes the tables differ.
    FranckCondonOptions o;
    o.Te = 24000;
    o.temperature = 2000;
    o.fwhm = 50;
    o.spectrum = SpectrumKind::Emission;
    o.shape = LineShape::Lorentzian;
    const FranckCondon fc = std::get<FranckCondon>(franckCondon(solved(kLower), solved(kUpper), o));

    // Compares one JSON array of rows with an engine table, cell by cell, v' outside and v''
    // inside. A failed ASSERT leaves only this lambda, so the remaining tables are still checked,
    // and the trace names the table at fault.
    const auto sameTable = [&](const char* key, const BandTable& t) {
        SCOPED_TRACE(key);
        // at() throws when the key is missing; the operator[] used below on a const object
        // requires the key to exist.
        ASSERT_EQ(j.at(key).size(), static_cast<std::size_t>(t.rows));
        for (int vu = 0; vu < t.rows; ++vu) {
            ASSERT_EQ(j[key][vu].size(), static_cast<std::size_t>(t.cols));
            for (int vl = 0; vl < t.cols; ++vl) {
                const nlohmann::json& cell = j[key][vu][vl];
                // JSON has no NaN, so such a cell must be null. It needs its own branch because
                // NaN compares unequal even to itself.
                if (std::isnan(t(vu, vl)))
                    EXPECT_TRUE(cell.is_null()) << vu << "," << vl;
                else
                    EXPECT_EQ(cell.get<double>(), t(vu, vl)) << vu << "," << vl;
            }
        }
    };
    sameTable("fcf", fc.fcf);
    sameTable("overlap", fc.overlap);
    sameTable("r_centroid", fc.rCentroid);
    sameTable("wavenumber", fc.wavenumber);
    sameTable("einstein_A", fc.einsteinA);
    EXPECT_EQ(j["lifetime"].get<std::vector<double>>(), fc.lifetime);
    EXPECT_EQ(j["spectrum"]["wavenumber"].get<std::vector<double>>(), fc.spectrum.wavenumber);
    EXPECT_EQ(j["spectrum"]["intensity"].get<std::vector<double>>(), fc.spectrum.intensity);
    EXPECT_EQ(j["lower"]["points"], 80);
    EXPECT_EQ(j["settings"]["spectrum"], "emission");
    EXPECT_EQ(j["units"]["stick_intensity"], "s-1 per molecule");
    // The bound levels only, with a note of the others, and the profile's area check.
    ASSERT_GT(fc.unboundLeftOutUpper, 0);
    EXPECT_EQ(j["unbound_left_out"]["lower"], fc.unboundLeftOutLower);
    EXPECT_EQ(j["unbound_left_out"]["upper"], fc.unboundLeftOutUpper);
    // The note goes to the error stream, which leaves standard output as pure JSON. A search
    // instead of an equality lets other notes stand beside it.
    EXPECT_NE(run.err.find("quorin-cli: Left out as not bound on this grid: " + std::to_string(fc.unboundLeftOutLower) +
                           " lower and " + std::to_string(fc.unboundLeftOutUpper) +
                           " upper levels; --levels all uses them.\n"),
              std::string::npos)
        << run.err;
    // Compared exactly, so the command has to form the ratio the same way round, profile area over
    // stick sum.
    EXPECT_EQ(j["area_check"]["ratio"].get<double>(), fc.spectrumArea / fc.stickSum);
}

TEST_F(FcfCli, LevelsFromTheOptionOrEachProblemFile)
{
    // A problem file's "levels" chooses for its own state; --levels for both.
    const std::filesystem::path all = m_dir / "upper_all.json";
    // The copy differs from the fixture's upper file in the "levels" key alone.
    nlohmann::json text = nlohmann::json::parse(std::ifstream(upper));
    text["levels"] = "all";
    std::ofstream(all) << text.dump();
    // The first case sets all for the upper state only, which gives 80 rows but just the bound
    // columns. In the last, --levels 5 overrides the file's "all" and gives 5 by 5.
    const struct {
        std::vector<std::string> args;
        // A cols of 0 stands for the number of bound lower levels, which is known only after
        // solving.
        std::size_t rows, cols;
    } cases[] = {
        {{"fcf", lower, all.string(), "--format", "json"}, 80, 0},
        {{"fcf", lower, upper, "--levels", "all", "--format", "json"}, 80, 80},
        {{"fcf", lower, all.string(), "--levels", "5", "--format", "json"}, 5, 5},
    };
    const int boundLower = solved(kLower).boundCount();
    for (const auto& c : cases) {
        const test::CliRun run = runQuorinCli(c.args);
        ASSERT_EQ(run.code, 0) << run.err;
        const nlohmann::json j = nlohmann::json::parse(run.out);
        EXPECT_EQ(j["fcf"].size(), c.rows);
        EXPECT_EQ(j["fcf"][0].size(), c.cols ? c.cols : static_cast<std::size_t>(boundLower));
        // This counts levels dropped for being unbound, not those cut by a number: with --levels 5
        // the other 75 upper levels are unused and the count is still 0.
        EXPECT_EQ(j["unbound_left_out"]["upper"], 0);
    }
}

TEST_F(FcfCli, CsvHasOneLinePerBandAndTheTableItsBlocks)
{
    const test::CliRun csv = runQuorinCli({"fcf", lower, upper, "--vmax-lower", "2", "--vmax-upper", "3", "--format", "csv"});
    ASSERT_EQ(csv.code, 0) << csv.err;
    // Both limits are inclusive: v' = 0 to 3 gives 4 and v'' = 0 to 2 gives 3, so 12 bands and the
    // header make 13 lines.
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 1 + 4 * 3);
    EXPECT_TRUE(csv.out.starts_with("v_upper,v_lower,wavenumber_cm-1,")) << csv.out;

    const test::CliRun table = runQuorinCli({"fcf", lower, upper, "--vmax-lower", "2", "--vmax-upper", "3"});
    ASSERT_EQ(table.code, 0) << table.err;
    EXPECT_NE(table.out.find("Franck-Condon factors |<v'|v''>|^2 (rows v', columns v'')"), std::string::npos);
    EXPECT_NE(table.out.find("Radiative lifetimes of the upper levels"), std::string::npos);
}

TEST_F(FcfCli, TransitionDipoleFromAFileOrCoefficients)
{
    // mu = 1 + 0.5 (x - 1) as two points: the spline through two points is that line.
    const std::filesystem::path mu = m_dir / "mu.txt";
    // The line gives 1 + 0.5 (0.5 - 1) = 0.75 and 1 + 0.5 (3 - 1) = 2. The two points enclose the
    // grid's 0.7 to 2.4, so the spline is not used outside its data. The heading line must be
    // skipped by the reader.
    std::ofstream(mu) << "R/angstrom  mu/debye\n0.5 0.75\n3.0 2.0\n";
    const test::CliRun byFile = runQuorinCli({"fcf", lower, upper, "--tdm", mu.string(), "--format", "json"});
    const test::CliRun byPolynomial = runQuorinCli({"fcf", lower, upper, "--tdm", "1,0.5", "--tdm-x0", "1", "--format", "json"});
    ASSERT_EQ(byFile.code, 0) << byFile.err;
    ASSERT_EQ(byPolynomial.code, 0) << byPolynomial.err;
    const auto a = nlohmann::json::parse(byFile.out)["transition_moment"];
    const auto b = nlohmann::json::parse(byPolynomial.out)["transition_moment"];
    // A spline and a polynomial round differently, hence a tolerance here where the JSON test asks
    // for equality.
    for (std::size_t vu = 0; vu < a.size(); ++vu)
        for (std::size_t vl = 0; vl < a[vu].size(); ++vl)
            EXPECT_NEAR(a[vu][vl].get<double>(), b[vu][vl].get<double>(), 1e-12);
}

TEST_F(FcfCli, RefusalsAreOneSentence)
{
    // Each of these two files changes one value of the fixture's upper file, 60 points or mass
    // 1.5, so that value alone causes the refusal.
    const std::string fewer = write("fewer.json", kUpper, 60, 0.979593);
    const std::string heavier = write("heavier.json", kUpper, 80, 1.5);
    // Limits are tried just past their edge where there is one: 80 levels are numbered 0 to 79, so
    // --vmax-lower 80 is the first value refused. 1e400 does not fit a double, while 1e308 does
    // and is refused by the limit on the width.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"fcf", lower, fewer},
         "The two curves must be solved on the same grid: the lower state has 80 points, the upper state 60."},
        {{"fcf", lower, heavier},
         "The two curves must have the same mass: 0.979593 amu for the lower state, 1.5 amu for the upper state."},
        {{"fcf", lower, upper, "--levels", "all", "--vmax-lower", "80"},
         "The highest lower level must be from v'' = 0 to 79 (the lower state has 80 levels), not 80."},
        {{"fcf", lower, upper, "--levels", "some"}, "--levels: 'some' must be bound, all or a whole number of 1 or more"},
        {{"fcf", lower, upper, "--tdm", "1e400"}, "--tdm: '1e400' is beyond the range of numbers (about 1.8e308 at most)"},
        {{"fcf", lower, upper, "--fwhm", "1e308"}, "The line width (FWHM) must be at most 100000 cm-1, not 1e+308."},
        {{"fcf", lower, upper, "--vmax-upper", "-1"}, "--vmax-upper: '-1' must be a whole number of 0 or more"},
        {{"fcf", lower, upper, "--spectrum", "absorb"},
         "--spectrum: unknown value 'absorb'; did you mean 'absorption'? (absorption or emission)"},
        {{"fcf", lower, upper, "--fwhm", "-2"},
         "The line width (FWHM) must be a number of cm-1, 0 or above, not -2."},
        {{"fcf", lower, upper, "--tdm", "1,x"},
         "--tdm: 'x' in '1,x' is not a number; give mu as a number, polynomial coefficients c0,c1,... or a file of "
         "columns x, mu"},
        {{"fcf", lower}, "UPPER.json is required"},
    };
    for (const auto& c : cases) {
        const test::CliRun run = runQuorinCli(c.args);
        EXPECT_EQ(run.code, cli::kExitBadInput) << c.message;
        // The whole error text is compared, so a second message or a missing line end fails too.
        EXPECT_EQ(run.err, "quorin-cli: " + c.message + "\n");
        EXPECT_TRUE(run.out.empty());
    }
}

} // namespace
} // namespace quorin
