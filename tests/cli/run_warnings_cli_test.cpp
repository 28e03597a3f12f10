// What quorin-cli says about a run's own problem without --check: warnings on standard error
// with exit 0, the cosine series on one period when no range is given, no exact levels for a
// rotating molecule, and the zero of the levels and the harmonic reference in csv and json.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/cli_run.h"
#include "text/json_writer.h"

namespace quorin {
namespace {

using test::runQuorinCli;

// A Morse curve tabulated from 0.8 to 2.78 A (100 points, HCl-like constants).
std::string morseList()
{
    const std::string path = (std::filesystem::path(::testing::TempDir()) / "morse_0.8_2.78.txt").string();
    std::ofstream out(path);
    // The list format begins with the number of points, which must match the loop below.
    out << 100 << "\n";
    for (int i = 0; i < 100; ++i) {
        // The last x is 0.8 + 0.02 * 99 = 2.78, the upper end the extrapolation warning names.
        const double x = 0.8 + 0.02 * i;
        const double y = 1 - std::exp(-1.8677 * (x - 1.2746));
        // Round-trip text makes the file hold the same doubles as computed here.
        out << roundTripText(x) << " " << roundTripText(37244 * y * y) << "\n";
    }
    // The stream closes as the function returns, so the file is complete before the caller starts
    // a run.
    return path;
}

// Joins argument lists so that each case can be written as a command plus shared options. The left
// side must be a real vector, because a braced list cannot be an operand; that is why the cases
// spell out the type. It is taken by value, so the shared constants are never changed.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<std::string> kMorse{"--source", "morse", "--param", "Re=1.2746", "--param", "beta=1.8677",
                                      "--param", "De=37244", "--xmin", "0.8", "--xmax", "3.0", "--points", "200",
                                      "--mass", "0.979593"};
// Leaves out --xmin and --xmax on purpose: choosing one period is what the run has to do. The
// count of 60 is the N used for onePeriod below, so change the two together.
const std::vector<std::string> kRotor{"--source", "cos", "--param", "V3=1000", "--points", "60", "--mass", "3.2"};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(CliRunWarnings, EachFrontEndCaseSaysWhatItShould)
{
    const std::string list = morseList();
    const std::string emptyProblem = (std::filesystem::path(::testing::TempDir()) / "empty_problem.json").string();
    // The scan command wants a problem file; an empty object adds nothing, so the options alone
    // define the problem.
    std::ofstream(emptyProblem) << "{}";
    // The data cover 0.8 to 2.78, so this range goes 0.8 - 0.5 = 0.3 below and 4 - 2.78 = 1.22
    // above.
    const std::vector<std::string> beyondData{"--points-file", list, "--xmin", "0.5", "--xmax", "4", "--points", "200",
                                              "--mass", "0.979593"};
    // The two escaped bytes are the UTF-8 form of the angstrom sign. A hex escape takes in any hex
    // digit that follows it, so the character after it has to be something else, here a space or a
    // bracket.
    const std::string extrapolated = "quorin-cli: warning: The grid runs 0.3 \xC3\x85 below and 1.22 \xC3\x85 above the "
                                     "tabulated points (0.8 to 2.78 \xC3\x85): V there is extrapolated by the spline.\n";
    // The rotor's period, 2 pi (N-1)/N with the ten-digit pi of grids up to 710 points.
    const std::string onePeriod = roundTripText(59 * (2 * 3.141592654) / 60);

    // The warning has three states: a text to look for, an empty string for a run that must not
    // warn, and no value where the case does not care.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::optional<std::string> warning;          ///< what standard error holds ("" no warning; nothing: not asked)
        std::function<void(const std::string&)> out; ///< what the output must show
    };
    const std::vector<Case> cases{
        {"the extrapolated point list warns in solve", std::vector<std::string>{"solve"} + beyondData, extrapolated,
         [](const std::string&) {}},
        {"and in fit", std::vector<std::string>{"fit"} + beyondData, extrapolated, [](const std::string&) {}},
        {"and in a thermo table", std::vector<std::string>{"thermo", "--T-range", "100:300:100"} + beyondData,
         extrapolated, [](const std::string&) {}},
        {"and in a scan, led by its combination",
         std::vector<std::string>{"scan", emptyProblem, "--vary", "mass=0.979593,1"} + beyondData,
         "quorin-cli: warning: --vary mass=1: The grid runs 0.3", [](const std::string&) {}},
        {"a rotor without a range is the one-period run, with no warning",
         std::vector<std::string>{"solve", "--format", "csv"} + kRotor, "",
         [&](const std::string& out) {
             // Runs the command again with the range written out. Equal output shows that the
             // default is this very range, 0 to about 6.178465553, and not merely one close to it.
             const test::CliRun explicitRange = runQuorinCli(std::vector<std::string>{"solve", "--format", "csv"} + kRotor +
                                                             std::vector<std::string>{"--xmin", "0", "--xmax", onePeriod});
             EXPECT_EQ(out, explicitRange.out);
         }},
        {"a rotor on 0 to 2 pi names the xmax of one period",
         std::vector<std::string>{"solve"} + kRotor + std::vector<std::string>{"--xmax", "6.283185307"},
         "not a whole number of periods 2 pi: xmax = 6.17846555", [](const std::string&) {}},
        {"--J 10 --check has no exact column: empty in the table",
         std::vector<std::string>{"solve", "--J", "10", "--check", "--levels", "3"} + kMorse, std::nullopt,
         [](const std::string& out) {
             // The table starts after the first blank line. Row 0 holds the headings and rows 1 to
             // 3 the three levels asked for.
             const auto cells = test::tableCells(out.substr(out.find("\n\n") + 2));
             // Pins the heading first, since empty cells in some other column would prove nothing.
             ASSERT_EQ(cells.at(0).at(6), "exact E(v) (cm-1)");
             for (std::size_t v = 1; v <= 3; ++v) {
                 EXPECT_EQ(cells.at(v).at(6), "");
                 EXPECT_EQ(cells.at(v).at(7), "");
             }
             EXPECT_TRUE(has(out, "There is no closed form with J above 0: the exact column is empty."));
         }},
        {"null in json, and a range clipped above x = 0 says so",
         std::vector<std::string>{"solve", "--J", "1", "--check", "--levels", "2", "--format", "json", "--source",
                                  "morse", "--param", "Re=1.2746", "--param", "beta=1.8677", "--param", "De=37244",
                                  "--xmin", "0.5", "--xmax", "3.0", "--points", "200", "--mass", "0.979593"},
         std::nullopt, [](const std::string& out) {
             const auto doc = nlohmann::json::parse(out);
             // A missing exact value must be null: a 0 would read as an energy or as a perfect
             // match.
             EXPECT_TRUE(doc["check"]["levels"][0]["exact"].is_null());
             EXPECT_TRUE(doc["check"]["levels"][0]["error"].is_null());
             EXPECT_EQ(doc["check"]["wide_range_clipped"], true);
         }},
        {"vmin after the csv rows is json's vmin", std::vector<std::string>{"solve", "--format", "csv"} + kMorse,
         std::nullopt,
         [&](const std::string& out) {
             // A second run in json supplies the reference, so the test needs no fixed number and
             // checks that both formats print the same double.
             const auto json = nlohmann::json::parse(
                 runQuorinCli(std::vector<std::string>{"solve", "--format", "json"} + kMorse).out);
             EXPECT_TRUE(has(out, "\n# vmin_cm-1 = " + roundTripText(json["vmin"].get<double>()) + " ("));
         }},
        // Morse: w = beta sqrt(2 De / mu) / (2 pi c) = beta / (0.1217788 sqrt(mu / De)).
        {"ho_frequency in the thermo table's json", std::vector<std::string>{"thermo", "--T-range", "100:300:100",
                                                                            "--format", "json"} + kMorse,
         std::nullopt, [](const std::string& out) {
             // With these constants sqrt(mu / De) is about 0.0051286, which gives about 2990.5
             // cm-1. That also fits the "2990." searched for in the csv case.
             const double expected = 1.8677 / (0.1217788 * std::sqrt(0.979593 / 37244));
             EXPECT_NEAR(nlohmann::json::parse(out)["ho_frequency"].get<double>(), expected, 0.05);
         }},
        {"and after its csv rows", std::vector<std::string>{"thermo", "--T-range", "100:300:100", "--format", "csv"} +
                                       kMorse,
         std::nullopt, [](const std::string& out) { EXPECT_TRUE(has(out, "\n# ho_frequency = 2990.")) << out; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::CliRun run = runQuorinCli(c.args);
        // A warning must not change the exit status, so each case has to end with 0.
        ASSERT_EQ(run.code, 0) << run.err;
        if (c.warning && c.warning->empty()) {
            // Removing warnings must leave the text as it was; other messages on standard error
            // are allowed.
            EXPECT_EQ(test::withoutWarnings(run.err), run.err) << "no warning expected";
        } else if (c.warning) {
            EXPECT_TRUE(has(run.err, *c.warning)) << run.err;
        }
        // Whatever the case expects, no warning may remain once the recognised ones are removed,
        // so one printed in a different form is caught here.
        EXPECT_EQ(test::withoutWarnings(run.err).find("warning"), std::string::npos);
        // Comes last, when the run is known to have succeeded. An assertion that fails inside the
        // function leaves only that function, and the loop goes on to the next case.
        c.out(run.out);
    }
}

} // namespace
} // namespace quorin
