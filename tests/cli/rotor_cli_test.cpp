// quorin-cli rotor on a real scan: the json keys and what they hold, the csv of the thermo
// table, the Arkane block, and the refusals with their exit status.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/cli_run.h"
#include "cli/exit_codes.h"

namespace quorin {
namespace {

using test::runQuorinCli;

// Runs the rotor command on Gaussian scan outputs from the test data and checks each output
// format. The propane scan, whose symmetry number is the same by both routes, serves for the json,
// the Arkane block and most refusals; the H2O2 scan is there for its warnings. Exit codes come
// from the program's own constants, and the output is parsed or searched as text.
const std::string kPropane = std::string(QUORIN_TEST_DATA) + "/scans/gaussian/qforce_propane_g16.out";
const std::string kH2O2 = std::string(QUORIN_TEST_DATA) + "/scans/gaussian/arc_H2O2_g03.out";

TEST(RotorCli, JsonHoldsTheScanTheRotorAndItsThermo)
{
    // The range includes both ends: 200, 400, 600, 800 and 1000 K, which gives the five thermo
    // rows checked below.
    const test::CliRun r = runQuorinCli({"rotor", kPropane, "--format", "json", "--T-range", "200:1000:200"});
    ASSERT_EQ(r.code, cli::kExitOk) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["dihedral"], nlohmann::json::array({3, 1, 2, 6}));
    // The sizes are asserted first because entry 18 is read next. Its expected energy is
    // 0.004788507 hartree, about 1051 cm-1.
    ASSERT_EQ(j["angles_deg"].size(), 36u);
    ASSERT_EQ(j["energies_cm-1"].size(), 36u);
    // The highest point, 0 degrees (SOURCES.md): -118.961123380 against -118.965911887 hartree.
    EXPECT_NEAR(j["energies_cm-1"][18].get<double>(), (118.965911887 - 118.961123380) * 219474.63, 1e-6);
    EXPECT_EQ(j["inertia_method"], "I(2,3)");
    // The general inertia key repeats the value of the chosen method, I(2,3) when no option is
    // given.
    EXPECT_EQ(j["inertia_amu_A2"], j["inertia_I23_amu_A2"]);
    EXPECT_EQ(j["symmetry"], 3);
    EXPECT_EQ(j["symmetry_from_scan"], 3);
    EXPECT_EQ(j["symmetry_from_geometry"], 3);
    for (const char* key : {"kind", "coefficients", "rms_cm-1", "max_residual_cm-1"})
        EXPECT_TRUE(j["fit"].contains(key)) << key;
    // In line with the highest scan point at about 1051 cm-1.
    EXPECT_GT(j["barrier_cm-1"].get<double>(), 1000);
    EXPECT_FALSE(j["levels"].empty());
    ASSERT_EQ(j["thermo"].size(), 5u);
    for (const char* key : {"T_K", "Q", "S", "Cp", "H_minus_H0", "ho_Q", "fr_Q", "fr_S"})
        EXPECT_TRUE(j["thermo"][0].contains(key)) << key;
    // A hindered methyl lies between its harmonic and free-rotor limits at high T.
    const auto& hot = j["thermo"][4];
    // Row 4 is 1000 K. The bound leaves one unit of slack above the free-rotor entropy.
    EXPECT_LT(hot["S"].get<double>(), hot["fr_S"].get<double>() + 1);
    EXPECT_TRUE(j["warnings"].is_array());

    const test::CliRun i21 = runQuorinCli({"rotor", kPropane, "--format", "json", "--inertia", "21"});
    ASSERT_EQ(i21.code, cli::kExitOk) << i21.err;
    const nlohmann::json k = nlohmann::json::parse(i21.out);
    EXPECT_EQ(k["inertia_method"], "I(2,1)");
    // With --inertia 21 the same key must follow the other method, so a reader of the json need
    // not know which was chosen.
    EXPECT_EQ(k["inertia_amu_A2"], k["inertia_I21_amu_A2"]);
}

TEST(RotorCli, CsvArkaneAndWarnings)
{
    const test::CliRun csv = runQuorinCli({"rotor", kH2O2, "--format", "csv"});
    ASSERT_EQ(csv.code, cli::kExitOk) << csv.err;
    // Only the header row is compared: scripts depend on the column names and their order.
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')),
              "T_K,Q,S,Cp,H_minus_H0,minus_G_minus_H0_over_T,last_in_sum,ho_Q,ho_S,ho_Cp,ho_H_minus_H0,fr_Q,fr_S,fr_Cp,fr_H_minus_H0");
    // The closing point repeats the first and the two gauche minima are mirror images: both said.
    EXPECT_NE(csv.err.find("quorin-cli: warning: point 37 (line 9424) repeats point 1"), std::string::npos) << csv.err;
    // Standard error carries the warnings while the exit status stays ok, so the csv can still be
    // piped on.
    EXPECT_NE(csv.err.find("the symmetry numbers disagree"), std::string::npos) << csv.err;

    const test::CliRun arkane = runQuorinCli({"rotor", kPropane, "--format", "arkane", "--symmetry", "3"});
    ASSERT_EQ(arkane.code, cli::kExitOk) << arkane.err;
    EXPECT_NE(arkane.out.find("HinderedRotor(inertia=("), std::string::npos);
    // Only the fixed text around the numbers is searched for; the computed inertia and
    // coefficients are left out.
    EXPECT_NE(arkane.out.find("'amu*angstrom^2'), symmetry=3, fourier=([["), std::string::npos);
}

TEST(RotorCli, Refusals)
{
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The dihedral 3-1-2-6 turns about the bond 1-2, so a top of "1,2" contains both pivots and is
    // refused. The last case gives no option at all: its file alone is at fault, with 3 angles
    // where 5 are needed.
    const Case cases[] = {
        {{"rotor", kPropane, "--format", "xml"}, "quorin-cli: --format: unknown format 'xml' (table, csv, json or arkane)\n"},
        {{"rotor", kPropane, "--inertia", "22"}, "quorin-cli: --inertia: unknown value '22' (23 for I(2,3), 21 for I(2,1))\n"},
        {{"rotor", kPropane, "--pivots", "1"}, "quorin-cli: --pivots: '1' must be two different atoms I,J (the rotating bond)\n"},
        {{"rotor", kPropane, "--top", "1,2"}, "quorin-cli: --top must hold exactly one of the pivots 1-2\n"},
        {{"rotor", kPropane, "--pivots", "1,9"},
         "quorin-cli: " + kPropane + ": no dihedral about the bond 1-9 (the two atoms must be bonded, each to another atom too)\n"},
        {{"rotor", std::string(QUORIN_TEST_DATA) + "/scans/broken/arc_TS_errored_g09.out"},
         "quorin-cli: " + std::string(QUORIN_TEST_DATA) +
             "/scans/broken/arc_TS_errored_g09.out: 3 different angles: too few for a periodic fit (at least 5)\n"},
    };
    for (const Case& c : cases) {
        // The last argument is the bad value or file in each case, which makes it a good label.
        SCOPED_TRACE(c.args.back());
        const test::CliRun r = runQuorinCli(c.args);
        EXPECT_EQ(r.code, cli::kExitBadInput);
        // A scan may bring warnings of its own, so they are removed before the error is compared
        // in full.
        EXPECT_EQ(test::withoutWarnings(r.err), c.err);
        EXPECT_TRUE(r.out.empty());
    }
}

} // namespace
} // namespace quorin
