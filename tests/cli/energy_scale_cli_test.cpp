// What the command line states about its numbers: the double well's shift in every format, the
// fit of the levels as computed, and csv files of one table each.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/cli_run.h"
#include "engine/solve.h"
#include "engine/units.h"
#include "text/json_writer.h"

namespace quorin {
namespace {

using test::runQuorinCli;

const std::vector<std::string> kWell{"--source", "double-well", "--param", "C2=5000", "--xmin", "-1.5",
                                     "--xmax",   "1.5",         "--points", "100",    "--mass", "1"};
const std::vector<std::string> kMorse{"--source", "morse", "--param", "Re=1.2746", "--param", "beta=1.8677",
                                      "--param",  "De=37244", "--xmin", "0.8", "--xmax", "3.0",
                                      "--points", "400",      "--mass", "0.979593"};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of a csv text that are not comments.
std::vector<std::string> rows(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.starts_with("#"))
            out.push_back(line);
    return out;
}

// json's "shift" and csv's comment line are the engine's Result::shift() to the bit: the double
// well's lowest grid value, 0 for every other source.
TEST(CliEnergyScale, ShiftInJsonAndCsv)
{
    Problem p;
    p.potential = DoubleWell{{5000, 0, 0, 0, 0, 0}};
    p.grid = {-1.5, 1.5, 100};
    p.mass = 1;
    const double shift = std::get<Result>(solve(p)).shift();
    ASSERT_GT(shift, 1.0);

    const test::CliRun json = runQuorinCli(std::vector<std::string>{"solve", "--format", "json"} + kWell);
    ASSERT_EQ(json.code, 0) << json.err;
    EXPECT_EQ(nlohmann::json::parse(json.out)["shift"].get<double>(), shift);
    const test::CliRun csv = runQuorinCli(std::vector<std::string>{"solve", "--format", "csv"} + kWell);
    ASSERT_EQ(csv.code, 0) << csv.err;
    EXPECT_NE(csv.out.find("\n# shift_cm-1 = " + roundTripText(shift) + " ("), std::string::npos) << csv.out;

    const test::CliRun morse = runQuorinCli({"solve", "--format", "json"});
    EXPECT_EQ(nlohmann::json::parse(morse.out)["shift"].get<double>(), 0.0);
}

// Exact Morse levels (this grid gives them to 5e-4 cm-1) give back we and wexe of the closed
// form to 1e-3 cm-1, and no y term, when the fit takes them as computed; as the window's table
// shows them (0.1 cm-1) they missed we by 0.03. Each diff is calc - the level beside it.
TEST(CliEnergyScale, FitTakesTheLevelsAsComputed)
{
    const double de = 37244 / kHartree, beta = 1.8677 * kBohr, mu = 0.979593 * kAmu;
    const double we = beta * std::sqrt(2 * de / mu) * kHartree;
    const double wexe = we * we / (4 * 37244);

    const test::CliRun run = runQuorinCli(std::vector<std::string>{"fit", "--format", "json"} + kMorse);
    ASSERT_EQ(run.code, 0) << run.err;
    const auto j = nlohmann::json::parse(run.out);
    EXPECT_NEAR(j["fit"]["omega"].get<double>(), we, 1e-3);
    EXPECT_NEAR(j["fit"]["omega_x"].get<double>(), wexe, 1e-3);
    EXPECT_NEAR(j["fit"]["omega_y"].get<double>(), 0, 1e-4);
    EXPECT_GE(j["fit"]["chi2"].get<double>(), 0);
    EXPECT_EQ(j["fit"]["levels_as"], "computed");
    ASSERT_EQ(j["levels"].size(), 8u);
    for (const auto& level : j["levels"])
        EXPECT_EQ(level["diff"].get<double>(), level["calc"].get<double>() - level["energy"].get<double>());

    const test::CliRun shown = runQuorinCli(std::vector<std::string>{"fit", "--as-shown", "--format", "json"} + kMorse);
    ASSERT_EQ(shown.code, 0) << shown.err;
    const auto s = nlohmann::json::parse(shown.out);
    EXPECT_EQ(s["fit"]["levels_as"], "shown");
    EXPECT_GT(std::fabs(s["fit"]["omega"].get<double>() - we), 0.01);
    for (const auto& level : s["levels"]) {
        const double e = level["energy"].get<double>();
        EXPECT_EQ(e, std::round(e * 10) / 10);
    }
}

// csv is one table per file: with --vectors the levels go to -o FILE.csv (their comment lines
// after them) and the eigenvectors to FILE.vectors.csv; on standard output csv with --vectors
// is refused, naming both ways out.
TEST(CliEnergyScale, CsvWithVectorsWritesATablePerFile)
{
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "quorin-csv-tables";
    std::filesystem::create_directories(dir);
    const std::string levels = (dir / "levels.csv").string();
    const test::CliRun run = runQuorinCli(
        {"solve", "--points", "40", "--levels", "4", "--format", "csv", "--vectors", "--rotational", "-o", levels});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string text = slurp(levels);
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
    const std::vector<std::string> levelRows = rows(text);
    ASSERT_EQ(levelRows.size(), 1u + 4u);
    EXPECT_TRUE(levelRows[0].starts_with("v,E_cm-1,"));

    const std::string vectors = slurp(dir / "levels.vectors.csv");
    const std::vector<std::string> vectorRows = rows(vectors);
    ASSERT_EQ(vectorRows.size(), 1u + 40u);
    EXPECT_EQ(vectorRows[0], "x_A,V_cm-1,psi_0,psi_1,psi_2,psi_3");
    EXPECT_NE(vectors.find("\n# normalisation: "), std::string::npos);

    const test::CliRun refused = runQuorinCli({"solve", "--format", "csv", "--vectors"});
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.err, "quorin-cli: --vectors: csv holds one table per file, and the eigenvectors are a second "
                           "table; give -o FILE.csv (they go to FILE.vectors.csv) or --format json\n");
    EXPECT_EQ(refused.out, "");
}

} // namespace
} // namespace quorin
