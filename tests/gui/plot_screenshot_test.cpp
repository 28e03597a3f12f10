// The plot window on a real X display: the test starts its own Xvfb server, runs this test
// binary again as a client of it (the DISABLED_ case below, which shows the window after the
// default run and grabs the whole X screen into a PNG, once as the classic picture and once
// as the figure with axes), and checks in those pictures of the screen that the curve and the
// eigenvectors came out in their colours.
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "gui/core/run_pipeline.h"
#include "support/fake_host.h"
#include "support/fake_services.h"
#include "support/qt_app.h"
#include "gui/plot_window.h"

extern char** environ;

namespace quorin {
namespace {

constexpr const char* kOutEnv = "QUORIN_PLOT_SCREENSHOT_OUT";
constexpr const char* kChildFilter = "--gtest_filter=PlotScreenshot.DISABLED_ShowOnDisplay";
constexpr auto kTimeout = std::chrono::seconds(60);

std::string findInPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// Waits for a child, killing it when it overruns the timeout. Returns its wait status, or -1.
int waitFor(pid_t pid, std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (true) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return status;
        if (r < 0 && errno != EINTR)
            return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// A private X server on a display number it picks itself (-displayfd), ended with the object.
class XvfbServer {
public:
    ~XvfbServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitFor(m_pid, std::chrono::seconds(10));
        }
    }

    // Starts the server and waits until it accepts clients; on failure error() says why.
    bool start(const std::string& xvfb, const std::string& logPath)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return fail("pipe failed");
        const std::string displayFd = std::to_string(fds[1]);
        std::vector<std::string> args = {xvfb, "-displayfd", displayFd, "-screen", "0", "1280x1024x24",
                                         "-nolisten", "tcp", "-wr"}; // white root: black is ours
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int rc = posix_spawn(&m_pid, xvfb.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            m_pid = -1;
            close(fds[0]);
            return fail(std::string("cannot start Xvfb: ") + std::strerror(rc));
        }

        // The server writes its display number once it is ready for clients.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (number.find('\n') == std::string::npos) {
            if (poll(&p, 1, 20000) <= 0)
                break;
            char buf[32];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0)
                break;
            number.append(buf, static_cast<size_t>(n));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos)
            return fail("Xvfb gave no display number; its log: " + logPath);
        m_display = ":" + number.substr(0, number.find('\n'));
        return true;
    }

    const std::string& display() const { return m_display; }
    const std::string& error() const { return m_error; }

private:
    bool fail(std::string why)
    {
        m_error = std::move(why);
        return false;
    }

    pid_t m_pid = -1;
    std::string m_display;
    std::string m_error;
};

// Runs this test binary again, on the given display, for the window half of the test.
int runClient(const std::string& display, const std::string& out)
{
    char self[4096];
    const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0)
        return -1;
    self[len] = '\0';

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        if (var.rfind("DISPLAY=", 0) != 0 && var.rfind("QT_QPA_PLATFORM=", 0) != 0 && var.rfind(kOutEnv, 0) != 0)
            env.push_back(var);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back(std::string(kOutEnv) + "=" + out);
    std::vector<char*> envp;
    for (std::string& v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    std::string filter = kChildFilter;
    std::string alsoDisabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self, filter.data(), alsoDisabled.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, self, nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    return waitFor(pid, kTimeout);
}

// The file of the figure's screenshot beside the classic one.
QString figurePath(const QString& classic)
{
    QString path = classic;
    return path.replace(QLatin1String(".png"), QLatin1String("_axes.png"));
}

// The client half: the default run (Morse, 0.9 to 1.8 A, 20 points, 1.00787 amu) drawn with its
// eigenvectors, then the whole X screen saved with the window's client rectangle and its
// drawing area in the PNG: first without axes, then with them.
TEST(PlotScreenshot, DISABLED_ShowOnDisplay)
{
    const char* out = std::getenv(kOutEnv);
    ASSERT_NE(out, nullptr) << "run by PlotScreenshot.CurveAndEigenvectorsOnScreen";
    test::ensureApp();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");

    WindowState state;
    test::FakeHost host;
    test::FakeServices services;
    RunPipeline pipeline;
    ASSERT_EQ(pipeline.start(state, host, services), RunOutcome::Completed);

    PlotWindow window(state, [] { return false; });
    window.findChild<QCheckBox*>(QStringLiteral("Check1"))->setChecked(true);
    auto* axes = window.findChild<QCheckBox*>(QStringLiteral("CheckAxes"));
    axes->setChecked(false);
    window.plot();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto rect = [](const QWidget* w) {
        const QPoint origin = w->mapToGlobal(QPoint(0, 0));
        return QStringLiteral("%1 %2 %3 %4").arg(origin.x()).arg(origin.y()).arg(w->width()).arg(w->height());
    };
    auto grabScreen = [&](const QString& path) {
        QTest::qWait(300);
        QImage screen = window.screen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(screen.isNull());
        screen.setText(QStringLiteral("client"), rect(&window));
        screen.setText(QStringLiteral("drawing"), rect(window.drawingArea()));
        screen.setText(QStringLiteral("dpiY"), QString::number(window.logicalDpiY()));
        ASSERT_TRUE(screen.save(path, "PNG"));
    };
    grabScreen(QString::fromUtf8(out));
    axes->setChecked(true);
    grabScreen(figurePath(QString::fromUtf8(out)));
}

struct ColourCount {
    int black = 0, blue = 0, green = 0;
    int longestBlackRun = 0; // longest horizontal run of black pixels: a level line
    int white = 0;
    int bluish = 0;     // blue, or blue smoothed into white
    int darkGreen = 0;  // (0, 128, 0), or smoothed into white
};

ColourCount countColours(const QImage& image, const QRect& area)
{
    ColourCount c;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int run = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y) & 0xffffff;
            run = p == 0x000000 ? run + 1 : 0;
            c.longestBlackRun = std::max(c.longestBlackRun, run);
            c.black += p == 0x000000;
            c.blue += p == 0x0000ff;
            c.green += p == 0x00ff00;
            c.white += p == 0xffffff;
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            c.bluish += b > 200 && r < 120 && g < 120 && r == g;
            c.darkGreen += g < 200 && g - r > 60 && r == b;
        }
    }
    return c;
}

QRect rectText(const QImage& screen, const char* key)
{
    const QStringList r = screen.text(QLatin1String(key)).split(' ');
    if (r.size() != 4)
        return {};
    return QRect(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt());
}

TEST(PlotScreenshot, CurveAndEigenvectorsOnScreen)
{
    test::ensureApp();
    const std::string xvfb = findInPath("Xvfb");
    ASSERT_FALSE(xvfb.empty()) << "Xvfb is not installed, and this test needs a real X server: "
                                  "install the xvfb package (scripts/install-deps.sh does).";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // QUORIN_SCREENSHOT_DIR keeps the picture for a look.
    const char* keep = std::getenv("QUORIN_SCREENSHOT_DIR");
    const QString outDir = keep ? QString::fromUtf8(keep) : dir.path();
    const std::string out = (outDir + QStringLiteral("/plot_window.png")).toStdString();
    const std::string log = (dir.path() + QStringLiteral("/xvfb.log")).toStdString();
    QFile::remove(QString::fromStdString(out));
    QFile::remove(figurePath(QString::fromStdString(out)));

    XvfbServer server;
    ASSERT_TRUE(server.start(xvfb, log)) << server.error();
    const int status = runClient(server.display(), out);
    ASSERT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the window half on display " << server.display() << " failed (status " << status << ")";

    const QImage screen = QImage(QString::fromStdString(out)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(screen.isNull()) << out;
    const QRect client = rectText(screen, "client");
    ASSERT_TRUE(screen.rect().contains(client)) << client.x() << "," << client.y();

    // The plot lies below the fields, which end at 1200 twips.
    const int dpi = screen.text(QStringLiteral("dpiY")).toInt();
    ASSERT_GT(dpi, 0);
    const QRect plotArea = rectText(screen, "drawing");
    EXPECT_EQ(plotArea, client.adjusted(0, (1200 * dpi + 720) / 1440, 0, 0));
    const ColourCount inside = countColours(screen, plotArea);
    EXPECT_GT(inside.black, 200) << "the potential curve and the level lines";
    EXPECT_GT(inside.longestBlackRun, client.width() / 2) << "no level line across the plot";
    EXPECT_GT(inside.blue, 20) << "the eigenvector of level 1";
    EXPECT_GT(inside.green, 20) << "the eigenvector of level 2";

    // Around the window the root stays white: the colours come from the window.
    const ColourCount whole = countColours(screen, screen.rect());
    const ColourCount window = countColours(screen, client);
    EXPECT_EQ(whole.blue, window.blue);
    EXPECT_EQ(whole.green, window.green);

    // With axes: a figure on white, its frame across the drawing, blue and the darker green
    // of the first two eigenvectors, and no pure green, which would all but vanish on white.
    const QImage figure = QImage(figurePath(QString::fromStdString(out))).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(figure.isNull());
    const QRect figureArea = rectText(figure, "drawing");
    ASSERT_TRUE(figure.rect().contains(figureArea));
    const ColourCount drawn = countColours(figure, figureArea);
    const int pixels = figureArea.width() * figureArea.height();
    EXPECT_GT(drawn.white, pixels * 6 / 10) << "a white background";
    EXPECT_GT(drawn.longestBlackRun, figureArea.width() * 3 / 4) << "no frame";
    EXPECT_GT(drawn.bluish, 20) << "the eigenvector of level 1";
    EXPECT_GT(drawn.darkGreen, 20) << "the eigenvector of level 2 in dark green";
    EXPECT_EQ(drawn.green, 0);
}

} // namespace
} // namespace quorin
