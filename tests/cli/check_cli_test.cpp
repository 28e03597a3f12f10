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
    // The summary is the check's verdicts, not the run's hint from before it.
    EXPECT_NE(r.err.find("Level check: levels v = 0 to 5 are converged;"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("only the level check can tell"), std::string::npos) << r.err;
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
                      "error,E_interp,dE_interp");
    const std::string row0 = r.out.substr(header.size() + 1, r.out.find('\n', header.size() + 1) - header.size() - 1);
    // No wider range and no exact value for a point list: their cells are empty.
    EXPECT_NE(row0.find(",,,,"), std::string::npos) << row0;
}

// The Morse/long-range Ar2 curve of examples/formulas.md: its wider range would reach x <= 0,
// where (re/x)^6 overflows; the check stops the range before that and gives every level a
// verdict, and the summary on standard error says what the json says.
TEST(CliCheck, LongRangeFormulaIsCheckedAndTheSummaryIsTheVerdicts)
{
    const CliRun r = runQuorinCli(
        {"solve", "--source", "formula", "--expr",
         "De*(1 - (re/x)^6*exp(-(((x^6-re^6)/(x^6+re^6))*log(2*De*re^6/C6) + (1-(x^6-re^6)/(x^6+re^6))*b0)*(x^6-re^6)/"
         "(x^6+re^6)))^2",
         "--param", "De=99.55", "--param", "re=3.757", "--param", "C6=309886", "--param", "b0=0.096", "--xmin", "2.9",
         "--xmax", "14", "--points", "400", "--mass", "Ar-40,Ar-40", "--levels", "10", "--check", "--format", "json"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    const auto& levels = j.at("check").at("levels");
    ASSERT_EQ(levels.size(), 10u);
    for (int v = 0; v < 10; ++v)
        EXPECT_EQ(levels[v].at("status"), v < 8 ? "converged" : "unbound") << v;
    EXPECT_EQ(j.at("check").at("wide_range_stops").at("low"), "far-above-levels");
    EXPECT_NE(r.err.find("Level check: levels v = 0 to 7 are converged; v = 8 to 9 are not bound on this grid.\n"),
              std::string::npos)
        << r.err;
}

// A torsion typed as a formula with --period: one period from 0, no wider range, no level
// unbound; and the options that belong to other sources are refused by name.
TEST(CliCheck, PeriodicFormulaAndItsRefusals)
{
    const CliRun r = runQuorinCli({"solve", "--source", "formula", "--expr", "V3/2*(1-cos(3*x))", "--param", "V3=373.554",
                                   "--period", "6.283185307179586", "--points", "120", "--mass", "0.609749", "--levels",
                                   "12", "--check", "--format", "json"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j.at("problem").at("xmin").get<double>(), 0.0);
    EXPECT_NEAR(j.at("problem").at("xmax").get<double>(), 6.283185307179586 * 119 / 120, 1e-12);
    for (const auto& l : j.at("check").at("levels")) {
        EXPECT_EQ(l.at("status"), "converged");
        EXPECT_TRUE(l.at("E_wide").is_null());
    }
    EXPECT_NE(r.err.find("Level check: levels v = 0 to 11 are converged."), std::string::npos) << r.err;

    struct Refusal {
        std::vector<std::string> args;
        const char* message;
    };
    const Refusal refusals[] = {
        {{"--source", "morse", "--period", "6.28"}, "--period: a period is for the formula source, not morse"},
        {{"--source", "formula", "--expr", "cos(x)", "--period", "-1"}, "--period: '-1' must be the period of x in radians"},
        {{"--source", "morse", "--interpolation", "rational"}, "--interpolation: an interpolation is for the points source"},
    };
    for (const Refusal& f : refusals) {
        std::vector<std::string> args{"solve"};
        args.insert(args.end(), f.args.begin(), f.args.end());
        const CliRun bad = runQuorinCli(args);
        EXPECT_EQ(bad.code, 2) << bad.err;
        EXPECT_NE(bad.err.find(f.message), std::string::npos) << bad.err;
    }
}

} // namespace
} // namespace quorin::test
