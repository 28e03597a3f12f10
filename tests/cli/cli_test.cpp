// quorin-cli against the window: the same inputs must give the window's texts in a table and
// the window's doubles in CSV and JSON, and bad inputs one line each with the right status.
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/cli_run.h"
#include "engine/solve.h"
#include "engine/analysis_rules.h"
#include "engine/thermo.h"
#include "text/analysis_texts.h"
#include "cli/aligned_table.h"
#include "text/fields.h"
#include "text/level_texts.h"
#include "text/messages.h"
#include "text/number_text.h"
#include "text/point_readers.h"

namespace quorin {
namespace {

using cli::tableNumber;
using test::runQuorinCli;
using test::tableCells;

// The texts of a row as quorin-cli's table writes them: the window's, with the zero before a
// decimal point.
std::vector<std::string> tableRow(std::vector<std::string> texts)
{
    // The vector came in by value, so the rewriting stays in this function's copy. Cells that are
    // not numbers go through unchanged ("E(v)" stays "E(v)"), which lets a whole row be passed
    // without picking out its numeric cells.
    for (std::string& t : texts)
        t = tableNumber(t);
    return texts;
}

// Writes the text into the test's temporary directory and returns its path for use as an argument.
// Binary mode keeps the line ends exactly as given, so line and column numbers in expected
// messages hold on every platform. A second call with the same name replaces the earlier content.
std::string writeFile(const std::string& name, const std::string& text)
{
    const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file. A run that opens the returned path therefore finds the complete text.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

// A Morse-like curve, unsorted, whose first x has 16 significant digits: the window's range
// field shows it with 15 ("0.85"), and the run reads the field, not the list.
const char* const kCurveText = "9\n"
                               "1.30000000000000004, 9000.5\n"
                               "0.850000000000000089, 30000\n"
                               "0.9, 12000\n"
                               "1.0, 1800\n"
                               "1.1, 0.25\n"
                               "1.2, 2100\n"
                               "1.5, 16000.125\n"
                               "1.8, 28000\n"
                               "2.10000000000000009, 35000\n";

// Builds the texts as if typed into the window. Parameters go by position, not by name: the Morse
// cases put Re, beta and De in the first three slots, and the cos case puts V3 third and V0
// seventh. Slots not given are empty strings, so a new case must keep to the order of its source.
FieldTexts fields(std::string xmin, std::string xmax, std::string points, std::string mass,
                  std::array<std::string, 7> params = {})
{
    return FieldTexts{std::move(xmin), std::move(xmax), std::move(points), std::move(mass), std::move(params), ""};
}

// The window with a point list read by its Read File: the range fields hold what the read
// wrote into them, the point count is typed over.
FieldTexts listFields(const PointList& list, std::string points, std::string mass)
{
    // The range comes from the texts made for the fields, not from the list's own doubles. The
    // expected run therefore starts from "0.85", as a run in the window does after the list is
    // read.
    const ListFieldTexts t = listFieldTexts(list);
    return fields(t.min, t.max, std::move(points), std::move(mass));
}

// The reference run: the same field texts the window would hold, turned into a problem and solved
// directly, without the command line's parsing or output. Tests compare quorin-cli with this
// Result. The list has to be passed for the ReadFile source; for the others it may stay empty.
Result windowRun(const FieldTexts& f, Source source, const PointList& list = {})
{
    SolveOutcome outcome = solve(problemFromFields(f, source, list));
    // An ASSERT cannot be used in a function that returns a value, so a refused run is recorded
    // here and the std::get below then throws std::bad_variant_access, which ends the test instead
    // of comparing against nothing.
    EXPECT_TRUE(std::holds_alternative<Result>(outcome));
    return std::get<Result>(std::move(outcome));
}

TEST(CliTable, EverySourceShowsTheWindowsTexts)
{
    const std::string listPath = writeFile("curve.txt", kCurveText);
    // Read once for both point list cases: one hands the CLI this file, the other pipes the same
    // kCurveText to standard input, so a single list gives the expected range and data for both.
    const PointList list = *readPointFile(listPath);
    const std::string problemPath = writeFile("dw.json", R"({"source": "double-well",
        "params": {"C2": -2000, "C4": 500}, "xmin": -2.5, "xmax": 2.5, "points": 36, "mass": 1})");

    // Each case states one problem twice: args and input are what quorin-cli gets, fields and
    // source are what the reference run gets. The two halves must be changed together, or the
    // comparison is between different problems.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        FieldTexts fields;
        Source source;
    };
    // The first case gives no options, so its fields spell out the command line's defaults: Morse,
    // 0.9 to 1.8, 20 points, mass 1.00787. A later case gives De and the point count alone and
    // expects Re and beta to keep the values 1.207 and 2.3931 from that same set.
    const std::vector<Case> cases{
        {"start-up problem", {"solve"}, "", fields("0.9", "1.8", "20", "1.00787", {"1.207", "2.3931", "51707"}),
         Source::Morse},
        {"morse",
         {"solve", "--source", "morse", "--param", "Re=1.2746", "--param", "beta=1.8677", "--param", "De=37244",
          "--xmin", "0.8", "--xmax", "3.0", "--points", "60", "--mass", "0.979593"},
         "",
         fields("0.8", "3.0", "60", "0.979593", {"1.2746", "1.8677", "37244"}),
         Source::Morse},
        {"morse, parameters not given take the start-up values",
         {"solve", "--param", "De=40000", "--points", "30"},
         "",
         fields("0.9", "1.8", "30", "1.00787", {"1.207", "2.3931", "40000"}),
         Source::Morse},
        {"double well from a problem file", {"solve", problemPath}, "",
         fields("-2.5", "2.5", "36", "1", {"-2000", "500"}), Source::DoubleWell},
        {"cos", {"solve", "--source", "cos", "--param", "V3=1000", "--param", "V0=50", "--xmin", "0", "--xmax",
                 "6.283185307", "--points", "40", "--mass", "1.5"},
         "", fields("0", "6.283185307", "40", "1.5", {"0", "0", "1000", "0", "0", "0", "50"}), Source::Cos},
        {"square well", {"solve", "--source", "square-well", "--param", "x1=1", "--param", "x2=2", "--xmin", "0.5",
                         "--xmax", "2.5", "--points", "40", "--mass", "1"},
         "", fields("0.5", "2.5", "40", "1", {"1", "2"}), Source::SquareWell},
        {"point list file, range from the list", {"solve", "--points-file", listPath, "--points", "40"}, "",
         listFields(list, "40", "1.00787"), Source::ReadFile},
        {"point list on standard input", {"solve", "--points-file", "-", "--points", "30", "--mass", "2"}, kCurveText,
         listFields(list, "30", "2"), Source::ReadFile},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::CliRun run = runQuorinCli(c.args, c.input);
        ASSERT_EQ(run.code, 0) << run.err;
        // Warning lines are set aside because a run may warn about its grid and still succeed;
        // whatever else appears on standard error fails the case.
        EXPECT_EQ(test::withoutWarnings(run.err), "");

        const Result window = windowRun(c.fields, c.source, list);
        // The table lists a part of the computed levels, and the reference asks the same rule for
        // how many: 6 for a run of 20 points. The row count is thus checked against the rule and
        // not against a number fixed here.
        const std::vector<LevelRowTexts> rows = levelRowTexts(window, listedLevels(window.points()));
        const auto cells = tableCells(run.out);
        // One more than the levels, for the heading line. tableCells stops at the first empty
        // line, so text that follows the table after a blank line, is not counted. The ASSERT also
        // keeps the cells[v + 1] below within range.
        ASSERT_EQ(cells.size(), rows.size() + 1);
        EXPECT_EQ(cells[0], (std::vector<std::string>{"v", "E(v) (cm-1)", "E(v)-E(0) (cm-1)", "E(v)-E(v-1) (cm-1)",
                                                      "<x> (A)", "sqrt<x^2> (A)"}));
        for (std::size_t v = 0; v < rows.size(); ++v) {
            const LevelRowTexts& r = rows[v];
            EXPECT_EQ(cells[v + 1], tableRow({r.v, r.energy, r.fromZero, r.spacing, r.xMean, r.xRms})) << "v = " << v;
        }
        // The exact comparison belongs to the square well, so errorPercent is dereferenced for
        // that source alone. The line breaks on both sides of the expected text pin it to a whole
        // line of its own.
        if (c.source == Source::SquareWell) {
            // The window's "Error" row, percent with one decimal.
            EXPECT_NE(run.out.find("\nError  " + format(*window.errorPercent(), "0.0") + " %\n"), std::string::npos)
                << run.out;
        }
    }
}

// The value text after a caption at the start of a line of the output ("" when none).
std::string valueAfter(const std::string& output, const std::string& caption)
{
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        // The caption must stand at the very start of the line and be followed by a blank or the
        // line end. Without the second condition the one-letter captions "x", "y" and "z" would
        // also match any longer word that begins with them. The first matching line wins.
        if (line.rfind(caption, 0) == 0 && (line.size() == caption.size() || line[caption.size()] == ' ')) {
            std::istringstream rest(line.substr(caption.size()));
            std::string value;
            // Reading a word skips the padding and stops before the unit, so a line "Te   12.5
            // cm-1" gives "12.5".
            rest >> value;
            return value;
        }
    }
    // A missing caption is recorded as a failure with the whole output, since the empty string
    // returned here could otherwise equal an expected text that is itself empty.
    ADD_FAILURE() << "no line " << caption << " in\n" << output;
    return {};
}

// What the window's Fit and Calc show after a completed run of the problem: the rule both
// front ends follow (fitRequest, thermoRequest) and the texts of the window's fields.
struct Window {
    // A reference, not a copy: the Result must outlive the Window. The tests keep it in a named
    // local for that reason; passing windowRun's return value straight in would leave the
    // reference dangling.
    const Result& run;
    // Filled by fit and thermo when a count was cut to what the run offers. Empty after a
    // successful call means nothing was cut, and the tests then expect quorin-cli to be silent
    // apart from warnings.
    std::vector<std::string> messages; // the untitled notes the window shows

    struct Fit {
        FitTexts texts;
        std::vector<std::vector<std::string>> rows; // v, E(v), Calc E(v), Diff
    };
    // Goes through the steps of the Fit button: the shared rule decides how many levels take part,
    // the fit runs on them, and the texts are made from its result. Returns nothing when the rule
    // refuses the request or the fit gives no result.
    std::optional<Fit> fit(const std::string& maxN, const FitTerms& terms)
    {
        const auto request = fitRequest(run, leadingNumber(maxN), terms);
        if (!std::holds_alternative<FitRequest>(request))
            return std::nullopt;
        const FitRequest& asked = std::get<FitRequest>(request);
        std::vector<double> levels;
        const std::vector<LevelRowTexts> shown = levelRowTexts(run, asked.levels);
        // The fit is fed the energies read back from the table's texts, rounded as shown, not the
        // run's doubles. This is what --as-shown asks of quorin-cli; without that option the last
        // digits of the constants could differ from those expected here.
        for (const LevelRowTexts& row : shown)
            levels.push_back(*strictNumber(row.energy));
        const std::optional<LevelFit> f = fitLevels(levels, terms);
        if (!f)
            return std::nullopt;
        // Noted after the fit has succeeded, so a request that returns nothing leaves the messages
        // as they were. The sentence names the number of levels listed, which is what the request
        // was cut to.
        if (asked.cut)
            messages.push_back(fitTooFewLevelsText(asked.listed));
        Fit out{fitTexts(*f, terms), {}};
        // The same index v selects the shown level and its calculated value and difference. This
        // holds because the fitted levels were collected from the shown rows in order, starting at
        // v = 0.
        for (std::size_t v = 0; v < shown.size(); ++v)
            out.rows.push_back({shown[v].v, shown[v].energy, fitCalcText(*f, v), fitDiffText(*f, v)});
        return out;
    }

    struct Thermo {
        std::string levels;
        ThermoTexts texts;
    };
    // Goes through the steps of the Calc button: the rule settles the level count and the symmetry
    // number, then the functions are summed over the lowest levels. An empty count asks for the
    // default. Returns nothing when either the rule or the evaluation refuses.
    std::optional<Thermo> thermo(const std::string& t, const std::string& levels, const std::string& sigma)
    {
        const std::optional<double> count = levels.empty() ? std::nullopt : strictNumber(levels);
        const auto request = thermoRequest(run, leadingNumber(t), count, leadingNumber(sigma));
        if (!std::holds_alternative<ThermoSum>(request))
            return std::nullopt;
        const ThermoSum& sum = std::get<ThermoSum>(request);
        // The count comes from the rule and not from the typed text, because it may have been cut
        // or defaulted. Taking the first sum.levels entries gives the lowest levels, and the
        // rule's count has to stay within the number of levels in the run.
        const auto values = thermoFunctions(run.levels().first(static_cast<std::size_t>(sum.levels)),
                                            leadingNumber(t), sum.sigma);
        if (!std::holds_alternative<ThermoValues>(values))
            return std::nullopt;
        if (sum.cut)
            messages.push_back(thermoTooFewLevelsText(sum.available));
        // The field is rewritten when the rule changed the count and otherwise keeps the text as
        // typed. With 20 points an empty field becomes "7" (20 / 3 = 6.67, rounded), a request for
        // 25 becomes the number the run has, and "5" stays "5".
        return Thermo{sum.cut || sum.defaulted ? numberText(sum.levels) : levels,
                      thermoTexts(std::get<ThermoValues>(values))};
    }
};

TEST(CliAnalysis, FitAndThermoShowTheWindowsTexts)
{
    const FieldTexts startUp = fields("0.9", "1.8", "20", "1.00787", {"1.207", "2.3931", "51707"});
    const FieldTexts morse60 = fields("0.8", "3.0", "60", "0.979593", {"1.2746", "1.8677", "37244"});
    // The same numbers as morse60, as options. No --source is given because Morse is the default.
    // A change to one of the two has to be made in the other as well.
    const std::vector<std::string> morse60Args{"--param", "Re=1.2746", "--param", "beta=1.8677", "--param",
                                               "De=37244", "--xmin", "0.8", "--xmax", "3.0", "--points", "60",
                                               "--mass", "0.979593"};

    // maxN and terms drive the reference, options drive quorin-cli, and both must ask for the same
    // fit. The fields pointer also serves as a tag: the loop compares it with &morse60 to decide
    // whether the morse60 options are needed.
    struct FitCase {
        const char* name;
        const FieldTexts* fields;
        std::string maxN; // the FitMaxN box
        FitTerms terms;   // the x, y, z boxes
        std::vector<std::string> options;
    };
    // Max N is the highest v and not a count, so "3" asks for the four levels v = 0 to 3. In the
    // first case quorin-cli gets no fit options, which checks that its own defaults match a box of
    // "7" with x and y ticked. An empty --terms is a valid list and leaves the two constants of a
    // line.
    const std::vector<FitCase> fits{
        // 20 points list 6 levels: the default "7" asks for 8, the window says so and fits 6.
        {"start-up problem, default boxes", &startUp, "7", {true, true, false}, {}},
        {"3 fits 4 levels", &morse60, "3", {true, true, false}, {"--vmax", "3"}},
        {"z alone fits five terms", &morse60, "9", {false, false, true}, {"--vmax", "9", "--terms", "z"}},
        {"no box: a straight line", &morse60, "4", {false, false, false}, {"--vmax", "4", "--terms", ""}},
    };
    for (const FitCase& c : fits) {
        SCOPED_TRACE(c.name);
        // --as-shown: the window fits the levels as its table shows them.
        std::vector<std::string> args{"fit", "--as-shown"};
        if (c.fields == &morse60)
            args.insert(args.end(), morse60Args.begin(), morse60Args.end());
        args.insert(args.end(), c.options.begin(), c.options.end());
        const test::CliRun run = runQuorinCli(args);
        ASSERT_EQ(run.code, 0) << run.err;

        const Result result = windowRun(*c.fields, Source::Morse);
        Window w{result, {}};
        const auto expected = w.fit(c.maxN, c.terms);
        ASSERT_TRUE(expected);
        EXPECT_EQ(valueAfter(run.out, "Te"), tableNumber(expected->texts.te));
        EXPECT_EQ(valueAfter(run.out, "omega"), tableNumber(expected->texts.omega));
        EXPECT_EQ(valueAfter(run.out, "x"), tableNumber(expected->texts.x));
        EXPECT_EQ(valueAfter(run.out, "y"), tableNumber(expected->texts.y));
        EXPECT_EQ(valueAfter(run.out, "z"), tableNumber(expected->texts.z));
        EXPECT_EQ(valueAfter(run.out, "chi2"), tableNumber(expected->texts.chi2));

        // The fit prints its constants first, then a blank line, then the level table. Cutting
        // just after the first "\n\n" puts the table's heading first, which tableCells needs
        // because it takes the column ends from that line.
        const auto cells = tableCells(run.out.substr(run.out.find("\n\n") + 2));
        ASSERT_EQ(cells.size(), expected->rows.size() + 1);
        for (std::size_t r = 0; r < expected->rows.size(); ++r)
            EXPECT_EQ(cells[r + 1], tableRow(expected->rows[r]));
        // A cut is a success with a note: the exit status stays 0 and the window's sentence must
        // appear within standard error. It is searched for rather than compared whole, since
        // quorin-cli may put its own words around it.
        if (w.messages.empty()) {
            EXPECT_EQ(test::withoutWarnings(run.err), "");
        } else {
            EXPECT_NE(run.err.find(w.messages.at(0)), std::string::npos) << run.err;
        }
    }

    // inputs holds the texts of the window's three fields and options the same request for
    // quorin-cli. As in the fits, the first case gives no options and so checks the defaults:
    // 298.15 K, no level count and a symmetry number of 1.
    struct ThermoCase {
        const char* name;
        std::array<std::string, 3> inputs; // T, Max level used, Symmetry number
        std::vector<std::string> options;
    };
    const std::vector<ThermoCase> thermos{
        {"defaults: 20 / 3 rounds to 7 levels", {"298.15", "", "1"}, {}},
        {"more levels than the run has", {"1000", "25", "2"}, {"--T", "1000", "--max-level", "25", "--sigma", "2"}},
        {"sigma 2", {"5000", "5", "2"}, {"--T", "5000", "--max-level", "5", "--sigma", "2"}},
    };
    for (const ThermoCase& c : thermos) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"thermo"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const test::CliRun run = runQuorinCli(args);
        ASSERT_EQ(run.code, 0) << run.err;

        const Result result = windowRun(startUp, Source::Morse);
        Window w{result, {}};
        const auto expected = w.thermo(c.inputs[0], c.inputs[1], c.inputs[2]);
        ASSERT_TRUE(expected);
        // Compared without tableNumber because this is a whole count and has no decimal point to
        // complete.
        EXPECT_EQ(valueAfter(run.out, "Max level used"), expected->levels);
        EXPECT_EQ(valueAfter(run.out, "Entropy  S"), tableNumber(expected->texts.S));
        EXPECT_EQ(valueAfter(run.out, "Heat Capacity  C"), tableNumber(expected->texts.C));
        EXPECT_EQ(valueAfter(run.out, "Integrated Heat Capacity H"), tableNumber(expected->texts.H));
        EXPECT_EQ(valueAfter(run.out, "Partition Function Q"), tableNumber(expected->texts.Q));
        EXPECT_EQ(valueAfter(run.out, "Last in sum"), tableNumber(expected->texts.last));
        if (w.messages.empty()) {
            EXPECT_EQ(test::withoutWarnings(run.err), "");
        } else {
            EXPECT_NE(run.err.find(w.messages.at(0)), std::string::npos) << run.err;
        }
    }
}

// Strict reading for the round-trip checks. from_chars ignores the locale, accepts no leading
// blank or plus sign and gives the nearest double; requiring it to end at the last character
// catches a unit or stray text in a cell. On failure the test goes on with the value 0.
double readDouble(const std::string& text)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << "'" << text << "'";
    return value;
}

std::vector<std::string> csvCells(const std::string& line)
{
    std::vector<std::string> cells;
    std::stringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');)
        cells.push_back(cell);
    // getline yields nothing after a final comma, so "a," would come back as one cell instead of
    // two. The missing empty cell is added here; empty cells in the middle, as in "a,,b", are
    // already kept. Quoted cells are not handled, so a comma inside one would split it.
    if (!line.empty() && line.back() == ',')
        cells.emplace_back();
    return cells;
}

// Bit-for-bit equality; EXPECT_EQ on doubles would also pass -0 against 0.
void expectSameBits(double read, double computed, const std::string& what)
{
    // Comparing the bit patterns also lets a NaN equal an identical NaN, which a comparison of
    // doubles would not.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(computed))
        << what << ": read " << read << ", computed " << computed;
}

TEST(CliNumbers, CsvAndJsonReadBackToTheRunsDoubles)
{
    const std::string listPath = writeFile("curve-numbers.txt", kCurveText);
    const PointList list = *readPointFile(listPath);
    const Result window = windowRun(listFields(list, "40", "1.00787"), Source::ReadFile, list);
    // --levels all is needed because the default lists a part of the levels, while the loops below
    // expect one row and one vector for each of the 40.
    const std::vector<std::string> args{"solve", "--points-file", listPath, "--points", "40", "--levels", "all",
                                        "--vectors"};
    const auto n = static_cast<std::size_t>(window.points());
    const auto E = window.levels();

    // CSV: the level table in the -o file, the grid table with one column per vector in the
    // file beside it.
    const std::filesystem::path csvPath = std::filesystem::path(::testing::TempDir()) / "numbers.csv";
    std::vector<std::string> args2 = args;
    args2.insert(args2.end(), {"--format", "csv", "-o", csvPath.string()});
    const test::CliRun csv = runQuorinCli(args2);
    ASSERT_EQ(csv.code, 0) << csv.err;
    const auto slurp = [](const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    };
    std::istringstream in(slurp(csvPath));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "v,E_cm-1,E_minus_E0_cm-1,spacing_cm-1,x_mean_A,x_rms_A");
    for (std::size_t v = 0; v < n; ++v) {
        ASSERT_TRUE(std::getline(in, line));
        const auto cells = csvCells(line);
        ASSERT_EQ(cells.size(), 6u) << line;
        EXPECT_EQ(cells[0], std::to_string(v));
        expectSameBits(readDouble(cells[1]), E[v], "E");
        // Level 0 has nothing below it, so its two difference cells are empty rather than 0. The
        // row still has six cells, which keeps the columns in place for a reader that goes by
        // position.
        if (v == 0) {
            EXPECT_EQ(cells[2], "");
            EXPECT_EQ(cells[3], "");
        } else {
            // The differences must equal the subtraction of the full doubles, bit for bit. Values
            // computed from rounded texts, or by another order of operations such as adding up the
            // spacings, would fail here.
            expectSameBits(readDouble(cells[2]), E[v] - E[0], "E - E0");
            expectSameBits(readDouble(cells[3]), E[v] - E[v - 1], "spacing");
        }
        expectSameBits(readDouble(cells[4]), window.xMean()[v], "<x>");
        expectSameBits(readDouble(cells[5]), window.xRms()[v], "sqrt<x^2>");
    }
    // The line after the last level must already be a comment. This is what shows that the file
    // holds exactly n rows, since the loop above would not notice an extra one.
    std::getline(in, line);
    EXPECT_TRUE(line.starts_with("# vmin_cm-1 = ")) << line;
    // The second file takes its name from the first: "numbers.csv" gives "numbers.vectors.csv" in
    // the same directory.
    std::istringstream vectors(slurp(std::filesystem::path(::testing::TempDir()) / "numbers.vectors.csv"));
    std::getline(vectors, line);
    EXPECT_EQ(csvCells(line).size(), n + 2);
    // Rows run over the grid points and columns over x, V and then the vectors, so 40 points make
    // 42 columns. In the JSON below the order is turned round: vectors[v][i] has the level first
    // and the point second.
    for (std::size_t i = 0; i < n; ++i) {
        ASSERT_TRUE(std::getline(vectors, line));
        const auto cells = csvCells(line);
        ASSERT_EQ(cells.size(), n + 2);
        expectSameBits(readDouble(cells[0]), window.x()[i], "x");
        expectSameBits(readDouble(cells[1]), window.V()[i], "V");
        for (std::size_t v = 0; v < n; ++v)
            expectSameBits(readDouble(cells[v + 2]), window.vector(static_cast<int>(v))[i], "vector");
    }

    // JSON: the same numbers, and the problem as run.
    std::vector<std::string> args3 = args;
    args3.insert(args3.end(), {"--format", "json"});
    const test::CliRun json = runQuorinCli(args3);
    ASSERT_EQ(json.code, 0) << json.err;
    const nlohmann::json j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["quorin"], QUORIN_TEST_VERSION);
    // Parsed objects are compared, not text, so the order of the keys and the spacing do not
    // matter, while a missing or an additional unit does.
    EXPECT_EQ(j["units"], nlohmann::json::parse(R"({"energy": "cm-1", "length": "angstrom", "mass": "amu"})"));
    const Problem& p = window.problem();
    // The range is reported as the run used it, after passing through the field texts, and not as
    // it stands in the point list.
    expectSameBits(j["problem"]["xmin"].get<double>(), p.grid.xmin, "xmin");
    expectSameBits(j["problem"]["xmax"].get<double>(), p.grid.xmax, "xmax");
    EXPECT_EQ(j["problem"]["points"], 40);
    EXPECT_EQ(j["problem"]["source"], "points");
    EXPECT_EQ(j["problem"]["data_file"], listPath);
    expectSameBits(j["vmin"].get<double>(), window.vmin(), "vmin");
    ASSERT_EQ(j["levels"].size(), n);
    ASSERT_EQ(j["vectors"].size(), n);
    for (std::size_t v = 0; v < n; ++v) {
        const auto& level = j["levels"][v];
        EXPECT_EQ(level["v"], v);
        expectSameBits(level["energy"].get<double>(), E[v], "E");
        expectSameBits(level["x_mean"].get<double>(), window.xMean()[v], "<x>");
        expectSameBits(level["x_rms"].get<double>(), window.xRms()[v], "sqrt<x^2>");
        for (std::size_t i = 0; i < n; ++i)
            expectSameBits(j["vectors"][v][i].get<double>(), window.vector(static_cast<int>(v))[i], "vector");
    }
    for (std::size_t i = 0; i < n; ++i) {
        expectSameBits(j["x"][i].get<double>(), window.x()[i], "x");
        expectSameBits(j["V"][i].get<double>(), window.V()[i], "V");
    }
}

// --normalize integral: each eigenvector component over sqrt(dx), so that the integral of
// psi^2 dx is 1 (x in A); stated in every format.
TEST(CliNumbers, EigenvectorsInEitherNormalisation)
{
    // Five levels of the start-up range keep the case small. The table, CSV and JSON calls all
    // share these arguments and differ in what is appended, so any difference in the vectors comes
    // from --normalize.
    const std::vector<std::string> args{"solve", "--points", "40", "--vectors", "--levels", "5"};
    const auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> all = args;
        all.insert(all.end(), extra.begin(), extra.end());
        const test::CliRun run = runQuorinCli(all);
        EXPECT_EQ(run.code, 0) << run.err;
        return run.out;
    };
    const nlohmann::json sum = nlohmann::json::parse(with({"--format", "json"}));
    const nlohmann::json integral = nlohmann::json::parse(with({"--format", "json", "--normalize", "integral"}));
    EXPECT_EQ(sum["normalization"], "sum");
    EXPECT_EQ(integral["normalization"], "integral");
    // 40 points have 39 steps between them, so dx = 0.9 / 39 = 0.0231 A, and the integral form is
    // the sum form times 1 / sqrt(dx), about 6.58. Dividing by 40 here would shift the factor by
    // about 1 percent, far outside the tolerances.
    const double dx = (1.8 - 0.9) / 39;
    ASSERT_EQ(integral["vectors"].size(), 5u);
    for (std::size_t v = 0; v < 5; ++v) {
        double total = 0;
        for (std::size_t i = 0; i < 40; ++i) {
            const double phi = integral["vectors"][v][i].get<double>();
            // The bound grows with the component: near 1e-14 for values around 0 and relative for
            // large ones. A few units of rounding from the division are allowed, nothing more.
            EXPECT_NEAR(phi, sum["vectors"][v][i].get<double>() / std::sqrt(dx), 1e-14 * (1 + std::abs(phi)));
            // The integral is a plain sum over the points times dx, with no half weights at the
            // ends. With this rule the total is the sum of psi^2 itself, so it comes to 1 up to
            // rounding.
            total += phi * phi * dx;
        }
        EXPECT_NEAR(total, 1, 1e-12) << "v = " << v;
    }
    const std::filesystem::path csv = std::filesystem::path(::testing::TempDir()) / "integral.csv";
    with({"--format", "csv", "--normalize", "integral", "-o", csv.string()});
    std::ifstream vectors(std::filesystem::path(::testing::TempDir()) / "integral.vectors.csv");
    std::ostringstream text;
    text << vectors.rdbuf();
    EXPECT_NE(text.str().find("\n# normalisation: integral of psi^2 dx = 1 with x in angstrom (psi in angstrom^-1/2)\n"),
              std::string::npos);
    EXPECT_NE(with({}).find("\nnormalisation: sum over the grid points of psi^2 = 1\n"), std::string::npos);
}

// The table format: every number with a digit before its point, every column of numbers with
// its unit; the window's texts themselves leave the zero out.
TEST(CliTable, NumbersKeepTheirLeadingZeroAndHeadingsTheirUnits)
{
    // The pairs cover both directions: a number gains its zero or loses a bare trailing point
    // ("12." becomes "12", a lone "." becomes "0"), with a sign, exponent or trailing "*" kept.
    // Text that is not a number, such as "1.2.3", "-" or "a.b", must come back unchanged, because
    // headings go through the same function.
    const std::pair<const char*, const char*> cases[] = {
        {".025", "0.025"}, {"-.025", "-0.025"}, {".", "0"},         {".002", "0.002"}, {"12.", "12"},
        {"-3.", "-3"},     {".5E-03", "0.5E-03"}, {"1.5E-03", "1.5E-03"}, {"-.5*", "-0.5*"}, {"3", "3"},
        {"0.0", "0.0"},    {"E(v)", "E(v)"},     {"1.2.3", "1.2.3"}, {"-", "-"},         {"", ""},
        {"a.b", "a.b"},    {".E", ".E"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(tableNumber(text), shown) << text;

    // A fit whose higher constants are small: none of its cells starts with a point.
    const test::CliRun fit = runQuorinCli({"fit", "--points", "60", "--vmax", "12", "--terms", "x,y,z"});
    ASSERT_EQ(fit.code, 0) << fit.err;
    std::istringstream words(fit.out);
    for (std::string word; words >> word;)
        EXPECT_FALSE(word.starts_with(".") || word.starts_with("-.")) << word << " in\n" << fit.out;
    for (const char* heading : {"E(v) (cm-1)", "Calc E(v) (cm-1)", "Diff (cm-1)"})
        EXPECT_NE(fit.out.find(heading), std::string::npos) << heading;
    // The loop ends at the first empty line and so covers the block of constants, where the unit
    // stands at the end of each line. The level table after it carries its units in the headings
    // instead.
    std::istringstream lines(fit.out);
    for (std::string line; std::getline(lines, line) && !line.empty();)
        EXPECT_TRUE(line.ends_with(" cm-1") || line.ends_with(" cm-2")) << line;
}

TEST(CliErrors, OneLineNamingTheInputAndTheStatus)
{
    const std::string bigCount = writeFile("count20001.txt", "20001\n1, 2\n");
    const std::string sameX = writeFile("same-x.txt", "3\n1.0, 5\n1.0, 6\n1.5, 7\n");
    // Three valid points with no --points option: the count is then taken from the list, and the
    // message has to name the file as the origin of the 3 that is refused.
    const std::string oddCount = writeFile("odd-count.txt", "3\n1.0, 5\n1.2, 6\n1.5, 7\n");
    const std::string notJson = writeFile("not-json.json", "{\"source\": \"morse\",\n  \"points\" 20}");
    const std::string stringNumber = writeFile("string-number.json", R"({"points": "20"})");
    const std::string typo = writeFile("typo.json", R"({"pionts": 20})");

    // Status 2 is for input that is refused before a run, status 3 for accepted input whose
    // computation fails.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message; // the whole line on standard error, without "quorin-cli: " and the line break
    };
    // Values are chosen to break one rule at a time: 8 is even but below 10, and 100000002 is the
    // first even number above the limit. The two failing computations overflow on valid numbers.
    // With beta = 1000 the Morse exponential at x = 0.9 is e^307, about 1e133, and its square
    // times De = 1e308 exceeds the largest double. With xmax = 1e-160 the step is about 5e-162 A
    // and its square about 3e-323, so a kinetic term divided by it overflows.
    const std::vector<Case> cases{
        // The grid, the mass and the limits, on both sides of each boundary where it is refused.
        {{"solve", "--points", "21"}, 2, "--points (21): the number of points must be even"},
        {{"solve", "--points", "8"}, 2, "--points (8): the number of points must be at least 10"},
        {{"solve", "--points", "100000002"}, 2,
         "--points (100000002): the number of points must be at most 100000000"},
        {{"solve", "--points", "20.25"}, 2, "--points (20.25): the number of points must be a whole number"},
        {{"solve", "--xmin", "1.8"}, 2,
         "--xmin (1.8) and the default xmax (1.8): the range ends must be two different finite numbers (A)"},
        {{"solve", "--mass", "0"}, 2, "--mass (0): the mass must be a number above 0 (amu)"},
        // Numbers are read strictly.
        {{"solve", "--xmin", "1,207"}, 2,
         "--xmin: '1,207' is not a number (digits with an optional sign, '.' and exponent)"},
        {{"solve", "--param", "Re=1.2abc"}, 2,
         "--param Re: '1.2abc' is not a number (digits with an optional sign, '.' and exponent)"},
        {{"solve", "--mass", "1e999"}, 2,
         "--mass: '1e999' is not a number (digits with an optional sign, '.' and exponent)"},
        // Unknown names, with the nearest one.
        {{"solve", "--pionts", "20"}, 2, "solve: unknown option --pionts; did you mean --points?"},
        {{"slove"}, 2, "unknown command 'slove'; did you mean solve?"},
        {{"solve", "--param", "re=1.2"}, 2, "--param re: not a parameter of morse; did you mean Re?"},
        {{"solve", "--source", "square", "--param", "x1=1"}, 2,
         "--source: unknown source 'square'; did you mean 'square-well'? (morse, double-well, cos, square-well, "
         "points or formula)"},
        {{"solve", "--format", "jsn"}, 2, "--format: unknown format 'jsn'; did you mean 'json'? (table, csv or json)"},
        {{"solve", "--levels", "0"}, 2, "--levels: '0' must be a whole number of 1 or more, all or bound"},
        {{"solve", "--vectors", "--normalize", "integal"}, 2,
         "--normalize: unknown normalisation 'integal'; did you mean 'integral'? (sum or integral)"},
        {{"solve", "--normalize", "integral"}, 2, "--normalize: scales the eigenvectors of --vectors; add --vectors"},
        // Files.
        {{"solve", "--points-file", "/nonexistent/list.txt"}, 2, "--points-file /nonexistent/list.txt: no such file"},
        {{"solve", "--points-file", bigCount}, 2,
         "--points-file " + bigCount + ": line 1: the point count must be a whole number from 0 to 20000, found '20001'"},
        {{"solve", "--points-file", sameX, "--points", "20"}, 2,
         "--points-file " + sameX + ": lines 2 and 3: bad data list: x = 1 is given twice"},
        {{"solve", "--points-file", oddCount}, 2, "the point count of --points-file " + oddCount +
                                                      " (3): the number of points must be even"},
        {{"solve", "--source", "points"}, 2,
         "the points source needs a point list: --points-file FILE, or \"data\" or \"data_file\" in the problem "
         "file"},
        {{"solve", notJson}, 2,
         notJson + ": line 2, column 13: not valid JSON (syntax error while parsing object separator - unexpected "
                   "number literal; expected ':')"},
        {{"solve", stringNumber}, 2, stringNumber + ": \"points\" must be a number, not a string"},
        {{"solve", typo}, 2, typo + ": unknown key \"pionts\"; did you mean \"points\"?"},
        // Computations that fail on accepted input.
        {{"solve", "--param", "De=1e308", "--param", "beta=1000"}, 3,
         "the run failed (potential-not-finite): The potential is not a finite number at every grid point (it "
         "leaves the range of double precision). Change the range or the parameters."},
        {{"solve", "--mass", "1e-6", "--xmin", "0", "--xmax", "1e-160"}, 3,
         "the run failed (matrix-not-finite): The Hamiltonian matrix is not finite for this mass and range. Change "
         "the mass or the range."},
        // The fit and thermo windows' own refusals.
        {{"fit", "--vmax", "-1"}, 2, "--vmax: Max EigenValue must be 0 or more."},
        {{"fit", "--terms", "x,w"}, 2, "--terms: unknown term 'w'; did you mean 'x'? (a list of x, y and z)"},
        {{"thermo", "--T", "0"}, 2, "--T: The temperature must be a number above 0 K."},
        {{"thermo", "--T", "1e-320"}, 2,
         "--T: The functions cannot be evaluated for these inputs (a result is out of range)."},
        {{"thermo", "--max-level", "0.4"}, 2, "--max-level: Max level used must be a whole number from 1 to 32767."},
        {{"thermo", "--sigma", "0.5"}, 2, "--sigma: The symmetry number must be a number from 1 to 32767."},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& a : c.args)
            joined += " " + a;
        SCOPED_TRACE(joined);
        const test::CliRun run = runQuorinCli(c.args);
        EXPECT_EQ(run.code, c.code);
        // Equality over the whole of standard error, not a search, is what holds the command to a
        // single line: an added warning or a second message fails the case. Empty standard output
        // means that a script reading it gets no partial result.
        EXPECT_EQ(run.err, "quorin-cli: " + c.message + "\n");
        EXPECT_EQ(run.out, "");
    }
}

TEST(CliErrors, LimitsAcceptTheirLastValues)
{
    // 10 points, and 712 (past the window's 710: the limit there is memory).
    const test::CliRun ten = runQuorinCli({"solve", "--points", "10", "--format", "csv"});
    EXPECT_EQ(ten.code, 0) << ten.err;
    EXPECT_EQ(std::count(ten.out.begin(), ten.out.end(), '\n'), 1 + 3 + 3); // header, 3 levels, vmin, shift and solver comments
    const test::CliRun large = runQuorinCli({"solve", "--points", "712", "--xmax", "3", "--levels", "1"});
    EXPECT_EQ(large.code, 0) << large.err;
}

TEST(CliProgram, WritesResultsToStdoutAndOneErrorLineToStderr)
{
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "quorin-cli-program";
    std::filesystem::create_directories(dir);
    // Runs the built program through the shell, so the real entry point, streams and exit status
    // are tested, which the in-process calls skip. The arguments are pasted in as shell text and
    // may hold their own redirection, as the piped case does. Each call truncates out and err, so
    // nothing is left over from the previous one.
    const auto run = [&](const std::string& arguments) {
        const std::string command = std::string("'") + QUORIN_CLI_PROGRAM + "' " + arguments + " >'" +
                                    (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
        const int status = std::system(command.c_str());
        std::stringstream out, err;
        // Inserting an empty file's buffer sets the failbit of the target stream, but str() still
        // returns "", so the usual empty standard error needs no special case.
        out << std::ifstream(dir / "out").rdbuf();
        err << std::ifstream(dir / "err").rdbuf();
        // system returns an encoded status, from which the exit code has to be extracted. A
        // program ended by a signal has none and is reported as -1, which matches no expected
        // code.
        return test::CliRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, out.str(), err.str()};
    };

    const test::CliRun version = run("--version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, std::string("quorin-cli ") + QUORIN_TEST_VERSION + "\n");

    // A point list piped in, as "--points-file -" reads it.
    const std::string list = writeFile("piped.txt", kCurveText);
    const test::CliRun piped = run("solve --points-file - --points 20 --format csv --levels 1 <'" + list + "'");
    EXPECT_EQ(piped.code, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(piped.out.rfind("v,E_cm-1,", 0), 0u);

    const test::CliRun refused = run("solve --points 21");
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "quorin-cli: --points (21): the number of points must be even\n");

    // -o writes the file and nothing to standard output.
    const test::CliRun toFile = run("solve --format json -o '" + (dir / "levels.json").string() + "'");
    EXPECT_EQ(toFile.code, 0);
    EXPECT_EQ(toFile.out, "");
    std::stringstream written;
    written << std::ifstream(dir / "levels.json").rdbuf();
    EXPECT_EQ(nlohmann::json::parse(written.str())["levels"].size(), 6u);
}

// -o names a file to replace, but /dev/stdout, a FIFO or a device is the caller's stream: the
// text goes where the shell's redirection stands and nothing the caller wrote is lost.
TEST(CliProgram, OutputPathsNeverReplaceAFileTheyDoNotName)
{
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "quorin-cli-output-paths";
    // The directory has to start empty: a link left by an earlier run would make create_symlink
    // throw, and a leftover "-" or missing.txt would fail the checks that no such file was
    // created.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string q = std::string("'") + QUORIN_CLI_PROGRAM + "'";
    // The outer shell changes directory first, so the script's relative names and the err file all
    // land in dir; if cd fails, bash is not started. The returned code is that of the script's
    // last command.
    const auto shell = [&](const std::string& script) {
        const std::string command = "cd '" + dir.string() + "' && bash -c '" + script + "' 2>err";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const auto read = [&](const std::string& name) {
        std::stringstream text;
        text << std::ifstream(dir / name).rdbuf();
        return text.str();
    };
    // The in-process output is the reference text. The cases below compare whole files with it, so
    // both a lost byte and an added one are caught.
    const std::string levels = runQuorinCli({"solve", "--points", "20"}).out;
    ASSERT_FALSE(levels.empty());
    // The quotes of q close and reopen the script's own.
    const std::string solve = "'" + q + "' solve --points 20";

    // Opening /dev/stdout with truncation would wipe the header, and putting a new file in its
    // place would send the footer elsewhere, so the three parts in order rule out both. The
    // group's status is that of the last echo; the file's content is what shows that solve
    // succeeded.
    EXPECT_EQ(shell("{ echo header; " + solve + " -o /dev/stdout; echo footer; } > g.txt"), 0) << read("err");
    EXPECT_EQ(read("g.txt"), "header\n" + levels + "footer\n");

    std::ofstream(dir / "log.txt") << "earlier runs\n";
    EXPECT_EQ(shell(solve + " -o /dev/stdout >> log.txt"), 0) << read("err");
    EXPECT_EQ(read("log.txt"), "earlier runs\n" + levels);

    // A single "-" stands for standard output, as it stands for standard input after
    // --points-file. The exists check makes sure that no file of that name appeared beside the
    // redirected one.
    EXPECT_EQ(shell(solve + " -o - > dash.txt"), 0) << read("err");
    EXPECT_EQ(read("dash.txt"), levels);
    EXPECT_FALSE(std::filesystem::exists(dir / "-"));

    std::filesystem::create_symlink("missing.txt", dir / "dangling");
    EXPECT_EQ(shell(solve + " -o dangling"), 2);
    EXPECT_EQ(read("err"), "quorin-cli: -o dangling: is a symbolic link to missing.txt, which does not exist; give the "
                           "file itself, or remove the link\n");
    // symlink_status looks at the link itself, while exists follows it. Together the two checks
    // show that the refusal neither replaced the link with a regular file nor created its target.
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(dir / "dangling")));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.txt"));

    // Common file systems allow 255 bytes in a name, so 250 is valid but leaves room for just 5
    // more. An output routine that first wrote to this name plus a longer suffix would fail on a
    // name the user may rightly give.
    const std::string longName(250, 'n');
    EXPECT_EQ(shell(solve + " -o " + longName), 0) << read("err");
    EXPECT_EQ(read(longName), levels);
}

} // namespace
} // namespace quorin
