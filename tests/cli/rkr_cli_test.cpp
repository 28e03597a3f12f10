// quorin-cli rkr: the point list it writes is one the program reads, its turning points lie at
// Te + G(v), and constants that give no curve are one sentence with exit 2.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/cli_run.h"

namespace quorin {
namespace {

using test::runQuorinCli;

// Gives spectroscopic constants to the rkr command and checks the curve it returns against the
// formula for G(v). One test feeds the printed point list back into solve, another checks the json
// turning points one by one, and the last covers constants without a dissociation limit. writeFile
// supplies the input files, with a prefix because the system's temporary directory is shared.
std::string writeFile(const std::string& name, const std::string& text)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / ("quorin_rkr_" + name);
    std::ofstream(path) << text;
    return path.string();
}

// dG/dv reaches 0 near v + 1/2 = 2989 / (2 * 52.05) = 28.7, so vmax = 10 stays well below the
// limit.
constexpr const char* kHcl = R"({"mass": 0.979593, "Te": 100, "vmax": 10,
    "terms": {"we": 2989.0, "wexe": 52.05, "Be": 10.59, "alphae": 0.307}})";

TEST(RkrCli, PointListIsReadBackBySolve)
{
    const std::string constants = writeFile("hcl.json", kHcl);
    const auto rkr = runQuorinCli({"rkr", constants});
    ASSERT_EQ(rkr.code, 0) << rkr.err;
    std::istringstream in(rkr.out);
    int count = 0;
    in >> count;
    // The first getline returns the empty rest of the count's line, which is why empty lines are
    // not counted.
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        lines += line.empty() ? 0 : 1;
    EXPECT_EQ(lines, count);
    // The comparison goes to standard error, so standard output remains a plain point file.
    EXPECT_NE(rkr.err.find("levels of the curve (600 grid points) against the constants:"), std::string::npos) << rkr.err;

    const std::string points = writeFile("hcl.txt", rkr.out);
    const auto solved = runQuorinCli({"solve", "--points-file", points, "--points", "300", "--mass", "0.979593",
                                      "--levels", "3", "--format", "json"});
    ASSERT_EQ(solved.code, 0) << solved.err;
    const auto j = nlohmann::json::parse(solved.out);
    // Te cancels in the difference; the expected value is 2884.9.
    const double spacing = j["levels"][1]["energy"].get<double>() - j["levels"][0]["energy"].get<double>();
    EXPECT_NEAR(spacing, 2989.0 - 2 * 52.05, 0.5); // G(1) - G(0) = we - 2 wexe
}

TEST(RkrCli, JsonTurningPointsLieAtTheLevels)
{
    const std::string constants = writeFile("hcl_json.json", kHcl);
    const auto rkr = runQuorinCli({"rkr", constants, "--format", "json", "--no-check", "--steps", "10"});
    ASSERT_EQ(rkr.code, 0) << rkr.err;
    const auto j = nlohmann::json::parse(rkr.out);
    ASSERT_EQ(j["turning_points"].size(), 11u);
    for (const auto& t : j["turning_points"]) {
        const double u = t["v"].get<double>() + 0.5;
        // For v = 0, u is 0.5 and the energy 100 + 1494.5 - 13.0125 = 1581.4875.
        EXPECT_NEAR(t["energy"].get<double>(), 100 + 2989.0 * u - 52.05 * u * u, 1e-9);
        EXPECT_LE(t["inner"].get<double>(), j["re"].get<double>());
        EXPECT_GE(t["outer"].get<double>(), j["re"].get<double>());
    }
    EXPECT_TRUE(j["check"].is_null());
}

TEST(RkrCli, ConstantsWithoutACurveAreRefused)
{
    // Without wexe, dG/dv stays at 2000 for every v.
    const std::string harmonic = writeFile("harmonic.json", R"({"mass": 1, "terms": {"we": 2000, "Be": 5}})");
    const auto r = runQuorinCli({"rkr", harmonic});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quorin-cli: " + harmonic +
                         ": the constants give no dissociation limit (dG/dv never reaches 0): give \"vmax\", the "
                         "highest v they hold for\n");
    // The same constants work once vmax is given, so the missing limit alone caused the refusal.
    EXPECT_EQ(runQuorinCli({"rkr", harmonic, "--vmax", "3", "--no-check"}).code, 0);
}

} // namespace
} // namespace quorin
