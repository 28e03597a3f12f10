// quorin-cli thermo over several temperatures: the same table as the window's Table, the row at
// one temperature equal to the single-temperature command to the last bit, and bad ranges one
// line each.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/aligned_table.h"
#include "cli/cli_run.h"
#include "engine/analysis_rules.h"
#include "engine/solve.h"
#include "engine/thermo_table.h"
#include "text/fields.h"
#include "text/thermo_table_text.h"

namespace quorin {
namespace {

using test::runQuorinCli;

// A threefold rotor, V3 = 1000 cm-1, I = 3.2 amu A^2, on 60 points over 0..2pi(59/60).
const std::vector<std::string> kRotor{"--source", "cos", "--param", "V1=0", "--param", "V2=0", "--param", "V3=1000",
                                      "--param", "V4=0", "--param", "V6=0", "--param", "V12=0", "--param", "V0=0",
                                      "--xmin", "0", "--xmax", "6.1784655520599", "--points", "60", "--mass", "3.2",
                                      "--sigma", "3", "--max-level", "12"};

// The rotor's options come first and the caller's last, so a test states only what it varies: the
// temperatures and the format.
test::CliRun thermo(std::vector<std::string> options)
{
    std::vector<std::string> args{"thermo"};
    args.insert(args.end(), kRotor.begin(), kRotor.end());
    args.insert(args.end(), options.begin(), options.end());
    return runQuorinCli(args);
}

// Splits at each comma and knows nothing of quotes, so it suits only output whose cells hold no
// comma. Row 0 is the heading, and an empty line gives a row without cells.
std::vector<std::vector<std::string>> csvCells(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, ',');)
            cells.push_back(cell);
        // getline yields no cell after a final comma: "a,b," would give two cells. The empty third
        // one is added here, so that a row's size counts its empty last column too.
        if (!line.empty() && line.back() == ',')
            cells.emplace_back();
        rows.push_back(cells);
    }
    return rows;
}

// The cells are compared as text, without a tolerance, so the table has to print the very digits
// of the single-temperature command.
TEST(CliThermoTable, RowAtOneTemperatureIsTheSingleTemperatureCommand)
{
    const test::CliRun single = thermo({"--T", "298.15", "--format", "csv"});
    ASSERT_EQ(single.code, 0) << single.err;
    // T_K,levels,sigma,Q,S,C,H,last_in_sum
    const std::vector<std::string> one = csvCells(single.out).at(1);

    // The range gives 298.15, 798.15 and 1298.15 K, with the wanted temperature first. The list
    // puts it second, which also checks that the rows keep the order given and are not sorted.
    for (const std::vector<std::string>& t : {std::vector<std::string>{"--T-range", "298.15:1298.15:500"},
                                              std::vector<std::string>{"--T", "500,298.15"}}) {
        SCOPED_TRACE(t[0] + " " + t[1]);
        const test::CliRun table = thermo({t[0], t[1], "--format", "csv"});
        ASSERT_EQ(table.code, 0) << table.err;
        const auto rows = csvCells(table.out);
        EXPECT_EQ(rows[0], thermoColumnNames(true));
        // Row 0 is the heading, so 298.15 K is row 1 for the range and row 2 for the list
        // "500,298.15".
        const auto& row = rows.at(t[0] == "--T" ? 2 : 1);
        ASSERT_EQ(row.size(), 15u);
        EXPECT_EQ(row[0], "298.15");
        // Table columns 1 to 4 and 6 pair with Q, S, C, H and last_in_sum, which are columns 3 to
        // 7 of the single command. Column 5 has no counterpart there and is left out.
        EXPECT_EQ((std::vector<std::string>{row[1], row[2], row[3], row[4], row[6]}),
                  (std::vector<std::string>{one[3], one[4], one[5], one[6], one[7]}));
    }

    // JSON: the same numbers under the same names.
    const test::CliRun json = thermo({"--T-range", "298.15:1298.15:500", "--format", "json"});
    ASSERT_EQ(json.code, 0) << json.err;
    const nlohmann::json doc = nlohmann::json::parse(json.out);
    ASSERT_EQ(doc["thermo"].size(), 3u);
    EXPECT_EQ(doc["thermo"][0]["T_K"].get<double>(), 298.15);
    // An exact match needs both the csv and the JSON text to parse back to the same double. The
    // csv column C is the JSON's Cp.
    EXPECT_EQ(doc["thermo"][0]["Q"].get<double>(), std::stod(one[3]));
    EXPECT_EQ(doc["thermo"][0]["Cp"].get<double>(), std::stod(one[5]));
    EXPECT_TRUE(doc["thermo"][2].contains("fr_H_minus_H0"));
    // The level count and sigma are given once for the whole document, and they are the 12 and 3
    // set in kRotor.
    EXPECT_EQ(doc["levels"].get<int>(), 12);
    EXPECT_EQ(doc["sigma"].get<int>(), 3);
}

// The text table holds the cells of the window's Table for the same problem and fields.
TEST(CliThermoTable, TableIsTheWindowsTable)
{
    // The window's start-up Morse problem, as the command line's defaults, and its Table
    // button with the default fields over 1000..5000 K: the rule both follow, then the table.
    const SolveOutcome solved = solve(problemFromFields(
        {"0.9", "1.8", "20", "1.00787", {"1.207", "2.3931", "51707", "", "", "", ""}}, Source::Morse, {}));
    ASSERT_TRUE(std::holds_alternative<Result>(solved));
    const Result& result = std::get<Result>(solved);
    const std::vector<double> temperatures{1000, 2000, 3000, 4000, 5000};
    // No level limit is passed, so the rule itself decides how many levels enter the sum; the 1 is
    // sigma.
    const auto request = thermoTableRequest(result, temperatures, std::nullopt, 1);
    ASSERT_TRUE(std::holds_alternative<ThermoSum>(request));
    const ThermoSum& sum = std::get<ThermoSum>(request);
    // Only the first sum.levels levels are summed, while thermoModels gets the whole list.
    const auto table = thermoTable(result.levels().first(static_cast<std::size_t>(sum.levels)),
                                   thermoModels(result.problem(), result.levels()), temperatures, sum.sigma);
    ASSERT_TRUE(std::holds_alternative<std::vector<ThermoRow>>(table));
    const std::vector<ThermoRow>* window = &std::get<std::vector<ThermoRow>>(table);

    // No problem is given, so the command line's defaults have to equal the fields typed in above.
    // A change to either side alone makes the tables differ.
    const test::CliRun run = runQuorinCli({"thermo", "--T-range", "1000:5000:1000"});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto cells = test::tableCells(run.out);
    // One heading row and five temperatures.
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells[0], thermoTableHeadings(false));
    for (std::size_t r = 0; r < window->size(); ++r) {
        std::vector<std::string> shown = cells[r + 1];
        // A star ends the last_in_sum cell exactly when that row's value is above kLastInSumFlag.
        // It is checked against the unrounded number, then removed so that the cell can be
        // compared as a plain number.
        const bool flagged = shown[6].back() == '*';
        EXPECT_EQ(flagged, (*window)[r].sum.last > kLastInSumFlag);
        if (flagged)
            shown[6].pop_back();
        std::vector<std::string> texts = thermoRowTexts((*window)[r], false);
        // The window's texts go through the same number formatting as the printed table before the
        // two are compared.
        for (std::string& t : texts)
            t = cli::tableNumber(t);
        EXPECT_EQ(shown, texts) << "row " << r;
    }

    const test::CliRun help = runQuorinCli({"help", "thermo"});
    for (const char* word : {"--T-range", "FROM:TO:STEP", "J/mol K", "kJ/mol", "298.15,500,1000"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

// Comparing the whole of standard error proves that there is one line and no more. The range
// 1:10001:1 would give 10001 rows, one above the limit. 1e-310 is above 0 and so passes the sign
// check, but is refused because a result is out of range. The empty item in "300,,500" is an error
// and is not skipped.
TEST(CliThermoTable, BadRangesAreOneLine)
{
    const struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--T-range", "1000:100:100"}, "--T-range: From (K) must not be above To (K)."},
        {{"--T-range", "0:100:10"}, "--T-range: From (K) must be a number above 0 K."},
        {{"--T-range", "100:1000:0"}, "--T-range: Step (K) must be a number above 0 K."},
        {{"--T-range", "1:10001:1"},
         "--T-range: Step (K) is too small for this range: the table would have more than 10000 rows."},
        {{"--T-range", "100:1000"}, "--T-range: '100:1000' must be FROM:TO:STEP, three numbers in K, such as 100:1000:100"},
        {{"--T-range", "a:b:c"}, "--T-range: 'a:b:c' must be FROM:TO:STEP, three numbers in K, such as 100:1000:100"},
        {{"--T-range", "1e-310:1e-310:1"},
         "--T-range: The functions cannot be evaluated at T = 1E-310 K (a result is out of range)."},
        {{"--T", "300,-1"}, "--T: -1: The temperature must be a number above 0 K."},
        {{"--T", "300,,500"}, "--T: '' is not a number (a list is 298.15,500,1000, in K)"},
        {{"--T-range", "100:200:50", "--T", "300"}, "--T-range and --T: give one of them"},
    };
    for (const Case& c : cases) {
        // Reads the first two arguments, so a new case needs at least two.
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        std::vector<std::string> args{"thermo"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const test::CliRun run = runQuorinCli(args);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.err, "quorin-cli: " + c.message + "\n");
        EXPECT_EQ(run.out, "");
    }
}

} // namespace
} // namespace quorin
