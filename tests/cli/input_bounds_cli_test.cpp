// Inputs quorin-cli once misread or took without bound: each is refused with one sentence that
// names it and says what it must be; lists up to the engine's limit are read, and a range given
// for a point list is the grid the run uses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/cli_run.h"

namespace quorin {
namespace {

using test::runQuorinCli;

std::string writeFile(const std::string& name, const std::string& text)
{
    const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

// "first,first+step,..." with count values.
std::string valueList(double first, double step, int count)
{
    std::string list;
    for (int i = 0; i < count; ++i)
        list += (i > 0 ? "," : "") + std::to_string(first + i * step);
    return list;
}

// A point list of n points, x from 0.5 in steps of 0.001 (a harmonic well at 0.5 + n/2000).
std::string pointList(int n)
{
    std::string text = std::to_string(n) + "\n";
    for (int i = 0; i < n; ++i) {
        const double x = 0.5 + 0.001 * i;
        const double d = x - (0.5 + n / 2000.0);
        text += std::to_string(x) + " " + std::to_string(1e6 * d * d) + "\n";
    }
    return text;
}

TEST(CliInputBounds, RefusedWithTheirSentence)
{
    const std::string scanFile = writeFile("bounds_scan.json", R"({"source": "morse"})");
    struct Case {
        std::vector<std::string> args;
        std::string input; // standard input, for --points-file -
        std::string message;
    };
    const Case cases[] = {
        // Point lists that were misread with exit 0.
        {{"solve", "--points-file", "-"}, "3\n1 10\n2 5\n3 7\n4 9\n5 20\n",
         "--points-file -: line 1: the count announces 3 points, but the file holds 5"},
        {{"solve", "--points-file", "-"}, "3\n1 10 3\n2 5 3\n3 7 4\n",
         "--points-file -: line 2: expected two numbers (x and V), found three"},
        {{"solve", "--points-file", "-"}, "1.0 nan\n1.1 20\n1.2 30\n", "--points-file -: line 1: expected two numbers, found 'nan'"},
        {{"solve", "--points-file", "-"}, "1.0 1e400\n1.1 20\n1.2 30\n",
         "--points-file -: line 1: expected two numbers, found '1e400'"},
        {{"solve", "--points-file", "-"}, "1\n1.0 5\n",
         "--points-file -: the file holds only one point; a potential curve needs at least two"},
        {{"solve", "--points-file", "-"}, std::string(9u << 20, '0'),
         "--points-file -: too large for a potential file (at most 8 MB)"},
        // Masses no particle has: numbers of no meaning, or a failed run, before.
        {{"solve", "--mass", "1e-300"}, "", "--mass (1e-300): the reduced mass must be from 1e-6 to 1e6 amu"},
        {{"solve", "--mass", "1e-320"}, "", "--mass (1e-320): the reduced mass must be from 1e-6 to 1e6 amu"},
        {{"solve", "--mass", "2e6"}, "", "--mass (2e+06): the reduced mass must be from 1e-6 to 1e6 amu"},
        // Whole numbers that were rounded.
        {{"thermo", "--sigma", "1.5"}, "", "--sigma: '1.5' must be a whole number from 1 to 32767"},
        {{"thermo", "--max-level", "2.5"}, "", "--max-level: Max level used must be a whole number from 1 to 32767."},
        {{"fit", "--vmax", "2.5"}, "", "--vmax: '2.5' must be a whole number of 0 or more (the highest v fitted)"},
        {{"solve", "--levels", "2.5"}, "", "--levels: '2.5' must be a whole number of 1 or more, all or bound"},
        // A repeat kept the last value.
        {{"solve", "--param", "Re=1", "--param", "Re=2"}, "", "--param Re: given twice"},
        // 400 x 260 combinations.
        {{"scan", scanFile, "--vary", "mass=" + valueList(1, 0.01, 400), "--vary", "points=" + valueList(10, 2, 260)}, "",
         "--vary: 400 x 260 values make more than 100000 combinations, the most one scan runs; split the scan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const test::CliRun run = runQuorinCli(c.args, c.input);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.err, "quorin-cli: " + c.message + "\n");
        EXPECT_EQ(run.out, "");
    }
}

// A NUL cuts a text short where the operating system or a parser reads it, and a line break
// splits the message that echoes it: every text option is refused with the place.
TEST(CliInputBounds, AControlCharacterInAnyTextIsRefusedWithItsPlace)
{
    const std::string nul(1, '\0');
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"solve", "--source", "formula", "--expr", "x" + nul + "+1000"},
         "--expr: the text holds a control character (U+0000) at character 2"},
        {{"solve", "--source", "formula", "--expr", "a*x", "--param", "a" + nul + "=1"},
         "--param: the text holds a control character (U+0000) at character 2"},
        {{"solve", "--points-file=pts.txt" + nul + "junk"},
         "--points-file: the text holds a control character (U+0000) at character 8"},
        {{"solve", "--file", "p\njson"}, "--file: the text holds a control character (U+000A) at character 2"},
        {{"solve", "-o", "out\x1b.txt"}, "-o: the text holds a control character (U+001B) at character 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const test::CliRun run = runQuorinCli(c.args);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.err, "quorin-cli: " + c.message + "\n");
        EXPECT_EQ(run.out, "");
    }
}

TEST(CliInputBounds, ListsUpToTheEnginesLimitAreRead)
{
    // 1000 points: past the window's 711, from standard input and inline in a problem file.
    const std::string list = pointList(1000);
    const test::CliRun piped = runQuorinCli({"solve", "--points-file", "-", "--points", "40", "--levels", "1"}, list);
    EXPECT_EQ(piped.code, 0) << piped.err;

    std::string data;
    for (int i = 0; i < 1000; ++i)
        data += std::string(i > 0 ? "," : "") + "[" + std::to_string(0.5 + 0.001 * i) + "," +
                std::to_string(1e6 * (0.001 * i - 0.5) * (0.001 * i - 0.5)) + "]";
    const std::string file = writeFile("bounds_inline.json", R"({"source": "points", "points": 40, "data": [)" + data + "]}");
    const test::CliRun inlined = runQuorinCli({"solve", file, "--levels", "1"});
    EXPECT_EQ(inlined.code, 0) << inlined.err;
}

TEST(CliInputBounds, AGivenRangeIsTheGridOfAnEvenList)
{
    // Ten points exactly 0.125 apart, as many as the grid's: without a range they are the
    // grid; a range given is resampled onto, and "problem" states the grid used either way.
    std::string list = "10\n";
    for (int i = 0; i < 10; ++i) {
        const double x = 0.75 + 0.125 * i;
        list += std::to_string(x) + " " + std::to_string(20000 * (x - 1.25) * (x - 1.25)) + "\n";
    }
    const std::string path = writeFile("bounds_even.txt", list);
    struct Case {
        std::vector<std::string> range;
        double xmin, xmax;
    };
    const Case cases[] = {
        {{}, 0.75, 1.875},
        {{"--xmin", "0.8", "--xmax", "1.6"}, 0.8, 1.6},
        {{"--xmin", "0.8"}, 0.8, 1.875},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"solve", "--points-file", path, "--points", "10", "--format", "json", "--vectors"};
        args.insert(args.end(), c.range.begin(), c.range.end());
        const test::CliRun run = runQuorinCli(args);
        ASSERT_EQ(run.code, 0) << run.err;
        const nlohmann::json j = nlohmann::json::parse(run.out);
        SCOPED_TRACE(j["problem"].dump());
        EXPECT_EQ(j["problem"]["xmin"].get<double>(), c.xmin);
        EXPECT_EQ(j["problem"]["xmax"].get<double>(), c.xmax);
        EXPECT_DOUBLE_EQ(j["x"].front().get<double>(), c.xmin);
        EXPECT_DOUBLE_EQ(j["x"].back().get<double>(), c.xmax);
    }
}

} // namespace
} // namespace quorin
