/*
 * Checks the drawing of a potential curve with its levels, data points and eigenvectors, first
 * through plot() alone and then through the window that hosts it. A hand-computed run goes into
 * plot() together with editable text fields, and a recording surface collects the primitives,
 * which are split by kind and compared with coordinates worked out on paper. plot() also writes
 * back to the fields and to the plotScaled flag, so the result of one drawing depends on the one
 * before it; tests that need a fresh first drawing reset the flag. The window tests repeat the
 * path through real widgets: place the controls, type, click RePlot, close, reopen and inspect the
 * painted pixels.
 */
#include "gui/plot.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/qt_app.h"
#include "gui/plot_window.h"
#include "gui/twips.h"
#include "gui/core/window_state.h"

namespace quorin {
namespace {

// NaN compares unequal to every number, itself included, so a coordinate computed from it fails
// any EXPECT_EQ instead of passing by chance.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kN = 20;
constexpr int kFg = DrawingSurface::kForeground;

// A completed 20-point run chosen so that every screen position is a whole number by hand:
// x(i) = i on 1..20, V(i) = 100 (i - 10)^2 with vmin = 0 at i = 10, levels d(i) = 625 (i + 1)
// (d(15) = 10000), eigenvector components 0.125 ((j mod 3) - 1). On a 6100 x 6200 twip
// surface with 15 levels: X(x) = 300 x - 100 and Y(E) = 6000 - E/2. The grid's range 1..20 is
// the problem's, not an edited field's. Index 0 holds NaN, so a read outside the run shows up
// in the picture or the fields.
struct HandRun {
    double xmin = 1, xmax = 20;
    int pointCount = kN;
    // Held apart from vgrid, so a test can move the bottom of the energy scale without touching
    // the curve.
    double vmin = 0;
    std::vector<double> xgrid, vgrid, d; // 1-based, index 0 NaN
    PointList points;
    // False marks the next drawing as the first of its run: it caps the top energy at 32000 and
    // writes the default amplitude. plot() then sets it to true, and later drawings keep the typed
    // amplitude.
    bool plotScaled = false;

    /// The run as the engine's snapshot of it.
    std::shared_ptr<const Result> result() const
    {
        Problem problem;
        problem.grid = Grid{xmin, xmax, static_cast<double>(pointCount)};
        Workspace w(pointCount);
        w.vmin = vmin;
        // Starts at 0 so that the NaN of index 0 reaches the engine's arrays too. With pointCount
        // 0 this is the one element copied.
        for (int i = 0; i <= pointCount; ++i) {
            const auto k = static_cast<std::size_t>(i);
            w.xgrid[k] = xgrid[k];
            w.vgrid[k] = vgrid[k];
            w.d[k] = d[k];
            // The guard i >= 1 leaves column 0 alone, as j has no component there. Each level gets
            // the same pattern along j: 0, 0.125, -0.125, then again from 0.
            for (int j = 1; i >= 1 && j <= pointCount; ++j)
                w.hmat(j, i) = 0.125 * ((j % 3) - 1);
        }
        // Builds a new snapshot at each call, so edits a test makes to vmin, d or pointCount take
        // effect at its next drawing.
        return std::make_shared<const Result>(problem, std::move(w), std::nullopt);
    }
};

HandRun makeRun();

// Fills in the result alone; a test that wants data points adds them to the state itself.
WindowState windowState(const HandRun& run)
{
    WindowState s;
    s.result = run.result();
    return s;
}

HandRun makeRun()
{
    HandRun s;
    s.xgrid.assign(kN + 1, kNaN);
    s.vgrid.assign(kN + 1, kNaN);
    s.d.assign(kN + 1, kNaN);
    for (int i = 1; i <= kN; ++i) {
        s.xgrid[i] = i;
        s.vgrid[i] = 100.0 * (i - 10) * (i - 10);
        s.d[i] = 625.0 * (i + 1);
    }
    return s;
}

constexpr double kW = 6100;
constexpr double kH = 6200;

// Whole numbers of this size are exact in float, which is why the tests can compare positions with
// == and need no tolerance.
float hx(int i) { return 300.0f * i - 100; }           // X(x(i)) by hand
// The floor matters for even levels: d(2) = 1875 gives 6000 - 937.5 = 5062.5, drawn at 5062. Valid
// for vmin = 0 and a top of 10000; tests with another scale spell out their own numbers.
float hy15(double e) { return std::floor(6000 - e / 2); } // Y(E) by hand when Emax - vmin = 10000

// The recorded picture split into what plot draws, in the order it draws it.
struct Picture {
    std::vector<PlotPrimitive> curve, circles, levels, vectors;
    std::vector<PlotPrimitive::Kind> order; // kinds of the groups as they appeared
};

// Curve segments share the foreground colour, but with 20 points each is 300 twips wide, so none
// can run from margin to margin and be taken for a level.
bool isLevelLine(const PlotPrimitive& p, double w)
{
    return p.kind == PlotPrimitive::Kind::Line && p.paletteIndex == kFg && p.x1 == 200 &&
           p.x2 == static_cast<float>(w - 200) && p.y1 == p.y2;
}

// Sorts primitives by shape and colour alone. Circles are tested first, so their colour does not
// matter; after that any colour but the foreground means an eigenvector, and a foreground line
// that does not span the margins falls to the curve.
Picture split(const RecordingSurface& surface)
{
    Picture pic;
    int lastGroup = -1;
    std::vector<int> groups;
    for (const PlotPrimitive& p : surface.primitives()) {
        int group;
        if (p.kind == PlotPrimitive::Kind::Circle) {
            pic.circles.push_back(p);
            group = 1;
        } else if (p.paletteIndex != kFg) {
            pic.vectors.push_back(p);
            group = 3;
        } else if (isLevelLine(p, surface.width())) {
            pic.levels.push_back(p);
            group = 2;
        } else {
            pic.curve.push_back(p);
            group = 0;
        }
        // Group numbers may repeat but not fall. Drawing each level together with its own
        // eigenvector would therefore fail at the second level, where 2 follows 3.
        EXPECT_GE(group, lastGroup) << "drawn out of order: curve, points, levels, eigenvectors";
        lastGroup = group;
    }
    return pic;
}

void expectLine(const PlotPrimitive& p, float x1, float y1, float x2, float y2, int colour)
{
    EXPECT_EQ(p.kind, PlotPrimitive::Kind::Line);
    EXPECT_EQ(p.x1, x1);
    EXPECT_EQ(p.y1, y1);
    EXPECT_EQ(p.x2, x2);
    EXPECT_EQ(p.y2, y2);
    EXPECT_EQ(p.paletteIndex, colour);
}

class PlotTest : public ::testing::Test {
protected:
    Picture draw(bool fileSource = false)
    {
        // A null point list stands for a source other than a file. The surface is shared by all
        // drawings of a test, so the counts after a second call hold only if plot() clears the
        // previous picture.
        plot(*s.result(), s.plotScaled, f, surface, fileSource ? &s.points : nullptr);
        return split(surface);
    }

    HandRun s = makeRun();
    PlotFields f;
    RecordingSurface surface{kW, kH};
};

TEST_F(PlotTest, MapsTheRangeAndTheEnergiesOntoTheMargins)
{
    const Picture pic = draw();
    EXPECT_EQ(surface.clears(), 1);

    // xmin at 200, xmax at W - 200, vmin (i = 10) at H - 200.
    ASSERT_EQ(pic.curve.size(), 19u);
    for (int i = 2; i <= kN; ++i) {
        SCOPED_TRACE(i);
        // Segment i - 2 joins points i - 1 and i. The first runs from V(1) = 8100 at y = 1950 to
        // V(2) = 6400 at y = 2800.
        expectLine(pic.curve[i - 2], hx(i - 1), hy15(s.vgrid[i - 1]), hx(i), hy15(s.vgrid[i]), kFg);
    }
    EXPECT_EQ(pic.curve.front().x1, 200);
    EXPECT_EQ(pic.curve.back().x2, kW - 200);
    // Segment 8 ends at point 10, the minimum of the curve.
    EXPECT_EQ(pic.curve[8].y2, kH - 200);

    // 15 levels drawn although a 20-point run lists only 6; the 15th at y = 1000.
    ASSERT_EQ(pic.levels.size(), 15u);
    for (int i = 1; i <= 15; ++i)
        expectLine(pic.levels[i - 1], 200, hy15(s.d[i]), kW - 200, hy15(s.d[i]), kFg);
    EXPECT_EQ(pic.levels.back().y1, 1000);

    EXPECT_TRUE(pic.circles.empty());
    EXPECT_TRUE(pic.vectors.empty());
    EXPECT_EQ(f.energyMax, "10000.0");
    EXPECT_EQ(f.levels, "15");
    EXPECT_EQ(f.amplitude, "2000");
    EXPECT_TRUE(s.plotScaled);
}

TEST_F(PlotTest, LevelCountIsClampedToTheRunAndShown)
{
    struct Case {
        const char* typed;
        size_t drawn;
        const char* shown;
        const char* energyMax; // d(L) = 625 (L + 1)
    };
    // The number at the start of the text counts, and halves round to even: 7.5 gives 8, 6.5x
    // gives 6, and 0.5 gives 0, which is raised to 1. Text without a number acts as 0. The field
    // is rewritten only when the count had to be clamped, so 7.5 stays as typed while 0.5 turns
    // into 1.
    const Case cases[] = {
        {"15", 15, "15", "10000.0"},   {"20", 20, "20", "13125.0"}, {"21", 20, "20", "13125.0"},
        {"30", 20, "20", "13125.0"},   {"99999", 20, "20", "13125.0"}, {"7.5", 8, "7.5", "5625.0"},
        {"6.5x", 6, "6.5x", "4375.0"}, {"1", 1, "1", "1250.0"},    {"0.5", 1, "1", "1250.0"},
        {"0", 1, "1", "1250.0"},       {"-5", 1, "1", "1250.0"},   {"-99999", 1, "1", "1250.0"},
        {"", 1, "1", "1250.0"},        {"abc", 1, "1", "1250.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Without this reset, the cases after the first would be replots of the same run.
        s.plotScaled = false;
        f.levels = c.typed;
        f.eigenvectors = true;
        const Picture pic = draw();
        EXPECT_EQ(pic.levels.size(), c.drawn);
        // 20 points make 19 segments for each level drawn.
        EXPECT_EQ(pic.vectors.size(), c.drawn * 19);
        EXPECT_EQ(f.levels, c.shown);
        EXPECT_EQ(f.energyMax, c.energyMax);
    }
}

TEST_F(PlotTest, FirstDrawingIsCappedAt32000AndRePlotUsesTheTopLevel)
{
    for (int i = 1; i <= kN; ++i)
        s.d[i] = 2500.0 * (i + 1); // d(15) = 40000

    // The flag is still false here, so the cap applies to the scale, though the energy field shows
    // the true 40000. The top level then lies 6250 twips above the base line, beyond the upper
    // edge of the surface.
    Picture pic = draw();
    // Scale of the capped top: sy = -5000/32000, oy = 6000.
    EXPECT_EQ(pic.levels.back().y1, -250);
    EXPECT_EQ(pic.levels.front().y1, 5218); // Int(6000 - 5000 * 0.15625)
    EXPECT_EQ(f.energyMax, "40000.0");
    EXPECT_EQ(f.amplitude, "6400"); // 10 * round(0.2 * 32000 / 10)

    // RePlot of the same run: d(15) itself is the top, and the user's amplitude stays.
    f.amplitude = "123";
    pic = draw();
    EXPECT_EQ(pic.levels.back().y1, 1000);
    EXPECT_EQ(pic.levels.front().y1, 5375); // 6000 - 5000 * 0.125
    EXPECT_EQ(f.energyMax, "40000.0");
    EXPECT_EQ(f.amplitude, "123");

    // The next Start clears plotScaled: its first drawing writes the default again.
    s.plotScaled = false;
    draw();
    EXPECT_EQ(f.amplitude, "6400");
}

TEST_F(PlotTest, DefaultAmplitudeIsTenTimesAFiftiethOfTheRange)
{
    struct Case {
        double vmin; // with Emax = d(15) = 10000
        const char* amplitude;
    };
    // R is (Emax - vmin) / 50 rounded, and ten times R is held to -32768..32767. The cap of 32000
    // limits the top energy, not the range: with vmin = -153825 the range of 163825 is used whole.
    const Case cases[] = {
        {-2345, "2470"},      // 12345: R = round(246.9) = 247
        {0, "2000"},          // R = 200
        {-153825, "32760"},   // R = round(3276.5) = 3276, halves to even
        {-153835, "32767"},   // R = 3277: 10 R leaves 16 bits
        {-1e7, "32767"},      // R itself leaves 16 bits
        {42000, "-6400"},     // a potential above the top level
        {1e8, "-32768"},      // vmin when no V(i) is below 1e8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vmin);
        s.vmin = c.vmin;
        s.plotScaled = false;
        // A text that no case expects, so a default that was not written would show.
        f.amplitude = "5";
        draw();
        EXPECT_EQ(f.amplitude, c.amplitude);
        EXPECT_TRUE(s.plotScaled);
    }
}

TEST_F(PlotTest, EigenvectorsAboutTheirLevelsInPaletteColours)
{
    f.eigenvectors = true;
    const Picture pic = draw();
    // The positions below hold for this amplitude only, so the test stops here if it differs.
    ASSERT_EQ(f.amplitude, "2000");
    ASSERT_EQ(pic.vectors.size(), 15u * 19);

    // Level 1 at 1250 cm-1, component 0.125 ((j mod 3) - 1) times 2000: Y = 5375 - 125 ((j mod 3) - 1).
    for (int j = 2; j <= kN; ++j) {
        SCOPED_TRACE(j);
        // Amplitude 2000 times 0.125 is 250 cm-1, or 125 twips. The first segment thus rises from
        // 5375 at j = 1 to 5250 at j = 2.
        expectLine(pic.vectors[j - 2], hx(j - 1), 5375.0f - 125 * ((j - 1) % 3 - 1), hx(j),
                   5375.0f - 125 * (j % 3 - 1), 9);
    }

    // Levels 1 to 9: blue, green, cyan, red, magenta, yellow, white, dark grey, blue.
    const int colours[] = {9, 10, 11, 12, 13, 14, 15, 8, 9};
    for (int level = 1; level <= 9; ++level) {
        SCOPED_TRACE(level);
        for (int seg = 0; seg < 19; ++seg)
            EXPECT_EQ(pic.vectors[static_cast<size_t>((level - 1) * 19 + seg)].paletteIndex, colours[level - 1]);
    }
}

TEST_F(PlotTest, UncheckedDrawsNoEigenvectorsWhateverTheAmplitude)
{
    // Marks the run as already drawn; a first drawing would replace the typed text with the
    // default. The text then stays even beyond 16 bits, because the amplitude is clamped only when
    // eigenvectors are drawn.
    s.plotScaled = true;
    f.amplitude = "99999";
    const Picture pic = draw();
    EXPECT_TRUE(pic.vectors.empty());
    EXPECT_EQ(f.amplitude, "99999");
}

TEST_F(PlotTest, TypedAmplitudeBeyond16BitsIsClampedAndShown)
{
    struct Case {
        const char* typed;
        const char* shown;
        float y; // level 1, end of its first segment: Int(6000 - (1250 + A/8)/2)
    };
    // The first segment ends at j = 2, where the component is +0.125. For 32767 that is 1250 +
    // 4095.875 = 5345.875 cm-1, so y = floor(3327.06) = 3327. For -32768 the line drops to 7423,
    // below the 6200 twips of the surface, and is still recorded.
    const Case cases[] = {
        {"99999", "32767", 3327},  {"32767", "32767", 3327}, {"32767.5", "32767", 3327},
        {"-99999", "-32768", 7423}, {"12abc", "12abc", 5374},
    };
    s.plotScaled = true;
    f.eigenvectors = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        f.amplitude = c.typed;
        const Picture pic = draw();
        EXPECT_EQ(f.amplitude, c.shown);
        ASSERT_FALSE(pic.vectors.empty());
        EXPECT_EQ(pic.vectors[0].y2, c.y);
    }
}

TEST_F(PlotTest, DataPointsOnlyForAFileSource)
{
    s.points.resize(3);
    // The point list counts from 1, like the grid arrays. The point (2, 4000) lands at X = 600 -
    // 100 = 500 and Y = 6000 - 2000 = 4000.
    s.points.xa[1] = 2, s.points.ya[1] = 4000;
    s.points.xa[2] = 5, s.points.ya[2] = 1000;
    s.points.xa[3] = 10, s.points.ya[3] = 0;

    Picture pic = draw(true);
    ASSERT_EQ(pic.circles.size(), 3u);
    const float expected[3][2] = {{500, 4000}, {1400, 5500}, {2900, 6000}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pic.circles[i].x1, expected[i][0]);
        EXPECT_EQ(pic.circles[i].y1, expected[i][1]);
        EXPECT_EQ(pic.circles[i].r, 50);
    }

    // "Read ClipBoard" (any source but "Read File"): the curve without the points.
    pic = draw(false);
    EXPECT_TRUE(pic.circles.empty());
    EXPECT_EQ(pic.curve.size(), 19u);
}

TEST_F(PlotTest, NothingBeforeTheFirstCompletedRun)
{
    // A run of no points leaves surface, fields and flag untouched, so the first real run still
    // gets its capped scale and default amplitude.
    s.pointCount = 0;
    draw();
    EXPECT_EQ(surface.clears(), 0);
    EXPECT_TRUE(surface.primitives().empty());
    EXPECT_EQ(f.energyMax, "10000");
    EXPECT_EQ(f.amplitude, "2000");
    EXPECT_FALSE(s.plotScaled);
}

// ---- the window ----

class PlotWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs an application object before any widget is constructed, so this precedes the
        // window.
        test::ensureApp();
        // The source is asked for through a callback, so a test can change fileSource after the
        // window exists and the next drawing follows it.
        window = std::make_unique<PlotWindow>(s, [this] { return fileSource; });
    }
    template <typename W>
    W* child(const char* name)
    {
        W* w = window->findChild<W*>(QLatin1String(name));
        // A missing child is reported by name and null is returned; ASSERT cannot be used here
        // because the function returns a value.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* field(const char* name) { return child<QLineEdit>(name); }

    // Declared before the window and so destroyed after it. The window works on this very object:
    // points added later show up at the next RePlot.
    WindowState s = windowState(makeRun());
    bool fileSource = false;
    std::unique_ptr<PlotWindow> window;
};

TEST_F(PlotWindowTest, HiddenTopLevelWindowWithItsControlsInTwips)
{
    EXPECT_EQ(window->windowTitle(), "Quorin PLOT");
    EXPECT_TRUE(window->isWindow());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    const PlotWindow* w = window.get();
    EXPECT_EQ(window->geometry(), QRect(twipsToPixels(w, 2532), twipsToPixels(w, 3636), twipsToPixels(w, 6864),
                                        twipsToPixels(w, 6120)));

    struct Control {
        const char* name;
        const char* text;
        int x, y, width, height;
    };
    const Control controls[] = {
        {"Label1", "Energy Max", 120, 0, 1212, 252},       {"Text1", "10000", 120, 240, 972, 288},
        {"Label2", "Evec Max", 1320, 0, 972, 252},         {"Text2", "15", 1320, 240, 732, 288},
        {"Label3", "Evec Amplitude", 1320, 600, 1212, 252}, {"Text3", "2000", 1320, 840, 732, 288},
        {"Command1", "RePlot", 2760, 120, 1212, 372},      {"Check1", "Display Eigenvectors", 4200, 240, 2052, 252},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        QWidget* widget = child<QWidget>(c.name);
        ASSERT_NE(widget, nullptr);
        QString text;
        if (auto* l = qobject_cast<QLabel*>(widget))
            text = l->text();
        else if (auto* e = qobject_cast<QLineEdit*>(widget))
            text = e->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(widget))
            text = b->text();
        EXPECT_EQ(text.toStdString(), c.text);
        // Position and size are converted separately, so the expected width comes from the width
        // in twips and not from the difference of two converted edges.
        const QRect at(twipsToPixels(w, c.x), twipsToPixels(w, c.y), twipsToPixels(w, c.width),
                       twipsToPixels(w, c.height));
        EXPECT_EQ(widget->pos(), at.topLeft());
        EXPECT_EQ(widget->height(), at.height());
        // A label may grow to the right so that a wider face does not clip its caption.
        if (qobject_cast<QLabel*>(widget))
            EXPECT_GE(widget->width(), at.width());
        else
            EXPECT_EQ(widget->width(), at.width());
    }
    EXPECT_FALSE(child<QCheckBox>("Check1")->isChecked());
    EXPECT_EQ(field("Text1")->accessibleName(), "Energy Max");
    EXPECT_EQ(field("Text2")->accessibleName(), "Evec Max");
    EXPECT_EQ(field("Text3")->accessibleName(), "Evec Amplitude");
}

TEST_F(PlotWindowTest, PlotShowsTheWindowAndRePlotReadsTheFields)
{
    window->plot();
    EXPECT_TRUE(window->isVisible());
    // The drawing fills the window below the bar of fields.
    const RecordingSurface& list = window->displayList();
    const QWidget* area = window->drawingArea();
    EXPECT_EQ(area->geometry(), QRect(0, twipsToPixels(window.get(), 1200), window->width(),
                                      window->height() - twipsToPixels(window.get(), 1200)));
    // The surface is measured in twips, 1440 to the inch: at 96 dpi one pixel is 15 twips.
    EXPECT_DOUBLE_EQ(list.width(), area->width() * 1440.0 / window->logicalDpiX());
    EXPECT_DOUBLE_EQ(list.height(), area->height() * 1440.0 / window->logicalDpiY());
    EXPECT_EQ(field("Text1")->text(), "10000.0");
    EXPECT_EQ(field("Text3")->text(), "2000");
    EXPECT_EQ(split(list).levels.size(), 15u);

    field("Text2")->setText("30");
    field("Text3")->setText("500");
    child<QCheckBox>("Check1")->setChecked(true);
    fileSource = true;
    // Only the number of circles is checked, so the coordinates of the two points are left as
    // resize made them.
    s.points.resize(2);
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    const Picture pic = split(list);
    // One clear from plot() and one from the click: typing, ticking the box and changing the
    // source draw nothing by themselves.
    EXPECT_EQ(list.clears(), 2);
    EXPECT_EQ(pic.levels.size(), 20u);
    EXPECT_EQ(pic.vectors.size(), 20u * 19);
    EXPECT_EQ(pic.circles.size(), 2u);
    EXPECT_EQ(field("Text2")->text(), "20");
    EXPECT_EQ(field("Text1")->text(), "13125.0");
    EXPECT_EQ(field("Text3")->text(), "500");
}

TEST_F(PlotWindowTest, ClosingHidesAndKeepsTheFields)
{
    window->plot();
    field("Text2")->setText("7");
    field("Text3")->setText("900");
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(field("Text2")->text(), "7");

    window->plot();
    EXPECT_TRUE(window->isVisible());
    // The reopened window draws from the 7 typed before closing. The amplitude of 900 survives as
    // well, because the run still counts as drawn.
    EXPECT_EQ(split(window->displayList()).levels.size(), 7u);
    EXPECT_EQ(field("Text3")->text(), "900");
}

TEST_F(PlotWindowTest, PaintsTheDisplayListInThePaletteColours)
{
    child<QCheckBox>("Check1")->setChecked(true);
    child<QCheckBox>("CheckAxes")->setChecked(false); // the classic picture
    window->plot();
    // RGB32 gives opaque pixels, so they can be compared directly with qRgb values.
    const QImage image = window->drawingArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());

    // The top level line (y = 1000 twips) crosses the plot in black.
    const double perTwip = window->logicalDpiY() / 1440.0;
    // At 96 dpi, 1000 twips are 66.7 pixels, so row 67. The loop also takes the rows above and
    // below, in case the painter rounds the other way.
    const int row = static_cast<int>(std::lround(1000 * perTwip));
    int blackOnRow = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int x = 0; x < image.width(); ++x)
            blackOnRow += image.pixel(x, row + dy) == qRgb(0, 0, 0);
    EXPECT_GT(blackOnRow, image.width() / 2);

    // 15 levels show all eight palette colours (level 8 dark grey, level 7 white).
    for (int index = 8; index <= 15; ++index) {
        SCOPED_TRACE(index);
        // The match is exact, so a colour must appear unblended in at least one pixel to count.
        const QRgb colour = PlotWindow::paletteColour(index).rgb();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == colour;
        EXPECT_GT(count, 0);
    }
    const int expected[8][3] = {{128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
    for (int index = 8; index <= 15; ++index) {
        // The table starts at palette index 8: index 12 reads row 4, which is red, the colour of
        // level 4.
        const int* rgb = expected[index - 8];
        EXPECT_EQ(PlotWindow::paletteColour(index), QColor(rgb[0], rgb[1], rgb[2])) << index;
    }
}

} // namespace
} // namespace quorin
