// --solver and --levels on the command line and "solver" in a problem file: which solver
// runs, what the output says of it, how many levels it lists, and the memory refusal.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/cli_run.h"

namespace quorin {
namespace {

using test::runQuorinCli;

nlohmann::json solveJson(std::vector<std::string> args)
{
    args.insert(args.begin(), "solve");
    args.insert(args.end(), {"--format", "json"});
    const test::CliRun run = runQuorinCli(args);
    EXPECT_EQ(run.code, 0) << run.err;
    return run.code == 0 ? nlohmann::json::parse(run.out) : nlohmann::json();
}

TEST(CliSolver, ChoiceAndLevelsListed)
{
    // The default Morse curve over 0.5 .. 4 A: 22 levels below V at 4 A.
    const std::vector<std::string> morse{"--xmin", "0.5", "--xmax", "4"};
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = morse;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* solver;
        std::size_t levels;
    } cases[] = {
        {"710 points: the window's third", with({"--points", "710"}), "dense", 236},
        {"712 points: the bound levels", with({"--points", "712"}), "iterative", 22},
        {"712 points, all", with({"--points", "712", "--levels", "all"}), "dense", 712},
        {"712 points, 5 levels", with({"--points", "712", "--levels", "5"}), "iterative", 5},
        {"712 points, dense asked", with({"--points", "712", "--solver", "dense"}), "dense", 22},
        {"710 points, bound", with({"--points", "710", "--levels", "bound"}), "dense", 22},
        {"100 points, iterative asked", with({"--points", "100", "--solver", "iterative"}), "iterative", 33},
        {"the flag of old scripts changes nothing", with({"--points", "712", "--allow-large-grid"}), "iterative", 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const nlohmann::json j = solveJson(c.args);
        EXPECT_EQ(j["solver"], c.solver);
        EXPECT_EQ(j["levels"].size(), c.levels);
    }

    // The iterative levels are the dense ones on the same grid, to far below the digits shown.
    const nlohmann::json dense = solveJson(with({"--points", "800", "--solver", "dense"}));
    const nlohmann::json iterative = solveJson(with({"--points", "800", "--vectors"}));
    ASSERT_EQ(iterative["levels"].size(), dense["levels"].size());
    for (std::size_t v = 0; v < dense["levels"].size(); ++v)
        EXPECT_NEAR(iterative["levels"][v]["energy"].get<double>(), dense["levels"][v]["energy"].get<double>(), 1e-8);
    EXPECT_EQ(iterative["vectors"].size(), 22u);

    // csv says it in a comment after the rows.
    const test::CliRun csv = runQuorinCli({"solve", "--points", "712", "--xmax", "4", "--format", "csv"});
    EXPECT_EQ(csv.code, 0) << csv.err;
    EXPECT_TRUE(csv.out.ends_with("\n# solver = iterative\n")) << csv.out;
}

TEST(CliSolver, ProblemFileChoosesTheSolver)
{
    const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / "solver-problem.json";
    std::ofstream(path) << R"({"xmin": 0.5, "xmax": 4, "points": 100, "solver": "iterative"})";
    const test::CliRun run = runQuorinCli({"solve", path.string(), "--format", "json"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(nlohmann::json::parse(run.out)["solver"], "iterative");
    // The option overrides the file.
    const test::CliRun dense = runQuorinCli({"solve", path.string(), "--solver", "dense", "--format", "json"});
    ASSERT_EQ(dense.code, 0) << dense.err;
    EXPECT_EQ(nlohmann::json::parse(dense.out)["solver"], "dense");

    std::ofstream(path) << R"({"solver": "lanczos"})";
    const test::CliRun bad = runQuorinCli({"solve", path.string()});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("unknown solver \"lanczos\""), std::string::npos) << bad.err;
}

// A Lennard-Jones wall reaching 4e24 cm-1 at 0.05 A: the default solver gives the converged
// levels (from 0.1 A, stable from 800 to 4,000 points: -85.70, -61.95, -42.89 cm-1); the dense
// one cannot hold the wall's range and names it with the xmin that would do.
TEST(CliSolver, SteepWallLevelsOrTheWallNamed)
{
    const std::vector<std::string> lj = {"solve", "--source", "formula", "--expr", "4*eps*((s/x)^12-(s/x)^6)",
                                         "--param", "eps=99.5", "--param", "s=3.4", "--xmin", "0.05", "--xmax", "12",
                                         "--points", "800", "--mass", "19.98"};
    std::vector<std::string> args = lj;
    args.insert(args.end(), {"--format", "json"});
    const test::CliRun run = runQuorinCli(args);
    ASSERT_EQ(run.code, 0) << run.err;
    const nlohmann::json out = nlohmann::json::parse(run.out);
    const double expected[] = {-85.70, -61.95, -42.89};
    for (int v = 0; v < 3; ++v)
        EXPECT_NEAR(out["levels"][v]["energy"].get<double>(), expected[v], 0.006) << "v = " << v;

    args = lj;
    args.insert(args.end(), {"--solver", "dense"});
    const test::CliRun dense = runQuorinCli(args);
    EXPECT_EQ(dense.code, 3);
    EXPECT_TRUE(dense.err.starts_with("quorin-cli: --xmin (0.05) and --xmax (12): V reaches 3.89036e+24 cm-1 at x = "
                                      "0.05 A, beyond what this grid resolves"))
        << dense.err;
    EXPECT_NE(dense.err.find(": start the grid at xmin = "), std::string::npos) << dense.err;
}

TEST(CliSolver, RefusalsNameTheValue)
{
    const struct {
        std::vector<std::string> args;
        int code;
        std::string start; // the start of the one line on standard error
    } cases[] = {
        {{"solve", "--solver", "dens"}, 2, "quorin-cli: --solver: unknown solver 'dens'; did you mean 'dense'? (auto, dense or iterative)\n"},
        {{"solve", "--levels", "some"}, 2, "quorin-cli: --levels: 'some' must be a whole number of 1 or more, all or bound\n"},
        // 2,000,000 points of dense matrix and transformations: 48 TB, refused before anything is computed.
        {{"solve", "--points", "2000000", "--solver", "dense"}, 3,
         "quorin-cli: --points (2e+06): the dense solver needs 48000.7 GB for 2000000 points (the N x N matrix and "
         "its transformations, about 12 N^2 bytes) and "},
    };
    for (const auto& c : cases) {
        const test::CliRun run = runQuorinCli(c.args);
        EXPECT_EQ(run.code, c.code);
        EXPECT_TRUE(run.err.starts_with(c.start)) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

} // namespace
} // namespace quorin
