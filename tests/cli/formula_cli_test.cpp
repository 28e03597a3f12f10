// quorin-cli with a potential typed as a formula: solve, its refusals, and a scan over a
// formula's parameter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/cli_run.h"
#include "text/json_writer.h"

namespace quorin {
namespace {

using test::runQuorinCli;

// Gives the command potentials as formulas, typed as options or kept in a problem file, and
// compares the text printed by solve and scan as a whole. One test sets a typed Morse curve
// against the built-in source, another sets a scan against separate solve runs. Argument lists are
// put together with with(), the command first and the shared grid last.
const std::vector<std::string> kMorseFormula{"--source", "formula", "--expr", "De*(1-exp(-a*(x-re)))^2",
                                             "--param",  "De=37244", "--param", "a=1.8677",
                                             "--param",  "re=1.2746"};

// The first list is taken by value, so the caller's list stays unchanged and calls can be nested.
std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(CliFormula, SolvesLikeTheBuiltInSourceAndRefusesWithOneLine)
{
    const std::vector<std::string> grid{"--xmin", "0.8", "--xmax", "3.0", "--points", "60", "--mass", "0.979593"};
    const test::CliRun typed = runQuorinCli(with(with({"solve"}, kMorseFormula), grid));
    // The same well under the built-in source's names: a is beta here and re is Re.
    const test::CliRun builtIn = runQuorinCli(
        with({"solve", "--source", "morse", "--param", "De=37244", "--param", "beta=1.8677", "--param", "Re=1.2746"},
             grid));
    ASSERT_EQ(typed.code, 0) << typed.err;
    // The table shows the levels to 0.1 cm-1 and the spacings to 1e-4 cm-1: the same text.
    EXPECT_EQ(typed.out, builtIn.out);

    const std::string problem = (std::filesystem::path(::testing::TempDir()) / "formula.json").string();
    // C is 1, so C/x is infinite at x = 0. The file itself sets no range; the last case's --xmin 0
    // puts grid point 1 there.
    std::ofstream(problem) << R"({"source": "formula", "expr": "k/2*x^2 + C/x", "params": {"k": 1e5, "C": 1}})";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {with({"solve"}, {"--source", "formula", "--expr", "De*x", "--param", "D=1"}),
         "quorin-cli: --param D: not a name the formula uses; did you mean De?\n"},
        {{"solve", "--source", "formula"},
         "quorin-cli: the formula source needs a formula: --expr 'EXPRESSION', or \"expr\" in the problem file\n"},
        {{"solve", "--source", "morse", "--expr", "x^2"},
         "quorin-cli: --expr: a formula is for the formula source, not morse\n"},
        // The real fault, not the first name without a value before it.
        {{"solve", "--expr", "De*(1-exp(-a*(x-re))^2"},
         "quorin-cli: --expr: the formula has a syntax error at the end: a \"(\" is not closed\n"},
        // The file's formula, its grid reaching x = 0.
        {{"solve", problem, "--xmin", "0"},
         "quorin-cli: " + problem +
             " \"expr\": the formula is not a finite number (inf) at grid point 1, x = 0: change the formula, its "
             "parameters or the range\n"},
    };
    for (const auto& c : cases) {
        // The last argument names the case in a failure.
        SCOPED_TRACE(c.args.back());
        const test::CliRun r = runQuorinCli(c.args);
        EXPECT_EQ(r.code, cli::kExitBadInput);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

TEST(CliFormula, ScanOverAParameterEqualsTheRunsOneByOne)
{
    const std::vector<std::string> grid{"--xmin", "0.8", "--xmax", "3.0", "--points", "40", "--mass", "0.979593",
                                        "--format", "csv"};
    const std::string problem = (std::filesystem::path(::testing::TempDir()) / "formula-scan.json").string();
    // C6 has to be among the parameters, as --vary takes only keys the problem has. At 0 the added
    // term vanishes and the curve is a plain Morse well.
    std::ofstream(problem) << R"({"source": "formula", "expr": "De*(1-exp(-a*(x-re)))^2 - C6/x^6",
                                 "params": {"De": 37244, "a": 1.8677, "re": 1.2746, "C6": 0}})";
    const std::vector<std::string> c6{"0", "20000", "40000"};
    // The columns of solve's CSV with the varied parameter in front and the shift behind; the loop
    // below gives its rows the same frame.
    std::string expected = "C6,v,E_cm-1,E_minus_E0_cm-1,spacing_cm-1,x_mean_A,x_rms_A,shift_cm-1\n";
    for (const std::string& value : c6) {
        const test::CliRun one = runQuorinCli(with({"solve", problem, "--param", "C6=" + value}, grid));
        ASSERT_EQ(one.code, 0) << one.err;
        std::istringstream in(one.out);
        std::string line;
        std::getline(in, line); // header
        // Level rows end at the comment that starts with "# vmin", which is not part of the scan's
        // output. A row "0,..." of the run with 20000 becomes "20000,0,...,0".
        while (std::getline(in, line) && !line.starts_with("# vmin"))
            expected += value + "," + line + ",0\n"; // a formula keeps V as given: no shift
    }
    // Two jobs may finish in another order, but the rows must still come out in the order of the
    // values given.
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        const test::CliRun scan = runQuorinCli(with({"scan", problem, "--vary", "C6=0,20000,40000", "-j", jobs}, grid));
        ASSERT_EQ(scan.code, 0) << scan.err;
        EXPECT_EQ(scan.out, expected);
    }
    // Differs from C6 in letter case only, so it has to be refused with a suggestion and not
    // quietly accepted.
    const test::CliRun typo = runQuorinCli(with({"scan", problem, "--vary", "c6=1,2"}, grid));
    EXPECT_EQ(typo.err, "quorin-cli: --vary c6: not a key of this problem; did you mean C6?\n");
}

} // namespace
} // namespace quorin
