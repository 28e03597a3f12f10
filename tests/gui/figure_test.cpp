// The plot window's picture as a figure and its copies: the classic picture unchanged, the
// drawing filling the window, and the clipboard image, PNG, SVG and PDF painted by the code
// that paints the window.
#include "gui/figure.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/core/run_pipeline.h"
#include "gui/plot_window.h"
#include "gui/twips.h"
#include "support/fake_host.h"
#include "support/fake_services.h"
#include "support/qt_app.h"
#include "support/small_disk.h"
#include "text/messages.h"

namespace quorin {
namespace {

// A run laid out as the kernels fill it (1-based), so that a test can change one number of it.
struct RunCopy {
    Problem problem;
    Workspace w;
};

RunCopy copyOf(const Result& r)
{
    const int n = r.points();
    RunCopy c{r.problem(), Workspace(n)};
    c.w.vmin = r.vmin();
    for (int i = 1; i <= n; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        c.w.xgrid[k + 1] = r.x()[k];
        c.w.vgrid[k + 1] = r.V()[k];
        c.w.d[k + 1] = r.levels()[k];
        for (int j = 1; j <= n; ++j)
            c.w.hmat(j, i) = r.vector(i - 1)[static_cast<std::size_t>(j - 1)];
    }
    return c;
}

// The plot window after the default run (Morse, 0.9 to 1.8 A, 20 points) with its eigenvectors.
class FigureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ensureApp();
        test::FakeHost host;
        test::FakeServices pipelineServices;
        ASSERT_EQ(RunPipeline().start(state, host, pipelineServices), RunOutcome::Completed);
        window = std::make_unique<PlotWindow>(state, [] { return false; }, nullptr, &services);
        window->findChild<QCheckBox*>(QStringLiteral("Check1"))->setChecked(true);
    }
    void setAxes(bool on) { window->findChild<QCheckBox*>(QStringLiteral("CheckAxes"))->setChecked(on); }
    QString path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

    WindowState state;
    test::FakeServices services;
    std::unique_ptr<PlotWindow> window;

private:
    QTemporaryDir m_dir;
};

// The picture as the window painted it before it had axes: the display list through one
// twips-to-pixels scale, one-pixel lines in pure palette colours, on the window's grey.
QImage classicReference(const RecordingSurface& list, const QSize& size, double dpiX, double dpiY, const QColor& ground)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(ground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.scale(dpiX / 1440, dpiY / 1440);
    const QColor palette[8] = {{128, 128, 128}, {0, 0, 255},   {0, 255, 0},     {0, 255, 255},
                               {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
    QPen pen;
    pen.setCosmetic(true);
    pen.setWidth(1);
    for (const PlotPrimitive& p : list.primitives()) {
        pen.setColor(p.paletteIndex >= 8 && p.paletteIndex <= 15 ? palette[p.paletteIndex - 8] : QColor(0, 0, 0));
        painter.setPen(pen);
        if (p.kind == PlotPrimitive::Kind::Line)
            painter.drawLine(QPointF(p.x1, p.y1), QPointF(p.x2, p.y2));
        else
            painter.drawEllipse(QPointF(p.x1, p.y1), p.r, p.r);
    }
    return image;
}

TEST_F(FigureTest, WithoutAxesTheDrawingAndThePictureAreThoseOfBefore)
{
    const WindowState before = state;
    setAxes(false);
    window->plot();

    // The display list is exactly what plot() draws on a surface the drawing area's size.
    QWidget* area = window->drawingArea();
    const double dpiX = area->logicalDpiX();
    const double dpiY = area->logicalDpiY();
    WindowState again = before;
    PlotFields fields;
    fields.eigenvectors = true;
    RecordingSurface reference(area->width() * 1440.0 / dpiX, area->height() * 1440.0 / dpiY);
    plot(*again.result, again.plotScaled, fields, reference);
    const auto& got = window->displayList().primitives();
    const auto& want = reference.primitives();
    ASSERT_EQ(got.size(), want.size());
    ASSERT_GT(got.size(), 100u);
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].kind, want[i].kind);
        EXPECT_EQ(got[i].x1, want[i].x1);
        EXPECT_EQ(got[i].y1, want[i].y1);
        EXPECT_EQ(got[i].x2, want[i].x2);
        EXPECT_EQ(got[i].y2, want[i].y2);
        EXPECT_EQ(got[i].paletteIndex, want[i].paletteIndex);
    }

    // And the area paints it pixel for pixel as before.
    const QImage shown = area->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage old = classicReference(reference, area->size(), dpiX, dpiY, area->palette().color(QPalette::Window));
    EXPECT_TRUE(shown == old);
}

// The longest run of black pixels on one row: a level line or the figure's frame.
int longestBlackRun(const QImage& image)
{
    int longest = 0;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = (image.pixel(x, y) & 0xffffff) == 0 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

TEST_F(FigureTest, TheDrawingFillsAndFollowsTheWindow)
{
    window->findChild<QCheckBox*>(QStringLiteral("Check1"))->setChecked(false); // level lines unbroken
    window->plot();
    const int bar = twipsToPixels(window.get(), 1200);
    EXPECT_EQ(window->size(), QSize(twipsToPixels(window.get(), 6864), twipsToPixels(window.get(), 6120)));

    // Enlarged to 900 x 700, the drawing takes all of the window below the bar, in both styles.
    window->resize(900, 700);
    QWidget* area = window->drawingArea();
    EXPECT_EQ(area->geometry(), QRect(0, bar, 900, 700 - bar));
    for (bool axes : {true, false}) {
        SCOPED_TRACE(axes ? "figure" : "classic");
        setAxes(axes);
        const QImage shown = area->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), QSize(900, 700 - bar));
        // The frame of the figure, and the level lines of the classic picture, stretch across.
        EXPECT_GT(longestBlackRun(shown), 900 * 8 / 10);
    }
}

// Runs whose picture leaves the scale: a wall of 1e300 cm-1, an energy range of zero and a
// grid of no width. Both styles paint them without fault, and the figure keeps its frame.
TEST_F(FigureTest, PicturesOffTheScalePaintSafely)
{
    const WindowState run = state;
    struct Case {
        const char* what;
        void (*spoil)(RunCopy&);
    };
    const Case cases[] = {
        {"a wall of 1e300", [](RunCopy& r) { r.w.vgrid[1] = 1e300; }},
        {"no energy range", [](RunCopy& r) { r.w.vmin = r.w.d[15]; }},
        {"no grid width", [](RunCopy& r) { r.problem.grid.xmax = r.problem.grid.xmin; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state = run;
        RunCopy copy = copyOf(*run.result);
        c.spoil(copy);
        state.result = std::make_shared<const Result>(copy.problem, std::move(copy.w), std::nullopt);
        window->plot();
        for (bool axes : {true, false}) {
            setAxes(axes);
            const QImage shown = window->drawingArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(shown.size(), window->drawingArea()->size());
            if (axes)
                EXPECT_GT(longestBlackRun(shown), shown.width() / 2) << "the frame";
        }
        EXPECT_TRUE(window->saveImage(path("extreme.svg")));
    }
}

// PNG, SVG and PDF of the default run: each has the drawing's aspect, and the PNG holds
// the pixels the drawing area paints at twice its size.
TEST_F(FigureTest, ExportsShowWhatTheWindowShows)
{
    window->plot();
    QWidget* area = window->drawingArea();
    const QSize size = area->size();
    const double aspect = double(size.width()) / size.height();

    for (bool axes : {true, false}) {
        SCOPED_TRACE(axes ? "figure" : "classic");
        setAxes(axes);

        ASSERT_TRUE(window->saveImage(path("plot.png")));
        const QImage png = QImage(path("plot.png")).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(png.size(), size * 2);
        QImage grab(size * 2, QImage::Format_ARGB32_Premultiplied);
        grab.setDevicePixelRatio(2);
        grab.setDotsPerMeterX(static_cast<int>(std::lround(area->logicalDpiX() / 0.0254)));
        grab.setDotsPerMeterY(static_cast<int>(std::lround(area->logicalDpiY() / 0.0254)));
        area->render(&grab);
        EXPECT_TRUE(png == grab.convertToFormat(QImage::Format_RGB32));
        // The clipboard gets the same picture.
        window->findChild<QAction*>(QStringLiteral("CopyImage"))->trigger();
        EXPECT_TRUE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32) == png);

        ASSERT_TRUE(window->saveImage(path("plot.svg")));
        QFile svg(path("plot.svg"));
        ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
        const QString svgText = QString::fromUtf8(svg.readAll());
        const QRegularExpressionMatch box =
            QRegularExpression(QStringLiteral("viewBox=\"0 0 ([0-9.]+) ([0-9.]+)\"")).match(svgText);
        ASSERT_TRUE(box.hasMatch());
        EXPECT_DOUBLE_EQ(box.captured(1).toDouble() / box.captured(2).toDouble(), aspect);
        EXPECT_EQ(svgText.contains(QStringLiteral("E (cm\u207b\u00b9)")), axes); // the figure's text

        ASSERT_TRUE(window->saveImage(path("plot.pdf")));
        QFile pdf(path("plot.pdf"));
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const QByteArray pdfBytes = pdf.readAll();
        EXPECT_TRUE(pdfBytes.startsWith("%PDF-"));
        const QRegularExpressionMatch media =
            QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]")).match(QString::fromLatin1(pdfBytes));
        ASSERT_TRUE(media.hasMatch());
        // The page is whole points: its aspect within one point of the drawing's.
        EXPECT_NEAR(media.captured(1).toDouble() / media.captured(2).toDouble(), aspect, 1.0 / media.captured(2).toDouble());
    }
    EXPECT_TRUE(services.messages.empty());

    // Both ways to the exports offer the same two actions.
    const QStringList wanted = {QStringLiteral("Copy Image"), QStringLiteral("Save Image...")};
    QStringList menu, context;
    for (QAction* a : window->findChild<QPushButton*>(QStringLiteral("ExportButton"))->menu()->actions())
        menu << a->text();
    for (QAction* a : area->actions())
        context << a->text();
    EXPECT_EQ(menu, wanted);
    EXPECT_EQ(context, wanted);
    EXPECT_EQ(area->contextMenuPolicy(), Qt::ActionsContextMenu);
}

TEST_F(FigureTest, AFailedSaveSaysWhyAndKeepsTheOldFile)
{
    window->plot();
    // A name of 250 characters exists, but the temporary file beside it cannot: its name would
    // be too long. The write fails before the old file is touched.
    const QString longName = path((std::string(246, 'p') + ".png").c_str());
    struct Case {
        QString path;
        const char* reason; // empty: the system's words
    };
    std::vector<Case> cases = {
        {longName, ""},
        {path("plot.jpg"), "The name must end in .png, .svg or .pdf."},
        {path("no such folder/plot.svg"), ""},
    };
    // A full disk of the test's own (root only), holding an old picture of each format.
    QDir().mkdir(path("full"));
    const test::SmallDisk full(path("full").toStdString());
    if (full.mounted()) {
        for (const char* name : {"full/plot.png", "full/plot.svg", "full/plot.pdf"}) {
            QFile old(path(name));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old picture");
            old.close();
            cases.push_back({path(name), "No space left on device"});
        }
        full.fill();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        services.messages.clear();
        QFile old(c.path);
        const bool hasOld = old.exists() || old.open(QIODevice::WriteOnly);
        if (hasOld && old.isOpen()) {
            old.write("old picture");
            old.close();
        }
        EXPECT_FALSE(window->saveImage(c.path));
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(services.messages[0].title, kSaveImageTitle);
        const std::string& text = services.messages[0].text;
        const std::string head = "The image could not be saved as\r\n" + QDir::toNativeSeparators(c.path).toStdString() + "\r\n";
        EXPECT_EQ(text.substr(0, head.size()), head);
        const std::string reason = text.substr(head.size(), text.find("\r\n", head.size()) - head.size());
        if (*c.reason) {
            EXPECT_EQ(reason, c.reason);
        } else {
            EXPECT_FALSE(reason.empty());
        }
        if (hasOld) {
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
            EXPECT_EQ(old.readAll(), "old picture");
            old.close();
        }
    }
    EXPECT_TRUE(QFile::exists(longName));
}

TEST(FigureColours, DarkerShadesOnWhiteOnlyWhereTheContrastIsTooLow)
{
    // WCAG relative luminance and the contrast ratio against white.
    auto contrast = [](const QColor& c) {
        auto lin = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        const double l = 0.2126 * lin(c.red()) + 0.7152 * lin(c.green()) + 0.0722 * lin(c.blue());
        return 1.05 / (l + 0.05);
    };
    for (int index = 8; index <= 15; ++index) {
        SCOPED_TRACE(index);
        const QColor classic = plotColour(index, PlotStyle::Classic);
        const QColor figure = plotColour(index, PlotStyle::Figure);
        EXPECT_GE(contrast(figure), 3.0);
        // A colour is kept where it already stands out, else darkened in its own hue.
        if (contrast(classic) >= 3.0) {
            EXPECT_EQ(figure, classic);
        } else {
            EXPECT_EQ(figure.hue(), classic.hue());
            EXPECT_LT(figure.value(), classic.value());
        }
    }
    EXPECT_EQ(plotColour(DrawingSurface::kForeground, PlotStyle::Figure), QColor(0, 0, 0));
}

} // namespace
} // namespace quorin
