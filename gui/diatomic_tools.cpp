/*
 * Adds three entries to the host's Tools menu, each opening a window that is created on first use
 * and then reused. Menu actions and after-Start callbacks pass through guarded. Run data flows
 * from the host's WindowState into the rotation and rovibrational windows, but not while a run is
 * in progress; the mass dialog works the other way and sends its text to the host.
 */
#include "gui/diatomic_tools.h"

#include <QAction>
#include <QMenu>

#include <exception>

#include "gui/core/guarded.h"
#include "gui/reduced_mass_dialog.h"
#include "gui/rotation_window.h"
#include "gui/rovib_levels_window.h"
#include "text/level_texts.h"

namespace quorin {

DiatomicTools::DiatomicTools(DiatomicHost& window, Services& services, QObject* owner)
    : QObject(owner), m_window(window), m_services(services)
{
    setObjectName(QStringLiteral("DiatomicTools"));
    QMenu* tools = window.toolsMenu();
    QAction* mass = tools->addAction(QStringLiteral("Reduced Mass..."));
    mass->setObjectName(QStringLiteral("MenuReducedMass"));
    mass->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    // Passing this as context makes Qt drop the connection when this object is destroyed.
    connect(mass, &QAction::triggered, this, [this] { guarded([this] { openReducedMass(); }); });
    QAction* rotation = tools->addAction(QStringLiteral("Rotational Constants..."));
    rotation->setObjectName(QStringLiteral("MenuRotationalConstants"));
    connect(rotation, &QAction::triggered, this, [this] { guarded([this] { openRotationalConstants(); }); });

    QAction* rovib = tools->addAction(QStringLiteral("Rovibrational Levels..."));
    rovib->setObjectName(QStringLiteral("MenuRovibrationalLevels"));
    connect(rovib, &QAction::triggered, this, [this] { guarded([this] { openRovibLevels(); }); });

    window.afterEachStart(this, [this] { guarded([this] { refreshRotation(); }); });
    // The rovibrational levels take the problem of each completed run; levels shown stay until
    // computed again.
    window.afterEachStart(this, [this] {
        // Visibility is not tested here, so a hidden window receives the new run too.
        guarded([this] {
            if (m_rovibWindow && !m_window.windowState().running)
                m_rovibWindow->setRun(m_window.windowState().result);
        });
    });
}

void DiatomicTools::guarded(const std::function<void()>& body)
{
    // The qualifier is needed: the member of the same name hides the namespace function.
    quorin::guarded(m_services, body);
}

void DiatomicTools::openReducedMass()
{
    if (!m_massDialog) {
        // "Use" puts the text into the Mass field as typing would: its edit handlers run.
        m_massDialog = new ReducedMassDialog(
            [this](const QString& mu) { m_window.setMassText(mu); }, m_window.dialogParent());
    }
    m_massDialog->show();
    m_massDialog->raise();
    m_massDialog->activateWindow();
}

void DiatomicTools::openRotationalConstants()
{
    if (!m_rotationWindow)
        m_rotationWindow = new RotationWindow(m_services, m_window.dialogParent());
    m_rotationWindow->show();
    m_rotationWindow->raise();
    m_rotationWindow->activateWindow();
    // Must follow show(), because refreshRotation returns early for a window that is not visible.
    refreshRotation();
}

void DiatomicTools::openRovibLevels()
{
    if (!m_rovibWindow)
        m_rovibWindow = new RovibLevelsWindow(m_services, m_window.dialogParent());
    // During a run this is skipped and the after-Start callback supplies the result later. Before
    // any completed run the pointer passed is empty.
    if (!m_window.windowState().running)
        m_rovibWindow->setRun(m_window.windowState().result);
    m_rovibWindow->show();
    m_rovibWindow->raise();
    m_rovibWindow->activateWindow();
}

void DiatomicTools::refreshRotation()
{
    // A hidden window is left stale; opening it again refreshes it.
    if (!m_rotationWindow || !m_rotationWindow->isVisible() || m_window.windowState().running)
        return;
    const WindowState& s = m_window.windowState();
    // An empty result goes with a count of 0, which also avoids dereferencing it.
    m_rotationWindow->showRun(s.result, s.result ? listedLevels(s.result->points()) : 0);
}

} // namespace quorin
