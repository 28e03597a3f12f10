#pragma once
// The "RKR" dialog: vibrational and rotational constants in, the RKR curve drawn with its
// turning points and the check of its levels, OK making the curve the main window's point list.
#include <functional>
#include <optional>

#include <QDialog>

#include "engine/rkr.h"
#include "text/point_list.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

namespace quorin {

class Services;

/// Draws a curve's points, its turning points and the level of each.
class RkrCurveView : public QWidget {
    Q_OBJECT
public:
    explicit RkrCurveView(QWidget* parent = nullptr);
    void setCurve(const RkrCurve* curve);
    QSize sizeHint() const override { return {420, 300}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<RkrCurve> m_curve;
};

class RkrDialog : public QDialog {
    Q_OBJECT
public:
    /// usePoints receives the curve's point list and the mass (amu) when OK is pressed.
    RkrDialog(Services& services, std::function<void(const PointList&, double)> usePoints, QWidget* parent = nullptr);

    /// Compute: reads the fields, builds the curve and its check; a refusal is one message.
    bool compute();
    /// Fills the fields from a constants file; a refusal is one message and changes nothing.
    bool load(const QString& path);
    const std::optional<RkrCurve>& curve() const { return m_curve; }

    void accept() override;

private:
    std::optional<RkrConstants> readFields();
    void setMode(int mode);

    Services& m_services;
    std::function<void(const PointList&, double)> m_usePoints;
    QComboBox* m_mode = nullptr;
    QLineEdit* m_mass = nullptr;
    QLineEdit* m_te = nullptr;
    QLineEdit* m_vmax = nullptr;
    QTableWidget* m_constants = nullptr;
    RkrCurveView* m_view = nullptr;
    QPlainTextEdit* m_report = nullptr;
    std::optional<RkrCurve> m_curve;
    double m_curveMass = 0;
};

} // namespace quorin
