#include <QApplication>
#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>

#include "gui/main_window.h"
#include "gui/qt_services.h"

namespace {

/// `--version` and `--help` (`-v`, `-h`): print to standard output and return the exit code,
/// before any window toolkit starts, so both work without a display. Returns -1 for every
/// other command line: the window program takes no arguments of its own and leaves them all
/// to QApplication, as it always has (Qt's -platform, -style, ...; anything else is ignored).
int printOnlyOption(int argc, char* argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    // Single-dash words stay whole, so Qt's -reverse or -stylesheet never read as -v or -h.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Quorin computes the bound vibrational levels and wavefunctions of a particle in a\n"
        "one-dimensional potential by the Fourier grid Hamiltonian method. Without options it\n"
        "opens its main window; quorin-cli is the command-line program.\n"
        "Qt's own options (-platform, -style, ...) are accepted as by every Qt program."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Print this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Print the version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    parser.parse(args); // unknown options are Qt's or ignored: no error here, as before

    if (parser.isSet(version)) {
        std::printf("quorin %s\n", QUORIN_VERSION);
        return 0;
    }
    if (parser.isSet(help)) {
        // The usage line names the program, not the path it was started by.
        int coreArgc = 1;
        char name[] = "quorin";
        char* coreArgv[] = {name, nullptr};
        QCoreApplication core(coreArgc, coreArgv);
        std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (const int code = printOnlyOption(argc, argv); code >= 0)
        return code;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorin"));
    // Names the installed desktop entry, so a Wayland desktop shows the window with its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quorin.Quorin"));
    quorin::QtServices services;
    quorin::MainWindow window(services);
    services.setParent(&window);
    window.startUp();
    window.show();
    return app.exec();
}
