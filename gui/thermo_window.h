#pragma once
// "Quorin thermo": temperature, level count and symmetry number in, the vibrational
// partition function, entropy, heat capacity and integrated heat capacity out.
#include <QWidget>
#include <functional>

#include "gui/core/thermo_command.h"

class QLineEdit;

namespace quorin {

class ThermoWindow : public QWidget {
    Q_OBJECT
public:
    /// calc runs the command of the main window (its Thermo button does the same).
    explicit ThermoWindow(std::function<void()> calc, QWidget* parent = nullptr);

    ThermoInputs inputs() const;
    void setLevels(const std::string& text);
    void showResults(const ThermoOutputs& out);
    /// Back to the texts of a newly opened window.
    void reset();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLineEdit* m_temperature; // Text5
    QLineEdit* m_levels;      // Text4
    QLineEdit* m_symmetry;    // Text8
    QLineEdit* m_s;           // Text1
    QLineEdit* m_c;           // Text2
    QLineEdit* m_h;           // Text3
    QLineEdit* m_q;           // Text6
    QLineEdit* m_last;        // Text7
};

} // namespace quorin
