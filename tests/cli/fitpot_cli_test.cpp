// quorin-cli fitpot: the example lines give back the Morse curve they came from, the JSON holds
// the named keys, and a refused datum or parameter is one sentence with exit 2.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "cli/cli_run.h"

namespace quorin {
namespace {

using test::runQuorinCli;

// Runs the fitpot command on the example problem and line list of the source tree and reads the
// fitted parameters and their uncertainties from its JSON. Fitted values are judged against the
// uncertainties the fit itself reports, since lines of finite precision do not give a curve back
// exactly. Refusals are compared as whole texts. The build must define QUORIN_SOURCE_DIR, and the
// example files are part of the expected results.
const std::string kExamples = std::string(QUORIN_SOURCE_DIR) + "/examples/";

TEST(FitpotCli, ExampleLinesGiveBackTheirCurve)
{
    const auto r = runQuorinCli({"fitpot", kExamples + "hcl_fitpot_start.json", kExamples + "hcl_lines.txt",
                                 "--free", "Re,beta,De", "--format", "json", "-j", "1"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    // The lines were made from Re 1.2746, beta 1.8677, De 42357 (examples/hcl_lines.txt).
    const std::pair<const char*, double> truth[] = {{"Re", 1.2746}, {"beta", 1.8677}, {"De", 42357}};
    for (const auto& [name, value] : truth) {
        SCOPED_TRACE(name);
        const double fitted = j["parameters"][name]["value"].get<double>();
        const double sigma = j["parameters"][name]["uncertainty"].get<double>();
        // The margin is the fit's own: a value may miss the true one by up to three of its
        // uncertainties.
        EXPECT_LT(std::abs(fitted - value), 3 * sigma);
    }
    // The names must come in the order given to --free, as they label the rows and columns of the
    // 3 by 3 matrix.
    EXPECT_EQ(j["correlation"]["parameters"], (nlohmann::json{"Re", "beta", "De"}));
    EXPECT_EQ(j["correlation"]["matrix"].size(), 3u);
    // In a fit weighted by the uncertainties, a value near 1 means residuals about as large as
    // those uncertainties; 0.5 to 1.5 passes.
    EXPECT_NEAR(j["standard_error"].get<double>(), 1, 0.5);
    // The 46 residuals and the first one's line number 4 follow from the contents of
    // hcl_lines.txt, so an edit to that file can change both.
    EXPECT_EQ(j["residuals"].size(), 46u);
    EXPECT_EQ(j["residuals"][0]["line"], 4);
    // The problem in the output carries the fitted De, the same number as in the parameter list,
    // not the starting value.
    EXPECT_EQ(j["problem"]["params"]["De"], j["parameters"]["De"]["value"]);
}

// The extended Morse form started from the problem's Morse curve: with b1 = b2 = 0 it is that
// curve, and the fit finds the Morse values again with b1 near 0.
TEST(FitpotCli, ExtendedMorseFromTheProblemsCurve)
{
    const auto r = runQuorinCli({"fitpot", kExamples + "hcl_fitpot_start.json", kExamples + "hcl_lines.txt", "--model",
                                 "emo", "--free", "De,re,b0,b1", "--format", "json", "-j", "1"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["problem"]["source"], "formula");
    // The extended form spells this parameter re, while the Morse problem has Re; names are
    // case-sensitive.
    EXPECT_LT(std::abs(j["parameters"]["re"]["value"].get<double>() - 1.2746),
              3 * j["parameters"]["re"]["uncertainty"].get<double>());
    EXPECT_LT(std::abs(j["parameters"]["b1"]["value"].get<double>()), 3 * j["parameters"]["b1"]["uncertainty"].get<double>());
    // b2 is not in the --free list, so it is held fixed and has no uncertainty.
    EXPECT_TRUE(j["parameters"]["b2"]["uncertainty"].is_null());
}

TEST(FitpotCli, RoundedParametersStayWithinTheirUncertainty)
{
    // Without --free the fit must still vary Re, beta and De, since an uncertainty is read for
    // each of them below.
    const std::vector<std::string> args = {"fitpot", kExamples + "hcl_fitpot_start.json", kExamples + "hcl_lines.txt",
                                           "--format", "json", "-j", "1"};
    std::vector<std::string> rounding = args;
    rounding.push_back("--round");
    const auto plain = runQuorinCli(args), rounded = runQuorinCli(rounding);
    ASSERT_EQ(plain.code, 0) << plain.err;
    ASSERT_EQ(rounded.code, 0) << rounded.err;
    const auto a = nlohmann::json::parse(plain.out), b = nlohmann::json::parse(rounded.out);
    for (const char* name : {"Re", "beta", "De"}) {
        SCOPED_TRACE(name);
        // Rounding may move a value by less than one uncertainty, taken from the run without
        // --round.
        EXPECT_LT(std::abs(a["parameters"][name]["value"].get<double>() - b["parameters"][name]["value"].get<double>()),
                  a["parameters"][name]["uncertainty"].get<double>());
        EXPECT_EQ(a["parameters"][name]["uncertainty"], b["parameters"][name]["uncertainty"]);
    }
    // Shows that --round did something; without this check an option with no effect would pass the
    // others.
    EXPECT_NE(a["parameters"]["De"]["value"], b["parameters"]["De"]["value"]);
    // The rounded set must still describe the lines: its standard error may differ by 2% of the
    // plain one.
    EXPECT_NEAR(b["standard_error"].get<double>(), a["standard_error"].get<double>(),
                0.02 * a["standard_error"].get<double>());
}

TEST(FitpotCli, RefusalsAreOneSentence)
{
    const std::filesystem::path bad = std::filesystem::temp_directory_path() / "quorin_fitpot_bad.txt";
    std::ofstream(bad) << "0 0 1500 0.1\n1 0 4500\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The first case is refused for its letter case, re against the Morse curve's Re. In the
    // third, beta belongs to the Morse curve but not to the names the emo model takes.
    const Case cases[] = {
        {{"fitpot", kExamples + "hcl_fitpot_start.json", kExamples + "hcl_lines.txt", "--free", "re"},
         "quorin-cli: free parameter 're' is not a parameter of the potential\n"},
        {{"fitpot", kExamples + "hcl_fitpot_start.json", kExamples + "hcl_lines.txt", "--model", "lj"},
         "quorin-cli: --model: unknown model 'lj' (emo or mlr)\n"},
        {{"fitpot", kExamples + "hcl_fitpot_start.json", kExamples + "hcl_lines.txt", "--model", "emo", "--param",
          "beta=2"},
         "quorin-cli: --param beta=2: give NAME=VALUE with NAME one of De re b0 b1 b2\n"},
        {{"fitpot", kExamples + "hcl_fitpot_start.json", bad.string()},
         "quorin-cli: " + bad.string() + ": line 2: 3 columns; a level takes 4 (v J E uncertainty), a line 6 (v' J' "
         "v'' J'' wavenumber uncertainty)\n"},
    };
    for (const Case& k : cases) {
        const auto r = runQuorinCli(k.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, k.err);
    }
}

} // namespace
} // namespace quorin
