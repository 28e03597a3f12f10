#pragma once
// One QApplication per test process, made on first use. Window tests run offscreen unless
// the environment says otherwise.
#include <QApplication>
#include <cstdlib>

namespace quorin::test {

inline QApplication* ensureApp()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "quorin_tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
}

} // namespace quorin::test
