#pragma once
// "Quorin rotational constants": B_v (cm-1 and MHz) and D_v of each listed level of the last
// completed run, and Be, alpha_e, gamma_e fitted over a range of levels: by default the lowest
// levels that one straight line describes, or From..To as the user sets them.
#include <QWidget>

#include <memory>
#include <optional>

#include "engine/rotation.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace quorin {

class Services;

class RotationWindow : public QWidget {
    Q_OBJECT
public:
    explicit RotationWindow(Services& services, QWidget* parent = nullptr);

    /// Shows the constants of levels 0..count-1 of a run, or why there are none (no run yet,
    /// the cosine series, a grid that reaches x <= 0). The same run is not computed twice.
    void showRun(std::shared_ptr<const Result> result, int count);
    /// The constants shown, if any.
    const std::optional<RotationalConstants>& constants() const { return m_constants; }
    /// The run they belong to.
    const Result* run() const { return m_result.get(); }

    /// Fits Be, alpha_e, gamma_e again over levels first..last (as the From and To boxes do), or
    /// over the default range (the Default button).
    void fitRange(std::optional<LevelRange> range);

private:
    void showConstants(const RotationalConstants& c);
    void showFit();
    void clearTable();

    Services& m_services;
    QLabel* m_heading = nullptr;
    QTableWidget* m_table = nullptr;
    QLineEdit* m_be = nullptr;
    QLineEdit* m_alpha = nullptr;
    QLineEdit* m_gamma = nullptr;
    QLabel* m_basis = nullptr;
    QSpinBox* m_fitFrom = nullptr;
    QSpinBox* m_fitTo = nullptr;
    QPushButton* m_fitDefault = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_copy = nullptr;
    std::shared_ptr<const Result> m_result;
    int m_count = -1;
    std::optional<RotationalConstants> m_constants;
};

} // namespace quorin
