// The window and the engine give the same run: for each of the six sources, the problem is
// set up in the window's fields and solved by Start, and the same problem, typed by hand, is
// solved by the engine. Every cell of both tables must be the engine's numbers in the window's
// formats, and every level, grid point and eigenvector component the same bits.
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "engine/solve.h"
#include "text/number_text.h"
#include "window_fixture.h"

namespace quorin::test {
namespace {

class EngineIdentity : public WindowTest {
protected:
    // The grid as the window's fields show it after the source was chosen.
    Grid windowGrid()
    {
        return Grid{strictNumber(text("Text1").toStdString()).value(), strictNumber(text("Text2").toStdString()).value(),
                    strictNumber(text("Text7").toStdString()).value()};
    }

    void compare(const Problem& p)
    {
        start();
        ASSERT_TRUE(services.messages.empty()) << services.messages[0].text;
        const SolveOutcome out = solve(p);
        ASSERT_TRUE(std::holds_alternative<Result>(out));
        const Result& r = std::get<Result>(out);
        const int n = r.points();
        ASSERT_TRUE(window->state().result);
        const Result& s = *window->state().result;
        ASSERT_EQ(s.points(), n);

        const auto grid1 = cells(window->levelGrid());
        const auto grid2 = cells(window->expectationGrid());
        ASSERT_EQ(static_cast<int>(grid1.size()), n / 3 + 1);
        for (int v = 0; v < n / 3; ++v) {
            SCOPED_TRACE(v);
            const auto i = static_cast<std::size_t>(v);
            const auto& row1 = grid1[i + 1];
            const auto& row2 = grid2[i + 1];
            EXPECT_EQ(row1[0], std::to_string(v));
            EXPECT_EQ(row1[1], format(r.levels()[i], "0.0"));
            EXPECT_EQ(row1[2], v == 0 ? "" : format(r.levels()[i] - r.levels()[0], "0.0000"));
            EXPECT_EQ(row1[3], v == 0 ? "" : format(r.levels()[i] - r.levels()[i - 1], "0.0000"));
            EXPECT_EQ(row2[1], format(r.xMean()[i], "0.000"));
            EXPECT_EQ(row2[2], format(r.xRms()[i], "0.000"));
        }
        int mismatches = 0;
        for (int j = 1; j <= n; ++j) {
            const auto jj = static_cast<std::size_t>(j - 1);
            mismatches += std::memcmp(&s.levels()[jj], &r.levels()[jj], sizeof(double)) != 0;
            mismatches += std::memcmp(&s.x()[jj], &r.x()[jj], sizeof(double)) != 0;
            mismatches += std::memcmp(&s.V()[jj], &r.V()[jj], sizeof(double)) != 0;
            mismatches += std::memcmp(s.vector(j - 1).data(), r.vector(j - 1).data(), sizeof(double) * n) != 0;
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(s.vmin(), r.vmin());
    }
};

TEST_F(EngineIdentity, Morse)
{
    type("Text7", "60");
    Problem p;
    p.grid.points = 60;
    compare(p);
}

TEST_F(EngineIdentity, DoubleWell)
{
    click("OptPoly");
    type("Text1", "-1.5");
    type("Text2", "1.5");
    type("Text7", "50");
    type("Param1", "-4000");
    type("Param2", "2500");
    type("Param3", "0"); // Morse's De stays in the field when the source changes
    compare(Problem{Grid{-1.5, 1.5, 50}, 1.00787, DoubleWell{{-4000, 2500, 0, 0, 0, 0}}});
}

TEST_F(EngineIdentity, CosineSeries)
{
    type("Text7", "48");
    type("Text3", "3.0");
    click("OptCos");
    type("Param1", "0");
    type("Param2", "0");
    type("Param3", "1200");
    type("Param7", "10");
    compare(Problem{windowGrid(), 3.0, CosSeries{{0, 0, 1200, 0, 0, 0, 10}}});
}

TEST_F(EngineIdentity, SquareWell)
{
    click("OptSqrWell");
    type("Text7", "40");
    type("Param1", "1.0");
    type("Param2", "1.6");
    compare(Problem{Grid{0.9, 1.8, 40}, 1.00787, SquareWell{1.0, 1.6}});
}

// A scan of V = 20000 (x - 1.2)^2 at decimal steps: read, then resampled onto 30 points.
std::vector<double> scanX() { return {0.9, 1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6}; }
double scanV(double x) { return 20000 * (x - 1.2) * (x - 1.2); }

TEST_F(EngineIdentity, PointFile)
{
    std::string file = std::to_string(scanX().size()) + "\n";
    PointCurve curve;
    for (double x : scanX()) {
        file += numberText(x) + ", " + numberText(scanV(x)) + "\n";
        curve.x.push_back(x);
        curve.V.push_back(strictNumber(numberText(scanV(x))).value());
    }
    readFile(writeFile("scan.txt", file));
    type("Text7", "30");
    compare(Problem{windowGrid(), 1.00787, curve});
}

TEST_F(EngineIdentity, Clipboard)
{
    PointCurve curve;
    for (double x : scanX()) {
        services.clipboard += numberText(x) + "\t" + numberText(scanV(x)) + "\r\n";
        curve.x.push_back(x);
        curve.V.push_back(strictNumber(numberText(scanV(x))).value());
    }
    click("OptClip");
    type("Text7", "24");
    compare(Problem{windowGrid(), 1.00787, curve});
}

} // namespace
} // namespace quorin::test
