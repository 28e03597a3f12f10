#pragma once
// File > Open Scan...: a dihedral scan read and analysed as a hindered rotor in the "Torsion
// from Scan" dialog (the points with both fits and the residuals, the atoms with the pivots
// and the top, which the user may change, the reduced moments, the symmetry numbers, the
// barrier and the warnings about the scan). OK fills the main window's source, range (one
// period), points and mass (I) and presses Start, as the user would.
#include <QDialog>
#include <QObject>
#include <QWidget>

#include <optional>
#include <string>

#include "text/rotor_analysis.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QSpinBox;
class QTableWidget;

namespace quorin {

class FileActions;
class FileHost;
class Services;

/// The scan's points, the fit used (solid) and the other (dashed) over one period of the
/// dihedral, and below them the residuals of the fit used.
class TorsionPlot : public QWidget {
    Q_OBJECT
public:
    explicit TorsionPlot(QWidget* parent = nullptr);
    void setRotor(const RotorAnalysis* rotor);
    QSize sizeHint() const override { return {520, 400}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const RotorAnalysis* m_rotor = nullptr;
};

class TorsionDialog : public QDialog {
    Q_OBJECT
public:
    /// The dialog for a scan read from path (shown in its summary), analysed with the defaults.
    TorsionDialog(Scan scan, const QString& path, QWidget* parent = nullptr);

    /// The analysis the dialog shows; nothing while its choices are refused (OK is then off).
    const std::optional<RotorAnalysis>& rotor() const { return m_rotor; }
    /// The sentence of the last refusal, empty when the analysis stands.
    const std::string& refusal() const { return m_refusal; }
    /// The choices as the controls hold them.
    RotorOptions options() const;
    /// Analyses the scan again with the controls' choices.
    void reanalyse();

private:
    void fillAtoms();
    void tickAtoms();
    void showRotor();

    Scan m_scan;
    QString m_path;
    std::optional<RotorAnalysis> m_rotor;
    std::string m_refusal;
    std::optional<std::array<int, 2>> m_lastPivots; ///< of the last analysis that stood
    bool m_filling = false;
    QLabel* m_summary = nullptr;
    TorsionPlot* m_plot = nullptr;
    QTableWidget* m_atoms = nullptr;
    QComboBox* m_inertia = nullptr;
    QComboBox* m_fit = nullptr;
    QSpinBox* m_symmetry = nullptr;
    QLineEdit* m_moment = nullptr;
    QLabel* m_values = nullptr;
    QLabel* m_error = nullptr;
    QPlainTextEdit* m_warnings = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

/// The File menu's "Open Scan..." (after its other entries) and what OK does.
class TorsionActions : public QObject {
    Q_OBJECT
public:
    TorsionActions(FileHost& window, FileActions& files, Services& services, QMenu* fileMenu, QObject* owner);

    /// Open Scan...: the file dialog, then openScanFile.
    void openScan();
    /// Reads the scan and shows the dialog; a file that cannot be read or analysed shows one
    /// message naming it, the line and the reason, and changes nothing.
    void openScanFile(const QString& path);
    /// Puts a torsion into the main window's fields and presses Start.
    void useRotor(const RotorAnalysis& rotor);

private:
    FileHost& m_window;
    FileActions& m_files;
    Services& m_services;
};

} // namespace quorin
