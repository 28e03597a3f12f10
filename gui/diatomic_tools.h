#pragma once
// The diatomic tools of the main window's Tools menu: "Reduced Mass..." (Ctrl+M) and
// "Rotational Constants...". The rotational constants follow each completed run while their
// window is open.
#include <QObject>

#include <functional>

#include "gui/core/window_state.h"

class QMenu;
class QString;
class QWidget;

namespace quorin {

/// What the diatomic tools need of the main window.
class DiatomicHost {
public:
    virtual ~DiatomicHost() = default;
    /// The window the tools' windows belong to.
    virtual QWidget* dialogParent() = 0;
    virtual const WindowState& windowState() const = 0;
    virtual QMenu* toolsMenu() = 0;
    /// Puts text into the Mass field as typing would: its edit handlers run.
    virtual void setMassText(const QString& text) = 0;
    /// Calls action after each press of Start, once the window's own handling is over.
    virtual void afterEachStart(QObject* context, std::function<void()> action) = 0;
};
class ReducedMassDialog;
class RotationWindow;
class RovibLevelsWindow;
class Services;

class DiatomicTools : public QObject {
    Q_OBJECT
public:
    /// Adds the two entries to window.toolsMenu(); owned by owner.
    DiatomicTools(DiatomicHost& window, Services& services, QObject* owner);

    void openReducedMass();
    void openRotationalConstants();
    void openRovibLevels();
    ReducedMassDialog* reducedMassDialog() const { return m_massDialog; }
    RotationWindow* rotationWindow() const { return m_rotationWindow; }
    RovibLevelsWindow* rovibLevelsWindow() const { return m_rovibWindow; }

private:
    void guarded(const std::function<void()>& body);
    void refreshRotation();

    DiatomicHost& m_window;
    Services& m_services;
    ReducedMassDialog* m_massDialog = nullptr;
    RotationWindow* m_rotationWindow = nullptr;
    RovibLevelsWindow* m_rovibWindow = nullptr;
};

} // namespace quorin
