// Clipboard export texts: the selected part of the level table, and the grid,
// levels and eigenvectors of a run, TAB after every cell and CR LF after every line.
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/core/clipboard_commands.h"
#include "gui/core/grid_control.h"
#include "support/fake_services.h"
#include "text/number_text.h"

namespace quorin {
namespace {

// ---- Table text ------------------------------------------------------------------------------

/// Grid1 as the run lays it out: headings in row 0, the level number in column 0 and
/// "r<row>c<col>" in the other cells; row 2 column 4 left empty.
MemoryGrid levelTable(int rows)
{
    // The row count includes the heading, so levelTable(7) holds levels 0 to 5.
    MemoryGrid g(rows, 6);
    const char* headings[] = {"v", "E(v)", "E(v)-E(0)", "E(v)-E(v-1)", "Calc E(v)", "Diff"};
    for (int c = 0; c < 6; ++c)
        g.setCellText(0, c, headings[c]);
    for (int r = 1; r < rows; ++r) {
        g.setCellText(r, 0, std::to_string(r - 1));
        for (int c = 1; c < 6; ++c)
            g.setCellText(r, c, "r" + std::to_string(r) + "c" + std::to_string(c));
    }
    // An empty cell must still be exported with its TAB, or the cells after it would move one
    // column to the left.
    g.setCellText(2, 4, "");
    return g;
}

struct TableCase {
    const char* name;
    // The order is first row, last row, first column, last column: {1, 4, 1, 5} is rows 1 to 4 of
    // columns 1 to 5.
    GridSelection selection;
    const char* expected;
};

// The heading row and column 0 lead the text whatever is selected, and appear once even when the
// selection covers them. In the 7 by 6 table the selection {6, 40, 5, 9} shrinks to the single
// cell in row 6, column 5.
TEST(TableText, SelectionCasesOfPart45)
{
    const TableCase cases[] = {
        {"single cell row 3 col 2", {3, 3, 2, 2},
         "v\tE(v)-E(0)\t\r\n"
         "2\tr3c2\t\r\n"},
        {"rows 1-4 cols 1-5: the whole table up to row 4", {1, 4, 1, 5},
         "v\tE(v)\tE(v)-E(0)\tE(v)-E(v-1)\tCalc E(v)\tDiff\t\r\n"
         "0\tr1c1\tr1c2\tr1c3\tr1c4\tr1c5\t\r\n"
         "1\tr2c1\tr2c2\tr2c3\t\tr2c5\t\r\n"
         "2\tr3c1\tr3c2\tr3c3\tr3c4\tr3c5\t\r\n"
         "3\tr4c1\tr4c2\tr4c3\tr4c4\tr4c5\t\r\n"},
        {"rows 5-6: the heading line and rows 5 and 6 only", {5, 6, 1, 5},
         "v\tE(v)\tE(v)-E(0)\tE(v)-E(v-1)\tCalc E(v)\tDiff\t\r\n"
         "4\tr5c1\tr5c2\tr5c3\tr5c4\tr5c5\t\r\n"
         "5\tr6c1\tr6c2\tr6c3\tr6c4\tr6c5\t\r\n"},
        {"columns 3-4 of rows 2-2: column 0, then the selected columns", {2, 2, 3, 4},
         "v\tE(v)-E(v-1)\tCalc E(v)\t\r\n"
         "1\tr2c3\t\t\r\n"},
        {"the heading row itself selected", {0, 0, 0, 1},
         "v\tE(v)\t\r\n"},
        {"a selection past the last row is cut to the table", {6, 40, 5, 9},
         "v\tDiff\t\r\n"
         "5\tr6c5\t\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryGrid g = levelTable(7);
        g.setSelection(c.selection);
        EXPECT_EQ(tableText(g), c.expected);
        // The export must leave the selection as the user set it, even the one reaching past the
        // table, which is cut for the text only.
        const GridSelection after = g.selection();
        EXPECT_EQ(after.startRow, c.selection.startRow);
        EXPECT_EQ(after.endRow, c.selection.endRow);
        EXPECT_EQ(after.startCol, c.selection.startCol);
        EXPECT_EQ(after.endCol, c.selection.endCol);
    }
}

// ---- Eigenvector text ------------------------------------------------------------------------

std::vector<std::string> split(const std::string& text, const std::string& sep)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(sep, start)) != std::string::npos; start = at + sep.size())
        parts.push_back(text.substr(start, at - start));
    // The rest after the last separator is added even when empty: "a\tb\t" gives "a", "b" and "".
    // Callers therefore drop the last part or count one more.
    parts.push_back(text.substr(start));
    return parts;
}

/// A completed run's results written by hand, 1-based as the kernels fill them: the default
/// grid 0.9..1.8 angstrom.
std::unique_ptr<Workspace> handRun(int n)
{
    auto s = std::make_unique<Workspace>(n);
    const double xmin = 0.9;
    const double xmax = 1.8;
    for (int j = 1; j <= n; ++j)
        s->xgrid[j] = xmin + (j - 1) * (xmax - xmin) / (n - 1);
    for (int i = 1; i <= n; ++i) {
        // Levels are 4000 apart, so for n = 20 the last is 2201.6 + 19 * 4000 = 78201.6.
        s->d[i] = 2201.6 + 4000.0 * (i - 1);
        // The column i is the level and the row j the grid point; the export writes one column of
        // hmat as one line of text.
        for (int j = 1; j <= n; ++j)
            s->hmat(j, i) = std::sin(0.1 * i * j) / std::sqrt(n / 2.0);
    }
    return s;
}

/// The hand-written arrays as the engine's snapshot of a run.
Result asRun(const Workspace& w)
{
    // The workspace is copied, so a test can still compare the text with its own arrays
    // afterwards.
    return Result(Problem{}, Workspace(w), std::nullopt);
}

TEST(EigenvectorText, LayoutOfAnN20Run)
{
    const int n = 20;
    auto s = handRun(n);
    // The first three components of level 0 show the pattern's edge cases: rounding at six places,
    // no zero before the point, and a bare "." for zero.
    s->hmat(1, 1) = -0.12345678;
    s->hmat(2, 1) = 0.5;
    s->hmat(3, 1) = 0;
    const std::string text = eigenvectorText(asRun(*s), n);

    // Without two characters, size() - 2 would wrap around and substr would throw.
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    std::vector<std::string> lines = split(text, "\r\n");
    ASSERT_EQ(lines.back(), ""); // the last line is ended too
    lines.pop_back();
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0].rfind("n\tEigenValue\t.9\t", 0), 0u);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        SCOPED_TRACE(l);
        ASSERT_EQ(lines[l].back(), '\t'); // TAB after every cell, the last one too
        std::vector<std::string> cells = split(lines[l], "\t");
        cells.pop_back();
        // Two leading cells, the level number and the eigenvalue, and then one for each of the 20
        // grid points.
        ASSERT_EQ(cells.size(), 22u);
        if (l > 0) {
            EXPECT_EQ(cells[0], std::to_string(l - 1)); // v = 0 .. 19
            EXPECT_EQ(cells[1], format(s->d[l], "#####.#"));
        }
    }
    const std::vector<std::string> first = split(lines[1], "\t");
    EXPECT_EQ(first[0], "0");
    EXPECT_EQ(first[1], "2201.6");
    EXPECT_EQ(first[2], "-.123457");
    EXPECT_EQ(first[3], ".5");
    EXPECT_EQ(first[4], ".");
    EXPECT_EQ(split(lines[20], "\t")[1], "78201.6");
    EXPECT_EQ(split(lines[0], "\t")[21], "1.8");
}

TEST(EigenvectorText, GridPointAtOneAngstromKeepsItsPoint)
{
    auto s = handRun(20);
    s->xgrid[3] = 1.0;
    // Cells 0 and 1 are the captions, so xgrid[j] is heading cell j + 1 and xgrid[3] is cell 4.
    const std::vector<std::string> heading = split(split(eigenvectorText(asRun(*s), 20), "\r\n")[0], "\t");
    EXPECT_EQ(heading[4], "1.");
}

TEST(EigenvectorText, PointCountOutsideTheRun)
{
    auto s = handRun(20);
    EXPECT_EQ(eigenvectorText(asRun(*s), 0), "");
    EXPECT_EQ(eigenvectorText(asRun(*s), -4), "");
    const std::string all = eigenvectorText(asRun(*s), 100000); // never reads past the run's N
    EXPECT_EQ(split(all, "\r\n").size(), 21u + 1u);
    // and the window's button never past its 711 points
    WindowState window;
    // A run of 712 points is one more than the button exports: 711 levels and the heading make 712
    // lines, and split adds the empty rest.
    window.result = std::make_shared<const Result>(asRun(*handRun(712)));
    test::FakeServices services;
    ClipboardActions(window, services).copyVectors();
    EXPECT_EQ(split(services.clipboard, "\r\n").size(), 712u + 1u);
}

// The export is byte for byte the text of format() for every number, and format()'s integer
// route agrees with the exact-digit route, on random values and on ties and their neighbours.
TEST(EigenvectorText, EqualsFormatOfEveryNumber)
{
    const int n = 60;
    auto s = std::make_unique<Workspace>(711);
    // The fixed seed repeats the same values on every run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937_64 rng(20240611);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> octave(-30, 3);
    // Some entries are exact ties in binary: 0.0078125 is 2^-7, so its seventh decimal is a true
    // 5. Others, such as 0.5e-6, have no exact double and only lie close to a tie, which is where
    // a shortcut in rounding would go wrong.
    std::vector<double> special = {
        0.0000005, -0.0000005, 0.5e-6, std::nextafter(0.5e-6, 1.0), std::nextafter(0.5e-6, 0.0),
        -std::nextafter(0.5e-6, 1.0), 0.0000015, 0.0000025, 0.1234565, -0.1234565, 0.0078125,
        -0.0078125, 0.5, -0.5, 0.25, 1.0, -1.0, 0.9999995, 0.99999949999999995, 0.0, -0.0,
        1e-300, -1e-300, 5e-324, 0.015625, 0.000005, 1.000005, 1234.55, 1234.56, 0.05, -0.05,
        0.25, 99999.95, 1e20, -1e20, 4503599627370495.5, 7.5e-7, 2.5e-7,
    };
    // Index 0 and the entries past n are filled too, so reading outside 1..n would put foreign
    // numbers into the text.
    for (int i = 0; i <= 711; ++i) {
        s->xgrid[i] = 3 * unit(rng);
        s->d[i] = 1e5 * std::fabs(unit(rng));
        for (int j = 0; j <= 711; ++j)
            s->hmat(j, i) = std::ldexp(unit(rng), octave(rng));
    }
    // ties and their neighbours in every column, among the grid and the levels too
    for (std::size_t k = 0; k < special.size(); ++k) {
        // The remainders keep each position within the 1..n that is exported: k = 9 goes to
        // hmat(4, 10), xgrid[10] and d[28].
        const int i = 1 + static_cast<int>(k) % n;
        const int j = 1 + static_cast<int>(k * 7) % n;
        s->hmat(j, i) = special[k];
        s->xgrid[1 + k % n] = special[k];
        s->d[1 + (k * 3) % n] = special[k];
    }

    std::string viaFormat;
    std::string viaExact;
    // Adds each number to both expected texts at once, so they can differ only in how a number is
    // formatted, not in the order of cells.
    auto add = [&](double v, const char* pattern) {
        viaFormat += format(v, pattern) + '\t';
        viaExact += detail::formatExact(v, pattern) + '\t';
    };
    viaFormat = viaExact = "n\tEigenValue\t";
    for (int j = 1; j <= n; ++j)
        add(s->xgrid[j], "###.#####");
    viaFormat += "\r\n";
    viaExact += "\r\n";
    for (int i = 1; i <= n; ++i) {
        add(i - 1, "0");
        add(s->d[i], "#####.#");
        for (int j = 1; j <= n; ++j)
            add(s->hmat(j, i), "##.######");
        viaFormat += "\r\n";
        viaExact += "\r\n";
    }
    const std::string text = eigenvectorText(asRun(*s), n);
    EXPECT_EQ(text, viaFormat);
    EXPECT_EQ(text, viaExact);
}

TEST(EigenvectorText, FastRouteEqualsExactRouteOnManyRandomDoubles)
{
    // Must stay in the same order as names below: index p picks the prepared pattern for the fast
    // route and its text for the exact one.
    const FormatPattern patterns[] = {FormatPattern("##.######"), FormatPattern("###.#####"),
                                      FormatPattern("#####.#")};
    const char* names[] = {"##.######", "###.#####", "#####.#"};
    std::mt19937_64 rng(99);
    std::uniform_int_distribution<std::uint64_t> bits;
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> octave(-40, 20);
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // is 317 characters.
    std::vector<char> buf(400);
    for (int i = 0; i < 200000; ++i) {
        double v;
        if (i % 4 == 0) { // any finite double
            // Random bits with all exponent bits set are NaN or infinity, so those are drawn
            // again.
            do
                v = std::bit_cast<double>(bits(rng));
            while (!std::isfinite(v));
        } else if (i % 4 == 1) { // a tie at 1, 5 or 6 places, nudged by up to 2 ulps
            // As 3 and 4 share no factor, all three places come up in turn: i = 1 gives 5, i = 5
            // gives 1 and i = 9 gives 6.
            const int places = i % 3 == 0 ? 6 : (i % 3 == 1 ? 5 : 1);
            // For example 123456.5 / 10^6 is 0.1234565, halfway between two six-place numbers as
            // nearly as a double allows.
            double t = (std::floor(unit(rng) * 1e6) + 0.5) / std::pow(10.0, places);
            // k is 0 to 4 and steps only while above 2: 0, 1 and 2 leave t alone, 3 moves it one
            // ulp and 4 two. The second loop does the same downwards and may undo this.
            for (int k = static_cast<int>(bits(rng) % 5); k > 2; --k)
                t = std::nextafter(t, 1e9);
            for (int k = static_cast<int>(bits(rng) % 5); k > 2; --k)
                t = std::nextafter(t, -1e9);
            v = t;
        } else {
            v = std::ldexp(unit(rng), octave(rng));
        }
        for (int p = 0; p < 3; ++p) {
            // write returns the length, which bounds the string; characters left in the buffer by
            // a longer number before are not picked up.
            const std::string fast(buf.data(), patterns[p].write(buf.data(), v));
            ASSERT_EQ(fast, detail::formatExact(v, names[p])) << names[p] << " " << v;
        }
    }
}

} // namespace
} // namespace quorin
