/*
 * Adds two entries to a menu: one runs a modal dialog made anew each time, the other shows a
 * window that is kept, and both openers are called through guarded().
 */
#include "gui/inverse_tools.h"

#include <QAction>
#include <QMenu>

#include "gui/core/guarded.h"
#include "gui/fit_potential_window.h"
#include "gui/rkr_dialog.h"

namespace quorin {

InverseTools::InverseTools(QMenu* tools, Services& services, std::function<void(const PointList&, double)> usePoints,
                           std::function<std::shared_ptr<const Result>()> lastRun, QWidget* parent)
    : QObject(parent), m_services(services), m_usePoints(std::move(usePoints)), m_lastRun(std::move(lastRun)),
      m_parent(parent)
{
    setObjectName(QStringLiteral("InverseTools"));
    QAction* rkr = tools->addAction(QStringLiteral("RKR..."));
    rkr->setObjectName(QStringLiteral("MenuRkr"));
    connect(rkr, &QAction::triggered, this, [this] { guarded(m_services, [this] { openRkr(); }); });
    QAction* fit = tools->addAction(QStringLiteral("Fit Potential..."));
    fit->setObjectName(QStringLiteral("MenuFitPotential"));
    connect(fit, &QAction::triggered, this, [this] { guarded(m_services, [this] { openFitPotential(); }); });
}

void InverseTools::openRkr()
{
    RkrDialog dialog(m_services, m_usePoints, m_parent);
    dialog.exec();
}

void InverseTools::openFitPotential()
{
    // m_fitWindow is a plain pointer that is not reset here, so the window must outlive being
    // closed; the same window is then shown again, and refreshModel() is called just at the first
    // opening.
    if (!m_fitWindow) {
        m_fitWindow = new FitPotentialWindow(m_services, m_lastRun, m_parent);
        m_fitWindow->refreshModel();
    }
    m_fitWindow->show();
    m_fitWindow->raise();
    m_fitWindow->activateWindow();
}

} // namespace quorin
