#pragma once
// The diatomic tools of the main window's Tools menu: "Reduced Mass..." (Ctrl+M) and
// "Rotational Constants...". The rotational constants follow each completed run while their
// window is open.
#include <QObject>

#include <functional>

namespace quorin {

class MainWindow;
class ReducedMassDialog;
class RotationWindow;
class Services;

class DiatomicTools : public QObject {
    Q_OBJECT
public:
    /// Adds the two entries to window.toolsMenu(); owned by the window.
    DiatomicTools(MainWindow& window, Services& services);

    void openReducedMass();
    void openRotationalConstants();
    ReducedMassDialog* reducedMassDialog() const { return m_massDialog; }
    RotationWindow* rotationWindow() const { return m_rotationWindow; }

private:
    void guarded(const std::function<void()>& body);
    void refreshRotation();

    MainWindow& m_window;
    Services& m_services;
    ReducedMassDialog* m_massDialog = nullptr;
    RotationWindow* m_rotationWindow = nullptr;
};

} // namespace quorin
