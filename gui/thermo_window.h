#pragma once
// "Quorin thermo": temperature, level count and symmetry number in, the vibrational
// partition function, entropy, heat capacity and integrated heat capacity out. Below them a
// range of temperatures and Table, which opens the same functions over that range.
#include <QWidget>
#include <functional>

#include "gui/core/services.h"
#include "gui/core/thermo_command.h"
#include "gui/core/thermo_table_command.h"

class QLineEdit;

namespace quorin {

class ThermoTableWindow;

class ThermoWindow : public QWidget {
    Q_OBJECT
public:
    /// calc runs the command of the main window (its Thermo button does the same).
    explicit ThermoWindow(std::function<void()> calc, QWidget* parent = nullptr);

    ThermoInputs inputs() const;
    /// The range fields under the results: From (K), To (K), Step (K).
    ThermoRangeTexts rangeInputs() const;
    /// What the Table button runs (the main window's table command).
    void setTableAction(std::function<void()> table) { m_table = std::move(table); }
    /// Shows the table in "Quorin thermo table" (made on first use, kept while the program
    /// runs) and sets the level count the table used, as Calc does.
    void showTable(const ThermoTableOutputs& table, Services& services);
    /// The table window; nullptr before the first table.
    ThermoTableWindow* tableWindow() const { return m_tableWindow; }
    void setLevels(const std::string& text);
    /// The symmetry number field (Text8).
    void setSymmetryNumber(int sigma);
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
    QLineEdit* m_from;        // From (K)
    QLineEdit* m_to;          // To (K)
    QLineEdit* m_step;        // Step (K)
    std::function<void()> m_table;
    ThermoTableWindow* m_tableWindow = nullptr;
};

} // namespace quorin
