#include <QApplication>

#include "gui/main_window.h"
#include "gui/qt_services.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorin"));
    quorin::QtServices services;
    quorin::MainWindow window(services);
    services.setParent(&window);
    window.startUp();
    window.show();
    return app.exec();
}
