// solve --check: the verdicts and the re-solves in csv and json, the sentence on standard
// error, and the unbound levels of H2 on a range whose end lies below them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_run.h"

namespace quorin::test {
namespace {

TEST(CliCheck, JsonCarriesTheCheckAndStderrTheSentence)
{
    const CliRun r = runQuorinCli({"solve", "--source", "morse", "--param", "Re=0.7414", "--param", "beta=1.9426",
                                   "--param", "De=38297", "--mass", "0.50391", "--xmin", "0.3", "--xmax", "3.0",
                                   "--points", "150", "--check", "--format", "json"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("lie above the potential at the right end of the grid (3 \u00C5)"), std::string::npos) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    const auto& check = j.at("check");
    EXPECT_EQ(check.at("tolerance").get<double>(), 0.05);
    const auto& levels = check.at("levels");
    ASSERT_EQ(levels.size(), 50u);
    EXPECT_EQ(levels[0].at("status"), "converged");
    EXPECT_NEAR(levels[0].at("exact").get<double>(), 2167.2, 0.1);
    EXPECT_EQ(levels[49].at("status"), "unbound");
    EXPECT_TRUE(levels[49].at("exact").is_null()); // above the Morse formula's last bound level
    for (const auto& l : levels)
        EXPECT_NEAR(l.at("dE_grid").get<double>(), l.at("E_2N").get<double>() - j.at("levels")[l.at("v").get<int>()].at("energy").get<double>(), 1e-9);
}

TEST(CliCheck, CsvColumnsAndNoWiderRangeForPointLists)
{
    const CliRun r = runQuorinCli({"solve", "--source", "points", "--points-file", "-", "--points", "20", "--check",
                                   "--format", "csv"},
                                  "5\n0.8 20000\n1.0 2000\n1.2 0\n1.4 2000\n1.6 20000\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string header = r.out.substr(0, r.out.find('\n'));
    EXPECT_EQ(header, "v,E_cm-1,E_minus_E0_cm-1,spacing_cm-1,x_mean_A,x_rms_A,status,E_2N,dE_grid,E_wide,dE_range,exact,"
                      "error");
    const std::string row0 = r.out.substr(header.size() + 1, r.out.find('\n', header.size() + 1) - header.size() - 1);
    // No wider range and no exact value for a point list: their cells are empty.
    EXPECT_NE(row0.find(",,,,"), std::string::npos) << row0;
}

} // namespace
} // namespace quorin::test
