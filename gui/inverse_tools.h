#pragma once
// Tools > RKR... and Tools > Fit Potential...: from constants to a curve, and a potential fitted
// to observed levels or lines.
#include <functional>
#include <memory>

#include <QObject>

#include "engine/solve.h"
#include "text/point_list.h"

class QMenu;
class QWidget;

namespace quorin {

class FitPotentialWindow;
class RkrDialog;
class Services;

class InverseTools : public QObject {
    Q_OBJECT
public:
    /// Adds the two entries to tools. usePoints makes a point list (and its mass, amu) the
    /// main window's; lastRun gives the main window's last completed run.
    InverseTools(QMenu* tools, Services& services, std::function<void(const PointList&, double)> usePoints,
                 std::function<std::shared_ptr<const Result>()> lastRun, QWidget* parent);

    /// Opens the modal "RKR" dialog; returns when it is closed.
    void openRkr();
    /// Shows the "Fit Potential" window, made on first use.
    void openFitPotential();
    FitPotentialWindow* fitWindow() const { return m_fitWindow; }

private:
    Services& m_services;
    std::function<void(const PointList&, double)> m_usePoints;
    std::function<std::shared_ptr<const Result>()> m_lastRun;
    QWidget* m_parent;
    FitPotentialWindow* m_fitWindow = nullptr;
};

} // namespace quorin
