// quorin-cli for a diatomic molecule: the mass as two isotopes, a rotating molecule (--J) and
// the rotational constants (--rotational), against the engine's own results.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/aligned_table.h"
#include "cli/cli_run.h"
#include "engine/isotopes.h"
#include "engine/rotation.h"
#include "text/diatomic_text.h"
#include "text/json_writer.h"
#include "text/problem_file.h"

namespace quorin {
namespace {

using test::runQuorinCli;

// Puts the text in gtest's temporary directory and returns the full path as a string, ready to be
// used as a command-line argument. A second call with the same name replaces the earlier file, so
// each test input needs its own name.
std::string writeFile(const std::string& name, const std::string& text)
{
    const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the path reaches a CLI run. Binary mode keeps the bytes exactly as given.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

// H-35Cl as a Morse oscillator on a grid that holds its lowest levels.
const std::vector<std::string> kHcl{"solve", "--param", "Re=1.2746", "--param", "beta=1.8677", "--param", "De=42357",
                                    "--xmin", "0.8", "--xmax", "3.0", "--points", "60"};

// Takes the base arguments by value, so the shared kHcl stays unchanged between runs. The
// additions go at the end, which keeps the "solve" command first.
std::vector<std::string> with(std::vector<std::string> args, std::initializer_list<std::string> more)
{
    args.insert(args.end(), more);
    return args;
}

// The engine-side twin of kHcl: the same Re, beta and De, and the same grid from 0.8 to 3.0 with
// 60 points. The tests compare energies with exact equality, so a change to one must be made to
// the other.
Problem hclProblem(double mass, int J)
{
    Problem p;
    p.potential = Morse{1.2746, 1.8677, 42357};
    p.grid = {0.8, 3.0, 60};
    p.mass = mass;
    p.J = J;
    return p;
}

// Two isotopes, on the command line or in a problem file, give the run of their reduced mass
// as a number, to the byte; misspelt ones are refused naming the nearest valid names.
TEST(CliDiatomic, MassFromIsotopes)
{
    const double mu = reducedMass(lookupIsotope("D").isotope->mass, lookupIsotope("Cl-37").isotope->mass);
    // The reference run for the two below. roundTripText writes mu so that it reads back as the
    // same double; a shortened number could shift the energies and break the byte comparison.
    const test::CliRun number = runQuorinCli(with(kHcl, {"--mass", roundTripText(mu), "--format", "json"}));
    ASSERT_EQ(number.code, 0) << number.err;
    const test::CliRun atoms = runQuorinCli(with(kHcl, {"--mass", "D,Cl-37", "--format", "json"}));
    EXPECT_EQ(atoms.code, 0) << atoms.err;
    EXPECT_EQ(atoms.out, number.out);
    // The space after the comma is deliberate: the command line above has none, and both spellings
    // must give the same output. kHcl sets no mass, so here it comes from the file alone.
    const std::string file = writeFile("dcl.json", R"({"mass": "D, Cl-37"})");
    const test::CliRun fromFile = runQuorinCli(with(kHcl, {file, "--format", "json"}));
    EXPECT_EQ(fromFile.code, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out, number.out);

    // Each row is a whole command line and a part of its error text. Only a part is matched
    // because file errors carry the temporary directory's path and some lists of nearest names are
    // cut short here. The problem files are written while this array is initialised, before the
    // loop runs.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } refused[] = {
        {{"solve", "--mass", "H-1,Cl-34"},
         "--mass 'H-1,Cl-34': Cl has no isotope \"Cl-34\" in the table (nearest: Cl-35, Cl-36, Cl-37)"},
        {{"solve", "--mass", "Hx-1,Cl"}, "--mass 'Hx-1,Cl': unknown element \"Hx\" in \"Hx-1\" (nearest: H-1, "},
        {{"solve", "--mass", "Cl-35"},
         "--mass 'Cl-35': a reduced mass needs two atoms: write them with a comma between, such as Cl-35,Cl-35, or "
         "give the mass in amu"},
        {{"solve", writeFile("bad-atom.json", R"({"mass": "H-1,Q-1"})")},
         "bad-atom.json: \"mass\" \"H-1,Q-1\": unknown element \"Q\" in \"Q-1\" (nearest: "},
        {{"solve", writeFile("string-mass.json", R"({"mass": "1.5"})")},
         "string-mass.json: \"mass\" \"1.5\": as a string it names two atoms, such as \"H-1,Cl-35\"; write a number "
         "without quotes"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.error);
        const test::CliRun r = runQuorinCli(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// --J solves the rotating molecule (the engine's levels with J, to the bit); --rotational adds
// the engine's B_v, D_v and fit; both are refused where x is no distance above 0.
TEST(CliDiatomic, RotatingMoleculeAndRotationalConstants)
{
    const double mu = reducedMass(lookupIsotope("H-1").isotope->mass, lookupIsotope("Cl-35").isotope->mass);
    SolveOutcome rotating = solve(hclProblem(mu, 10));
    // std::get throws on the wrong alternative, so the outcome is checked before the levels are
    // read from it.
    ASSERT_TRUE(std::holds_alternative<Result>(rotating));
    const test::CliRun j10 = runQuorinCli(with(kHcl, {"--mass", "H-1,Cl-35", "--J", "10", "--format", "json"}));
    ASSERT_EQ(j10.code, 0) << j10.err;
    // auto copies the element, so it outlives the temporary parsed document.
    const auto levels = nlohmann::json::parse(j10.out)["levels"];
    // Must stop the test on failure: indexing a const json array past its end is undefined
    // behaviour.
    ASSERT_EQ(levels.size(), 20u);
    for (std::size_t v = 0; v < 20; ++v)
        EXPECT_EQ(levels[v]["energy"].get<double>(), std::get<Result>(rotating).levels()[v]);

    // J is 0 because the --rotational runs below pass no --J. This one result also serves the
    // chosen-range fit further down.
    SolveOutcome still = solve(hclProblem(mu, 0));
    // The 20 matches the number of levels the CLI lists for kHcl, so both sides work from the same
    // set of levels.
    const auto expected = std::get<RotationalConstants>(rotationalConstants(std::get<Result>(still), 20));
    const test::CliRun json = runQuorinCli(with(kHcl, {"--mass", "H-1,Cl-35", "--rotational", "--format", "json"}));
    ASSERT_EQ(json.code, 0) << json.err;
    const auto j = nlohmann::json::parse(json.out);
    for (std::size_t v = 0; v < 20; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(j["levels"][v]["B_v"].get<double>(), expected.levels[v].B);
        EXPECT_EQ(j["levels"][v]["B_v_MHz"].get<double>(), expected.levels[v].BMHz);
        EXPECT_EQ(j["levels"][v]["D_v"].get<double>(), *expected.levels[v].D);
    }
    // The fit is optional and is dereferenced from here on, so its absence has to end the test.
    ASSERT_TRUE(expected.fit);
    EXPECT_EQ(j["rotational_fit"]["Be"].get<double>(), expected.fit->Be);
    EXPECT_EQ(j["rotational_fit"]["alpha_e"].get<double>(), expected.fit->alphaE);
    EXPECT_EQ(j["rotational_fit"]["levels"].get<int>(), expected.fit->levels);

    EXPECT_EQ(j["rotational_fit"]["v_first"].get<int>(), 0);
    EXPECT_EQ(j["rotational_fit"]["v_last"].get<int>(), expected.fit->range.last);
    EXPECT_EQ(j["rotational_fit"]["range"].get<std::string>(), "default");

    // CSV: the level columns and then B_v, B_v_MHz, D_v; the fit as comment lines after the rows.
    const test::CliRun csv = runQuorinCli(with(kHcl, {"--mass", "H-1,Cl-35", "--rotational", "--format", "csv"}));
    ASSERT_EQ(csv.code, 0) << csv.err;
    // The comment lines come after the rows, so the first two lines read are the header and the
    // row of v = 0.
    std::istringstream in(csv.out);
    std::string header, first;
    std::getline(in, header);
    std::getline(in, first);
    EXPECT_EQ(header, "v,E_cm-1,E_minus_E0_cm-1,spacing_cm-1,x_mean_A,x_rms_A,B_v,B_v_MHz,D_v");
    // The leading comma ties the match to the start of a column, and the joined text requires the
    // three values to be adjacent and in header order.
    EXPECT_NE(first.find("," + roundTripText(expected.levels[0].B) + "," + roundTripText(expected.levels[0].BMHz) +
                         "," + roundTripText(*expected.levels[0].D)),
              std::string::npos);
    // The newlines at both ends make these whole, consecutive lines; without the last one, a
    // longer number with the same leading digits would also match.
    EXPECT_NE(csv.out.find("\n# Be_cm-1 = " + roundTripText(expected.fit->Be) + "\n# alpha_e_cm-1 = " +
                           roundTripText(expected.fit->alphaE) + "\n"),
              std::string::npos);
    EXPECT_EQ(csv.out.find("\n\n"), std::string::npos);
    // --rotational-fit: the engine's fit over the chosen range.
    const auto chosen = std::get<RotationalConstants>(rotationalConstants(std::get<Result>(still), 20, LevelRange{1, 5}));
    // 1:5 corresponds to LevelRange{1, 5} above. It leaves out v = 0, where the default range
    // begins.
    const test::CliRun fitted =
        runQuorinCli(with(kHcl, {"--mass", "H-1,Cl-35", "--rotational", "--rotational-fit", "1:5", "--format", "json"}));
    ASSERT_EQ(fitted.code, 0) << fitted.err;
    const auto f = nlohmann::json::parse(fitted.out)["rotational_fit"];
    EXPECT_EQ(f["Be"].get<double>(), chosen.fit->Be);
    EXPECT_EQ(f["range"].get<std::string>(), "chosen");
    // The table: the window's texts of the rotational constants.
    const test::CliRun table = runQuorinCli(with(kHcl, {"--mass", "H-1,Cl-35", "--rotational"}));
    ASSERT_EQ(table.code, 0) << table.err;
    // The table shows formatted numbers, so the expected cell is built with the same text
    // functions rather than with roundTripText.
    EXPECT_NE(table.out.find(cli::tableNumber(rotationRowTexts(expected)[0].D)), std::string::npos);
    EXPECT_NE(table.out.find(rotationFitTexts(expected).basis), std::string::npos);

    // These rows hold the complete message. They include the boundaries: x = 0 is already refused
    // for a rotating molecule, 3:3 fails because FROM must be strictly below TO, and 0:6 fails
    // because this run lists only v = 0 to 5.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } refused[] = {
        {{"solve", "--J", "1.5"}, "--J: '1.5' must be a whole number from 0 to 1000000"},
        {{"solve", "--J", "-1"}, "--J: '-1' must be a whole number from 0 to 1000000"},
        {{"solve", "--J", "10", "--xmin", "0"},
         "--xmin (0) and the default xmax (1.8): a rotating molecule (--J 10) needs the whole grid at x above 0 (A)"},
        {{"solve", "--J", "10", "--source", "cos"},
         "--J 10: a rotating molecule needs x to be an internuclear distance; the cosine series takes x as an angle"},
        {{"solve", "--rotational", "--source", "cos"}, "--rotational: " + rotationRefusalText(RotationRefusal::Angle)},
        {{"solve", "--rotational", "--xmin", "-0.5"},
         "--rotational: " + rotationRefusalText(RotationRefusal::NonPositiveX)},
        {{"solve", "--rotational-fit", "0:3"}, "--rotational-fit: chooses the levels of the --rotational fit; add --rotational"},
        {{"solve", "--rotational", "--rotational-fit", "3:3"},
         "--rotational-fit: '3:3' must be FROM:TO, two whole numbers v with FROM below TO (such as 0:5)"},
        {{"solve", "--rotational", "--rotational-fit", "0:6"},
         "--rotational-fit: v = 0 to 6 is not among the levels listed, v = 0 to 5 (--levels lists more)"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.error);
        const test::CliRun r = runQuorinCli(c.args);
        EXPECT_EQ(r.code, 2);
        // Compares all of stderr, so an extra warning or a second error line would fail too.
        EXPECT_EQ(r.err, "quorin-cli: " + c.error + "\n");
        EXPECT_EQ(r.out, "");
    }
}

} // namespace
} // namespace quorin
