#pragma once
// "Quorin thermo table": the thermodynamic functions of the last run over a range of
// temperatures beside the harmonic oscillator and the free rotor, a plot of Cp and S against T,
// and Copy (tab-separated) and Save... (CSV) of the table.
#include <QString>
#include <QWidget>
#include <functional>
#include <span>
#include <vector>

#include "gui/core/services.h"
#include "gui/core/thermo_table_command.h"

class QLabel;
class QPainter;
class QRectF;
class QTableWidget;

namespace quorin {

/**
 * Draws Cp and S (J/mol K) against T (K) of the level sum (solid), the harmonic oscillator
 * (dashed) and, when there is one, the free rotor (dotted) into area: a framed plot with round
 * ticks on both axes, axis titles and a legend. Cp in blue, S in red. A single temperature, or
 * functions that do not change, still get an axis of some width.
 */
void drawThermoPlot(QPainter& painter, const QRectF& area, std::span<const ThermoRow> rows, bool rotor);

/// The table window. A top-level window, not modal; Table fills it again and brings it forward.
class ThermoTableWindow : public QWidget {
    Q_OBJECT
public:
    /// services shows the messages of Save and takes the Copy text.
    explicit ThermoTableWindow(Services& services, QWidget* parent = nullptr);

    /// Shows the table, its summary line and its plot; the window is shown and raised.
    void showTable(const ThermoTableOutputs& table);

    const ThermoTableOutputs& table() const { return m_table; }

    /// Asks for the file Save... writes to; an empty name cancels. Tests replace the file dialog.
    void setSaveFileName(std::function<QString()> ask) { m_askFileName = std::move(ask); }

    /// Copy: the table as tab-separated text on the clipboard.
    void copy();
    /// Save...: the table as CSV through a file name from the dialog, written whole or not at
    /// all (QSaveFile); a failure is shown with the file name and the reason.
    void save();

private:
    Services& m_services;
    ThermoTableOutputs m_table;
    bool m_rotor = false;
    QLabel* m_summary;
    QTableWidget* m_grid;
    QWidget* m_plot;
    std::function<QString()> m_askFileName;
    QString m_saveFolder; ///< folder of the last file saved, where the dialog opens next
};

} // namespace quorin
