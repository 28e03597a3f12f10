// Renders Quorin's windows after a run into PNG files: the main window, the plot as a figure
// with eigenvectors, the level check, the thermodynamic table and the Franck-Condon window. It finds every control by its
// object name and presses it as a user would, so it keeps working however the windows are
// built inside. Run offscreen (QT_QPA_PLATFORM=offscreen) or on any display.
//
//   quorin_screenshots FOLDER
//
// Exit status 0 when all five pictures were written, 1 when a window or control was not found
// or a picture could not be made (with one line on standard error saying which).
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

#include "gui/auto_level_check.h"
#include "gui/main_window.h"
#include "gui/qt_services.h"

namespace {

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "quorin_screenshots: %s\n", qPrintable(what));
    std::fflush(stderr);
    _exit(1);
}

void settle(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

QWidget* topLevel(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    // Windows that are children of another window (Qt::Window) are not top-level widgets.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = top->findChild<QWidget*>(QLatin1String(name)); w && w->isWindow() && w->isVisible())
            return w;
    fail(QStringLiteral("window %1 is not open").arg(QLatin1String(name)));
}

template <class T>
T* child(QWidget* parent, const char* name)
{
    auto* c = parent->findChild<T*>(QLatin1String(name));
    if (!c)
        fail(QStringLiteral("%1 has no %2").arg(parent->objectName(), QLatin1String(name)));
    return c;
}

void type(QWidget* parent, const char* name, const char* text)
{
    child<QLineEdit>(parent, name)->setText(QString::fromUtf8(text));
}

void save(QWidget* window, const QDir& folder, const char* file)
{
    window->raise();
    settle();
    const QPixmap picture = window->grab();
    if (picture.isNull() || picture.width() < 100 || picture.height() < 100)
        fail(QStringLiteral("the picture of %1 is empty").arg(window->objectName()));
    const QString path = folder.filePath(QLatin1String(file));
    if (!picture.save(path, "PNG"))
        fail(QStringLiteral("cannot write %1").arg(path));
    std::printf("%s %dx%d\n", qPrintable(path), picture.width(), picture.height());
}

// Waits until pred holds, running the event loop, at most a minute.
template <class Pred>
void waitFor(Pred pred, const char* what)
{
    QElapsedTimer clock;
    clock.start();
    while (!pred()) {
        if (clock.elapsed() > 60000)
            fail(QStringLiteral("%1 did not finish within a minute").arg(QLatin1String(what)));
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorin_screenshots FOLDER\n");
        return 2;
    }
    // A message box would wait for a click that never comes: give up after three minutes.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::minutes(3));
        fail(QStringLiteral("stopped after three minutes (a message box waiting?)"));
    }).detach();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorin"));
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path()))
        fail(QStringLiteral("cannot make %1").arg(folder.path()));

    // The About box opens at start-up and waits for OK: close it. Any later modal window is a
    // message about something that went wrong.
    bool started = false;
    QTimer modals;
    QObject::connect(&modals, &QTimer::timeout, [&started] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (started)
                fail(QStringLiteral("a message box opened: %1").arg(modal->windowTitle()));
            modal->close();
        }
    });
    modals.start(100);

    quorin::QtServices services;
    quorin::MainWindow window(services);
    services.setParent(&window);
    window.startUp();
    started = true;
    window.show();
    settle();

    // HCl on the Morse potential, enough points for smooth wavefunctions.
    type(&window, "Param1", "1.2746");
    type(&window, "Param2", "1.8677");
    type(&window, "Param3", "37244");
    type(&window, "Text1", "0.7");
    type(&window, "Text2", "3.0");
    type(&window, "Text7", "200");
    type(&window, "Text3", "0.979593");
    child<QAbstractButton>(&window, "StartButton")->click();
    // The level check follows the run: the picture shows its verdicts, as a user sees them.
    waitFor([&window] { return !window.autoLevelCheck().running(); }, "the level check after the run");
    child<QAbstractButton>(&window, "FitButton")->click();
    settle();
    save(&window, folder, "main_window.png");

    QWidget* plot = topLevel("Form2");
    plot->resize(760, 560); // a figure for a page, larger than the window opens
    child<QCheckBox>(plot, "Check1")->setChecked(true);
    child<QCheckBox>(plot, "CheckAxes")->setChecked(true);
    type(plot, "Text2", "8");
    child<QAbstractButton>(plot, "Command1")->click();
    save(plot, folder, "figure.png");

    auto* check = child<QAction>(&window, "MenuCheckLevels");
    check->trigger();
    QWidget* levels = topLevel("LevelCheck");
    auto* cancel = child<QWidget>(levels, "CheckCancel");
    waitFor([cancel] { return !cancel->isVisible() || !cancel->isEnabled(); }, "the level check");
    save(levels, folder, "level_check.png");

    child<QAbstractButton>(&window, "Command2")->click();
    QWidget* thermo = topLevel("Form3");
    type(thermo, "FromText", "100");
    type(thermo, "ToText", "3000");
    type(thermo, "StepText", "100");
    child<QAbstractButton>(thermo, "TableButton")->click();
    save(topLevel("ThermoTableWindow"), folder, "thermo_table.png");

    // Tools > Franck-Condon...: an excited Morse state above the run, its spectrum at 2000 K.
    child<QAction>(&window, "MenuFranckCondon")->trigger();
    QWidget* fc = topLevel("FranckCondon");
    type(fc, "UpperParam1", "1.52");
    type(fc, "UpperParam2", "1.55");
    type(fc, "UpperParam3", "21000");
    type(fc, "UpperTe", "24000");
    type(fc, "SpectrumT", "2000");
    type(fc, "SpectrumFwhm", "60");
    child<QAbstractButton>(fc, "FcCompute")->click();
    auto* fcCancel = child<QWidget>(fc, "FcCancel");
    waitFor([fcCancel] { return !fcCancel->isEnabled(); }, "the Franck-Condon analysis");
    child<QTabWidget>(fc, "FcTabs")->setCurrentIndex(2);
    save(fc, folder, "franck_condon.png");
    return 0;
}
