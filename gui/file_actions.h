#pragma once
// The main window's File menu: Open Potential..., Open Problem..., Save Problem...,
// Save Results..., Save Eigenvectors... and Recent Potentials. Files are chosen in the
// standard file dialog, potentials pass through the "Import Potential" dialog, and every save
// goes through writeWholeFile, so a failed write leaves the file that was there as it was.
#include <QObject>
#include <QSettings>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/level_fit.h"
#include "engine/vector_normalization.h"
#include "gui/core/run_pipeline.h"
#include "gui/core/services.h"
#include "gui/core/window_state.h"
#include "text/result_files.h"

class QAction;
class QDialog;
class QMenu;
class QWidget;

namespace quorin {

class ResultsGrid;

/// What the File menu needs of the main window: its record, its fields and source, the level
/// table and the fit it shows, and a widget to parent the dialogs.
class FileHost {
public:
    virtual ~FileHost() = default;
    /// The window the dialogs belong to.
    virtual QWidget* dialogParent() = 0;
    virtual const WindowState& windowState() const = 0;
    /// The range, mass, points and parameter fields and the selected source.
    virtual RunHost& fields() = 0;
    /// Selects a source as a click on its option does, without running a reader.
    virtual void selectSource(Source source) = 0;
    /// Stores a point list and selects "Read File" as a read does.
    virtual void usePointList(const PointList& list) = 0;
    /// The level table (Grid1).
    virtual const ResultsGrid& levelGrid() const = 0;
    /// The terms of the fit whose result fields are filled.
    virtual FitTerms shownFitTerms() const = 0;
    /// The symmetry number of a torsion the window was given (File > Open Scan...): the
    /// thermodynamics window takes it when it next opens.
    virtual void useSymmetryNumber(int /*sigma*/) {}
};

/// What the File menu needs of the user and the desktop: the file dialogs, a modal run of the
/// Import Potential dialog, and the settings that remember the last folder and the recent
/// potentials. QtFileDialogs shows the real dialogs; tests answer from a script.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    /// A file to open, chosen in the standard file dialog starting in folder; empty text when
    /// the user cancels.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filters) = 0;
    /// A name to save under, starting from suggestion (a path); the dialog itself asks before
    /// an existing file is replaced. Empty text when the user cancels.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& suggestion,
                                 const QString& filters) = 0;
    /// A name to save eigenvectors under, as saveFileName asks it, and in the same dialog how
    /// they are to be normalised, starting from normalization (which holds the choice when a
    /// name is returned). This default asks saveFileName and keeps the normalisation.
    virtual QString saveVectorsFileName(QWidget* parent, const QString& caption, const QString& suggestion,
                                        const QString& filters, VectorNormalization& normalization);
    /// Runs a dialog modally; true when the user accepted it.
    virtual bool runDialog(QDialog& dialog) = 0;
    /// Where the last folder and the recent potentials are kept.
    virtual QSettings& settings() = 0;
};

/// The file dialogs of Qt (QFileDialog) and the program's QSettings.
class QtFileDialogs : public FileDialogs {
public:
    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filters) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& suggestion,
                         const QString& filters) override;
    /// Qt's own save dialog (not the desktop's, which takes no extra controls) with a
    /// "Normalisation" box below the file type.
    QString saveVectorsFileName(QWidget* parent, const QString& caption, const QString& suggestion,
                                const QString& filters, VectorNormalization& normalization) override;
    bool runDialog(QDialog& dialog) override;
    QSettings& settings() override { return m_settings; }

private:
    QSettings m_settings{QStringLiteral("Quorin"), QStringLiteral("Quorin")};
};

class FileActions : public QObject {
    Q_OBJECT
public:
    /// Most potentials the Recent Potentials menu lists.
    static constexpr int kMaxRecent = 8;

    /// Adds the File menu's items, in their order, to menu (which the window ends with a
    /// separator and "Exit"); owned by owner.
    FileActions(FileHost& window, Services& services, QMenu* menu, QObject* owner);
    ~FileActions() override;

    /// Replaces the dialogs (tests).
    void setDialogs(std::unique_ptr<FileDialogs> dialogs);
    FileDialogs& dialogs() { return *m_dialogs; }

    /// Open Potential...: a file dialog, then openPotentialFile.
    void openPotential();
    /// Reads a potential file and shows the Import Potential dialog; OK stores the points as
    /// the point list and selects "Read File" as a read does. A file that cannot be read shows
    /// one message naming it, the line and the reason, and changes nothing.
    void openPotentialFile(const QString& path);
    /// Open Problem...: sets the source, the fields and the point list as typing them would;
    /// does not start a run.
    void openProblem();
    /// Open Problem for a given file (no dialog).
    void openProblemFile(const QString& path);
    /// Save Problem...: the problem the fields describe, as a problem file.
    void saveProblem();
    /// Save Results...: the level table of the last completed run in full precision.
    void saveResults();
    /// Save Eigenvectors...: grid, potential and the listed levels' eigenvectors, normalised
    /// as chosen in the save dialog (the last choice is remembered), with the program, date,
    /// problem, units and normalisation in comment lines after the rows.
    void saveEigenvectors();

    /// Recent potentials, newest first (full paths).
    QStringList recentPotentials();
    QMenu* recentMenu() { return m_recent; }

private:
    void guarded(const std::function<void()>& body);
    QString lastFolder();
    void rememberFolder(const QString& path);
    void addRecent(const QString& path);
    void removeRecent(const QString& path);
    void rebuildRecentMenu();
    /// Writes text to path completely or not at all (writeWholeFile); on failure shows one
    /// message (title, the file and the reason) and returns false.
    bool writeFile(const QString& path, const std::string& text, const char* title);
    /// Name to save under (empty on cancel), starting in the last folder with the given name.
    QString saveName(const char* title, const QString& name, const QString& filters);
    std::optional<FitColumns> shownFit();
    std::string resultsHeaderProblem();
    static ResultsFileHeader fileHeader(const Result& result);

    FileHost& m_window;
    Services& m_services;
    std::unique_ptr<FileDialogs> m_dialogs;
    QMenu* m_recent = nullptr;
};

} // namespace quorin
