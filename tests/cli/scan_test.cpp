// A scan is the same runs as one solve per combination, in the order of the combinations,
// whatever the number of threads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/cli_run.h"
#include "text/json_writer.h"

namespace quorin {
namespace {

using test::runQuorinCli;

// The expected text comes from six separate solve runs, three masses by two point counts. The scan
// must match it byte for byte, so a change in digits, order or heading fails the test.
TEST(CliScan, EqualsTheRunsOneByOneInOrder)
{
    const std::string problem = (std::filesystem::path(::testing::TempDir()) / "scan.json").string();
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // the program reads it.
    std::ofstream(problem) << R"({"source": "morse", "params": {"Re": 1.2746, "beta": 1.8677, "De": 37244},
                                 "xmin": 0.8, "xmax": 3.0, "points": 20, "mass": 0.979593})";
    // Keep both lists the same, in values and order, as the --vary texts given to the scan below.
    const std::vector<double> masses{0.979593, 0.981077, 1.5};
    const std::vector<double> points{20, 36};

    // One solve per combination, the first --vary key varying slowest.
    std::string expected = "mass,points,v,E_cm-1,E_minus_E0_cm-1,spacing_cm-1,x_mean_A,x_rms_A,shift_cm-1\n";
    for (const double m : masses) {
        for (const double n : points) {
            const test::CliRun one = runQuorinCli(
                {"solve", problem, "--mass", roundTripText(m), "--points", roundTripText(n), "--format", "csv"});
            ASSERT_EQ(one.code, 0) << one.err;
            std::istringstream in(one.out);
            std::string line;
            std::getline(in, line); // header
            // Solve's output from "# vmin" on is left out. For mass 0.981077 and 36 points, a row
            // becomes "0.981077,36," then solve's own row, then ",0".
            while (std::getline(in, line) && !line.starts_with("# vmin"))
                expected += roundTripText(m) + "," + roundTripText(n) + "," + line + ",0\n"; // a Morse: no shift
        }
    }

    // With two threads a later combination may finish first, and the rows must still come out in
    // the order of the combinations.
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        const test::CliRun scan = runQuorinCli({"scan", problem, "--vary", "mass=0.979593,0.981077,1.5", "--vary",
                                                "points=20,36", "--format", "csv", "-j", jobs});
        ASSERT_EQ(scan.code, 0) << scan.err;
        EXPECT_EQ(scan.out, expected);
        EXPECT_EQ(scan.err, ""); // not a terminal: no progress bar
    }
}

// With points=20,21 and with xmin=0.9,1.8 the first value is acceptable and only the second is
// refused. The empty standard output therefore shows that no result was written before the later
// value was checked.
TEST(CliScan, EveryCombinationIsCheckedBeforeAnyRun)
{
    const std::string problem = (std::filesystem::path(::testing::TempDir()) / "scan-errors.json").string();
    // Only points is set here, so the xmax of 1.8 in the fourth message is the program's default
    // and the text depends on it.
    std::ofstream(problem) << R"({"points": 20})";
    struct Case {
        std::vector<std::string> vary;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"--vary", "mas=1,2"}, "--vary mas: not a key of this problem; did you mean mass?"},
        {{"--vary", "mass=1,2", "--vary", "points=20,21"}, "--vary points (21): the number of points must be even"},
        {{"--vary", "mass=1,1.2.3"}, "--vary mass: '1.2.3' is not a number (digits with an optional sign, '.' and "
                                     "exponent)"},
        {{"--vary", "xmin=0.9,1.8"},
         "--vary xmin (1.8) and the default xmax (1.8): the range ends must be two different finite numbers (A)"},
        // A value that is not scanned is refused with the first combination that uses it.
        {{"--vary", "points=30,40", "--mass", "0"}, "--vary points=30: --mass (0): the mass must be a number above 0 (amu)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"scan", problem};
        args.insert(args.end(), c.vary.begin(), c.vary.end());
        const test::CliRun run = runQuorinCli(args);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.err, "quorin-cli: " + c.message + "\n");
        EXPECT_EQ(run.out, "");
    }
}

} // namespace
} // namespace quorin
