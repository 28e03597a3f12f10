// Results and eigenvector files read back: every number the same double as the run's, the
// columns where a spreadsheet or plotting program looks for them, TAB for .tsv names.
#include <charconv>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/level_check.h"
#include "engine/solve.h"
#include "text/result_files.h"

namespace quorin {
namespace {

using Table = std::vector<std::vector<std::string>>;

// The lines of a text that are not comments, cut at the separator.
Table readTable(const std::string& text, char separator, std::vector<std::string>* comments = nullptr)
{
    // Comment lines go to the optional list whole, with their # kept, and never become rows, so
    // row 0 is the heading wherever the comments stand in the text.
    Table table;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("#")) {
            if (comments)
                comments->push_back(line);
            continue;
        }
        std::vector<std::string> cells;
        std::size_t start = 0;
        // Empty cells are kept, also after a trailing separator: "a,,b" gives three cells. The
        // checks for blank cells and for row width depend on this.
        for (;;) {
            const std::size_t end = line.find(separator, start);
            // On the last cell end is npos, so end - start is a huge count; substr cuts it to what
            // is left of the line.
            cells.push_back(line.substr(start, end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        table.push_back(cells);
    }
    return table;
}

double number(const std::string& text)
{
    // from_chars ignores the locale and returns the nearest double, which is what allows exact
    // comparison with the run's values. The whole cell must be consumed, so an empty cell or
    // trailing text fails the check; the failure is not fatal and the test goes on.
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
    return value;
}

// Solves the default problem with only the number of grid points changed. If solve returns
// anything other than a Result, std::get throws and the calling test fails.
Result solved(double points)
{
    Problem p;
    p.grid.points = points;
    SolveOutcome out = solve(p);
    return std::get<Result>(std::move(out));
}

TEST(ResultFiles, SeparatorFollowsTheName)
{
    EXPECT_EQ(tableSeparator("levels.tsv"), '\t');
    EXPECT_EQ(tableSeparator("LEVELS.TSV"), '\t');
    EXPECT_EQ(tableSeparator("levels.csv"), ',');
    EXPECT_EQ(tableSeparator("levels"), ',');
    // A bare "tsv" has no dot and so no extension; it falls back to the comma.
    EXPECT_EQ(tableSeparator("tsv"), ',');
}

TEST(ResultFiles, ResultsReadBackToTheRunsDoubles)
{
    const Result r = solved(30);
    const int levels = 10;
    // Two calculated values for ten levels: rows 0 and 1 get Calc E(v) and Diff, and the later
    // rows must leave both cells blank.
    const FitColumns fit{{100.25, 300.5}};
    // The settings text spans several lines on purpose. Each of them needs its own # prefix, or a
    // reader would take it for a table row.
    const ResultsFileHeader header{"Quorin 1.01", "2024-05-01T12:00:00Z", "{\n  \"source\": \"morse\"\n}"};
    for (const char sep : {',', '\t'}) {
        // Traced as a number because a tab would not show in the failure message.
        SCOPED_TRACE(static_cast<int>(sep));
        std::vector<std::string> comments;
        const Table t = readTable(resultsFileText(r, levels, fit, header, sep), sep, &comments);
        ASSERT_GE(comments.size(), 4u);
        EXPECT_EQ(comments[0], "# Quorin 1.01 results, written 2024-05-01T12:00:00Z");
        EXPECT_EQ(comments[2], "# {");
        EXPECT_EQ(comments[3], "#   \"source\": \"morse\"");

        ASSERT_EQ(t.size(), 1u + levels);
        EXPECT_EQ(t[0], (std::vector<std::string>{"v", "E(v)", "E(v)-E(0)", "E(v)-E(v-1)", "<x>", "sqrt<x^2>",
                                                  "Calc E(v)", "Diff", "status"}));
        // The status column is checked against classifyLevels called with the same result and
        // level count.
        const LevelHints hints = classifyLevels(r, levels);
        for (int v = 0; v < levels; ++v) {
            SCOPED_TRACE(v);
            const auto& row = t[static_cast<std::size_t>(v + 1)];
            const auto i = static_cast<std::size_t>(v);
            ASSERT_EQ(row.size(), 9u);
            EXPECT_EQ(row[0], std::to_string(v));
            EXPECT_EQ(number(row[1]), r.levels()[i]);
            EXPECT_EQ(number(row[2]), r.levels()[i] - r.levels()[0]);
            // The lowest level has no neighbour below, so its spacing is blank, not zero.
            if (v == 0)
                EXPECT_EQ(row[3], "");
            else
                EXPECT_EQ(number(row[3]), r.levels()[i] - r.levels()[i - 1]);
            EXPECT_EQ(number(row[4]), r.xMean()[i]);
            EXPECT_EQ(number(row[5]), r.xRms()[i]);
            if (v < 2) {
                EXPECT_EQ(number(row[6]), fit.calc[i]);
                // The file's Diff agrees with its own E(v) column.
                EXPECT_EQ(number(row[7]), fit.calc[i] - number(row[1]));
            } else {
                EXPECT_EQ(row[6], "");
                EXPECT_EQ(row[7], "");
            }
            const char* status = hints.levels[i].kind == LevelClass::Confined      ? "confined"
                                 : hints.levels[i].kind == LevelClass::TouchesEdge ? "touches-edge"
                                                                                   : "not-bound";
            EXPECT_EQ(row[8], status);
        }
    }
    // The column names are the first line: readers that take the first line as names
    // (numpy's names=True, a spreadsheet) must not meet a comment first.
    const std::string text = resultsFileText(r, levels, fit, header, ',');
    EXPECT_TRUE(text.starts_with("v,E(v),")) << text.substr(0, 40);
    // Without a fit there are no fit columns.
    const Table plain = readTable(resultsFileText(r, levels, std::nullopt, header, ','), ',');
    // The nine columns less Calc E(v) and Diff; status stays last.
    EXPECT_EQ(plain[0].size(), 7u);
    EXPECT_EQ(plain[0].back(), "status");
}

TEST(ResultFiles, EigenvectorsHaveARowPerGridPointAndAColumnPerLevel)
{
    const Result r = solved(24);
    const int levels = 8;
    const Table t = readTable(eigenvectorFileText(r, levels, ','), ',');
    ASSERT_EQ(t.size(), 1u + 24u);
    std::vector<std::string> heading{"x (A)", "V (cm-1)"};
    for (int v = 0; v < levels; ++v)
        heading.push_back("psi_" + std::to_string(v));
    EXPECT_EQ(t[0], heading);
    for (std::size_t i = 0; i < 24; ++i) {
        const auto& row = t[i + 1];
        ASSERT_EQ(row.size(), heading.size());
        EXPECT_EQ(number(row[0]), r.x()[i]);
        EXPECT_EQ(number(row[1]), r.V()[i]);
        // The first two columns hold x and V, so level v stands in column v + 2.
        for (int v = 0; v < levels; ++v)
            EXPECT_EQ(number(row[static_cast<std::size_t>(v) + 2]), r.vector(v)[i]);
    }
}

// The integral normalisation is the sum one divided by sqrt(dx), so that the rectangle rule
// sum psi^2 dx gives 1; both files state which one they hold after the rows.
TEST(ResultFiles, IntegralAndSumNormalisationsAgree)
{
    Problem p;
    p.grid = Grid{0.9, 1.8, 40};
    const Result r = std::get<Result>(solve(p));
    // 40 points enclose 39 intervals, so dx = 0.9 / 39 = 0.0230769 and the integral columns are
    // about 6.583 times the sum columns.
    const double dx = (1.8 - 0.9) / 39.0;
    const ResultsFileHeader header{"Quorin 1.01", "2024-05-01T12:00:00Z", "{}"};
    const int levels = 5;
    std::vector<std::string> sumNotes, integralNotes;
    const Table sum = readTable(eigenvectorFileText(r, levels, ',', VectorNormalization::Sum, &header), ',', &sumNotes);
    const Table integral =
        readTable(eigenvectorFileText(r, levels, ',', VectorNormalization::Integral, &header), ',', &integralNotes);
    ASSERT_EQ(sum.size(), 41u);
    ASSERT_EQ(integral.size(), 41u);
    EXPECT_EQ(sum[0], integral[0]);
    for (int v = 0; v < levels; ++v) {
        SCOPED_TRACE(v);
        const auto c = static_cast<std::size_t>(v) + 2;
        double sumSquares = 0, integralSquares = 0;
        // Row 0 is the heading, so table row i belongs to grid point i - 1.
        for (std::size_t i = 1; i <= 40; ++i) {
            const double a = number(sum[i][c]);
            const double b = number(integral[i][c]);
            EXPECT_EQ(a, r.vector(v)[i - 1]); // Sum is the run's own doubles
            // This column comes from a division and may differ in the last digits, hence a
            // tolerance where the sum column is compared exactly.
            EXPECT_NEAR(b, a / std::sqrt(dx), 1e-14);
            sumSquares += a * a;
            integralSquares += b * b * dx;
        }
        EXPECT_NEAR(sumSquares, 1.0, 1e-12);
        EXPECT_NEAR(integralSquares, 1.0, 1e-12);
    }
    EXPECT_EQ(sumNotes.back(), "# normalisation: sum over the grid points of psi^2 = 1");
    EXPECT_EQ(integralNotes.back(),
              "# normalisation: integral of psi^2 dx = 1 with x in angstrom (psi in angstrom^-1/2)");
    // Without a header the file is the table alone, as before.
    EXPECT_EQ(eigenvectorFileText(r, levels, ',').find('#'), std::string::npos);
}

TEST(ResultFiles, NormalizationNames)
{
    // Every name must lead back to its own value. The refused names show that matching is exact: a
    // capital letter or a trailing blank is enough to give nullopt.
    for (const VectorNormalization n : {VectorNormalization::Sum, VectorNormalization::Integral})
        EXPECT_EQ(normalizationFromName(normalizationName(n)), n);
    for (const char* bad : {"", "Sum", "integral ", "max"})
        EXPECT_EQ(normalizationFromName(bad), std::nullopt) << bad;
}

} // namespace
} // namespace quorin
