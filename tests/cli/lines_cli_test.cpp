// quorin-cli levels and lines: the files read back by a small reader give the engine's numbers
// to the digits written, Q of the .pf is the sum over the .states file, and refusals are one
// sentence with exit 2.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/cli_run.h"
#include "engine/line_list.h"
#include "engine/rovib_levels.h"

namespace quorin {
namespace {

using test::runQuorinCli;

// Runs the levels and lines commands on one HCl-like Morse problem and compares their output with
// rovibLevels() and lineList() called directly. This function is the in-memory twin of the problem
// file the fixture writes, so mass, curve and grid must be changed in both. The exomol test reads
// the files back with words() and also checks them against each other; the other tests cover the
// CSV rows, the JSON levels and refusals.
Problem hcl()
{
    Problem p;
    p.mass = 0.979593;
    p.potential = Morse{1.2746, 1.8677, 42357};
    p.grid = {0.8, 3.0, 128};
    return p;
}

// Gives each test a folder named after it, holding the problem file; output files written there
// are removed with it.
class LinesCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() /
                ("quorin_lines_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(m_dir);
        problem = (m_dir / "hcl.json").string();
        // Same values as hcl(). The temporary stream closes the file at the end of the statement,
        // before a command opens it.
        std::ofstream(problem) << nlohmann::json{{"source", "morse"},
                                                 {"params", {{"Re", 1.2746}, {"beta", 1.8677}, {"De", 42357}}},
                                                 {"xmin", 0.8},
                                                 {"xmax", 3.0},
                                                 {"points", 128},
                                                 {"mass", 0.979593}}
                                      .dump();
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path m_dir;
    std::string problem;
};

// Splits each line at white space, so the padding of fixed-width columns does not matter. A file
// that cannot be opened gives no rows, which the callers' size checks then catch.
std::vector<std::vector<std::string>> words(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::vector<std::string> row;
        for (std::string w; s >> w;)
            row.push_back(w);
        rows.push_back(row);
    }
    return rows;
}

TEST_F(LinesCli, ExomolFilesReadBackWithTheEnginesNumbers)
{
    // A prefix, not a file name: the command adds .states, .trans, .pf and .def.json to it.
    const std::string prefix = (m_dir / "HCl").string();
    const auto run = runQuorinCli({"lines", problem, "--J-max", "8", "--v-max", "2", "--dipole", "1.1,0.9",
                                   "--dipole-x0", "1.2746", "--spin-weights", "8,8", "--T", "296", "--format",
                                   "exomol", "-o", prefix, "--pf-range", "100,300,100"});
    ASSERT_EQ(run.code, 0) << run.err;

    const RovibLevels levels = std::get<RovibLevels>(rovibLevels(hcl(), 8, 2));
    // Repeats the dipole and the spin weights of the command line; the strengths and weights in
    // the files depend on both.
    LineListOptions o;
    o.dipole.function = DipolePolynomial{{1.1, 0.9}, 1.2746};
    o.lowerWeights = {8, 8};
    const LineList list = std::get<LineList>(lineList(levels, nullptr, o));

    const auto states = words(prefix + ".states");
    ASSERT_EQ(states.size(), list.levels.size());
    for (std::size_t k = 0; k < states.size(); ++k) {
        const LineLevel& l = list.levels[k];
        // States are numbered from 1 in the file and from 0 in the list. The .trans file refers to
        // them by these numbers, hence the + 1 there as well.
        EXPECT_EQ(std::stoi(states[k][0]), static_cast<int>(k) + 1);
        // Half a unit of the sixth decimal, the most that rounding to six decimals can change.
        EXPECT_NEAR(std::stod(states[k][1]), l.energy, 5e-7);
        // Spin weight times 2J + 1, for example 8 * 3 = 24 at J = 1.
        EXPECT_EQ(std::stod(states[k][2]), 8 * (2 * l.J + 1));
        EXPECT_EQ(std::stoi(states[k][3]), l.J);
        EXPECT_EQ(states[k][4], "lower");
        EXPECT_EQ(std::stoi(states[k][5]), l.v);
    }
    const auto trans = words(prefix + ".trans");
    ASSERT_EQ(trans.size(), list.lines.size());
    for (std::size_t k = 0; k < trans.size(); ++k) {
        const Line& l = list.lines[k];
        EXPECT_EQ(std::stoi(trans[k][0]), l.upper + 1);
        EXPECT_EQ(std::stoi(trans[k][1]), l.lower + 1);
        // A relative test, because A can differ by orders of magnitude from line to line.
        EXPECT_NEAR(std::stod(trans[k][2]) / l.A, 1, 5e-5);
        EXPECT_NEAR(std::stod(trans[k][3]), l.wavenumber, 5e-7);
        // The wavenumber is the difference of the two states' energies as written.
        const double eu = std::stod(states[static_cast<std::size_t>(l.upper)][1]);
        const double el = std::stod(states[static_cast<std::size_t>(l.lower)][1]);
        // Three rounded numbers meet here, each off by at most 5e-7, together 1.5e-6; 2e-6 leaves
        // a little room.
        EXPECT_NEAR(std::stod(trans[k][3]), eu - el, 2e-6);
    }
    // Q(T) of the .pf against the sum over the .states file, c2 = h c / k.
    const double c2 = 6.626176e-34 * 299792458.0 * 100 / 1.380662e-23;
    const auto pf = words(prefix + ".pf");
    // 100,300,100 is first, last and step with the last included: 100, 200 and 300 K.
    ASSERT_EQ(pf.size(), 3u);
    for (const auto& row : pf) {
        const double T = std::stod(row[0]);
        // Column 2 already holds the spin weight, so this sum includes the factor 8 and the .pf
        // file must too.
        double Q = 0;
        for (const auto& s : states)
            Q += std::stod(s[2]) * std::exp(-c2 * std::stod(s[1]) / T);
        EXPECT_NEAR(std::stod(row[1]) / Q, 1, 1e-6) << T;
    }
    const nlohmann::json def = nlohmann::json::parse(std::ifstream(prefix + ".def.json"));
    EXPECT_EQ(def["dataset"]["states"]["number_of_states"], list.levels.size());
    EXPECT_EQ(def["dataset"]["transitions"]["number_of_transitions"], list.lines.size());
}

TEST_F(LinesCli, CsvColumnsAndBranches)
{
    const auto run = runQuorinCli({"lines", problem, "--J-max", "4", "--v-max", "1", "--dipole", "0,1",
                                   "--dipole-x0", "1.2746", "--format", "csv"});
    ASSERT_EQ(run.code, 0) << run.err;
    std::istringstream in(run.out);
    std::string line;
    // Skips the comment lines and stops with the header still in line, which is why the body is
    // empty.
    while (std::getline(in, line) && line.starts_with("#")) {
    }
    EXPECT_EQ(line, "wavenumber,S,A,E'',g',g'',v',J',v'',J'',branch");
    int rows = 0;
    // Rows must come in ascending wavenumber; equal neighbours are allowed.
    double previous = 0;
    while (std::getline(in, line)) {
        std::vector<std::string> c;
        std::istringstream s(line);
        for (std::string cell; std::getline(s, cell, ',');)
            c.push_back(cell);
        ASSERT_EQ(c.size(), 11u) << line;
        const double nu = std::stod(c[0]);
        EXPECT_GE(nu, previous);
        previous = nu;
        const int Ju = std::stoi(c[7]), Jl = std::stoi(c[9]);
        // J' = J'' + 1 is R, so 3 from 2 is R and 1 from 2 is P. The next check rules out other
        // changes of J, which this line alone would take for P.
        EXPECT_EQ(c[10], Ju == Jl + 1 ? "R" : "P");
        EXPECT_EQ(std::abs(Ju - Jl), 1);
        // No --spin-weights were given, so the weight is the bare 2J' + 1.
        EXPECT_EQ(std::stod(c[4]), 2 * Ju + 1);
        ++rows;
    }
    // Without this, output with a header and no lines would pass.
    EXPECT_GT(rows, 0);
}

TEST_F(LinesCli, LevelsJsonHoldsTheEnginesDoubles)
{
    const auto run = runQuorinCli({"levels", problem, "--J-max", "5", "--v-max", "3", "--format", "json"});
    ASSERT_EQ(run.code, 0) << run.err;
    const nlohmann::json j = nlohmann::json::parse(run.out);
    const RovibLevels levels = std::get<RovibLevels>(rovibLevels(hcl(), 5, 3));
    ASSERT_EQ(j["E"].size(), 6u);
    // The JSON is indexed by J first and then v, while energy() takes v first. J runs from 0 to 5,
    // hence 6 rows. The result is dereferenced, so each of these levels must exist.
    for (int J = 0; J <= 5; ++J)
        for (int v = 0; v <= 3; ++v)
            EXPECT_EQ(j["E"][J][v].get<double>(), *levels.energy(v, J));
    EXPECT_EQ(j["B_v"].size(), 4u);
}

TEST_F(LinesCli, RefusalsAreOneSentence)
{
    // Only the form of the refusal is checked here, not its wording. Each case needs at least four
    // arguments, since args[3], the value of --J-max, labels a failure.
    const std::vector<std::vector<std::string>> cases = {
        {"lines", problem, "--J-max", "3", "--format", "exomol"},
        {"lines", problem, "--J-max", "3", "--homonuclear", "1.3,g+"},
        {"lines", problem, "--J-max", "-1"},
        {"lines", problem, "--J-max", "3", "--T", "0"},
        {"lines", problem, "--J-max", "3", "--format", "hitran"},
        {"lines", problem, "--J-max", "3", "--profile", "voigt", "-o", (m_dir / "x").string()},
        {"levels", problem, "--J-max", "3.5"},
    };
    for (const auto& args : cases) {
        const auto run = runQuorinCli(args);
        EXPECT_EQ(run.code, 2) << args[3];
        EXPECT_TRUE(run.err.starts_with("quorin-cli: ")) << run.err;
        // Exactly one line end, so the refusal is a single line with no second message after it.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

} // namespace
} // namespace quorin
