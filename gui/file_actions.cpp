/*
 * Implements the commands behind a window's File menu: opening potentials and problems, saving
 * problems, level tables and eigenvectors, and reopening recent potentials. Each command returns
 * at once while a run is in progress. One that needs a name asks the FileDialogs object, where
 * empty text means the user cancelled, and the opening commands then hand over to a method that
 * takes the path. What was read reaches the window only through FileHost, after the checks that
 * can refuse the file. The last folder, the recent list and the normalisation are kept in the
 * settings of the dialogs object, so replacing that object replaces the remembered state too.
 */
#include "gui/file_actions.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>

#include <exception>

#include "gui/core/guarded.h"
#include "engine/level_fit.h"
#include "gui/core/run_pipeline.h"
#include "gui/import_dialog.h"
#include "gui/results_grid.h"
#include "gui/whole_file.h"
#include "text/column_reader.h"
#include "text/fields.h"
#include "text/file_messages.h"
#include "text/level_texts.h"
#include "text/number_text.h"
#include "text/point_list.h"
#include "text/problem_entries.h"
#include "text/problem_file.h"

#ifndef QUORIN_VERSION
#error "QUORIN_VERSION is set by the build from the project's VERSION"
#endif

namespace quorin {

namespace {

const QString kPotentialFilters = QStringLiteral(
    "Potential files (*.txt *.dat *.csv *.tsv *.prn *.out);;All files (*)");
const QString kProblemFilters = QStringLiteral("Problem files (*.json);;All files (*)");
// The save dialogs take the default ending from the pattern in the parentheses of a chosen entry.
// Each entry used for saving therefore holds a single pattern; "All files (*)" has no ending to
// give.
const QString kTableFilters = QStringLiteral("Comma-separated (*.csv);;Tab-separated (*.tsv);;All files (*)");

// These keys name values stored between sessions; changing one makes the program forget what was
// kept under the old name.
const QString kFolderKey = QStringLiteral("files/lastFolder");
const QString kNormalizationKey = QStringLiteral("files/vectorNormalization");
const QString kRecentKey = QStringLiteral("files/recentPotentials");

// toStdString gives UTF-8, so paths and settings handed on as std::string are UTF-8 on every
// platform.
std::string str(const QString& s) { return s.toStdString(); }

// The path as the user knows it, for messages.
std::string shown(const QString& path) { return str(QDir::toNativeSeparators(path)); }

// The source option of a problem file's source.
Source windowSource(SourceKind kind)
{
    // Points maps to ReadFile because the window holds a point list under that source, however the
    // list arrived. There is no default label, so a compiler that warns about unhandled
    // enumerators can point here when a kind is added.
    switch (kind) {
    case SourceKind::Morse:
        return Source::Morse;
    case SourceKind::DoubleWell:
        return Source::DoubleWell;
    case SourceKind::Cos:
        return Source::Cos;
    case SourceKind::SquareWell:
        return Source::SquareWell;
    case SourceKind::Points:
        return Source::ReadFile;
    case SourceKind::Formula:
        return Source::Formula;
    }
    return Source::Morse;
}

} // namespace

// ---- QtFileDialogs ----

QString QtFileDialogs::openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                    const QString& filters)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filters);
}

// The reference is left unnamed and untouched, so the caller goes on with the value it passed in,
// which for saveEigenvectors is the remembered choice or Sum.
QString FileDialogs::saveVectorsFileName(QWidget* parent, const QString& caption, const QString& suggestion,
                                         const QString& filters, VectorNormalization&)
{
    return saveFileName(parent, caption, suggestion, filters);
}

namespace {

// A save dialog of Qt's, set up as every save of the window starts it.
void prepareSaveDialog(QFileDialog& dialog, const QString& suggestion, const QString& filters)
{
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filters);
    // A name typed without an ending gets the one of the suggestion (".csv", ".json").
    dialog.setDefaultSuffix(QFileInfo(suggestion).suffix());
    // The suggestion is a full path: its folder becomes the starting directory and only its last
    // part is offered as the name.
    dialog.setDirectory(QFileInfo(suggestion).absolutePath());
    dialog.selectFile(QFileInfo(suggestion).fileName());
    // The ending of a chosen filter replaces the default one (".tsv" for Tab-separated).
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        // For "Comma-separated (*.csv)" star is 17 and end is 22, so mid(19, 3) gives "csv". For
        // "All files (*)" star is -1 and the ending set before stays.
        const qsizetype star = filter.indexOf(QLatin1String("*."));
        const qsizetype end = filter.indexOf(QLatin1Char(')'), star);
        if (star >= 0 && end > star)
            dialog.setDefaultSuffix(filter.mid(star + 2, end - star - 2));
    });
}

// Runs the dialog modally. Cancel and an empty selection both come back as empty text, which the
// callers take as the sign to do nothing.
QString chosenFile(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

// Builds a dialog object instead of calling the static getSaveFileName, because the default ending
// has to be set and has to follow the chosen filter.
QString QtFileDialogs::saveFileName(QWidget* parent, const QString& caption, const QString& suggestion,
                                    const QString& filters)
{
    QFileDialog dialog(parent, caption);
    prepareSaveDialog(dialog, suggestion, filters);
    return chosenFile(dialog);
}

QString QtFileDialogs::saveVectorsFileName(QWidget* parent, const QString& caption, const QString& suggestion,
                                           const QString& filters, VectorNormalization& normalization)
{
    QFileDialog dialog(parent, caption);
    // Set before anything asks for the layout: only a dialog that Qt builds from its own widgets
    // has a grid to which a row can be added.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    prepareSaveDialog(dialog, suggestion, filters);
    auto* box = new QComboBox(&dialog);
    box->setObjectName(QStringLiteral("NormalizationBox"));
    box->addItem(QString::fromUtf8(kSumNormalizationCaption));
    box->addItem(QString::fromUtf8(kIntegralNormalizationCaption));
    // The index follows the order of the two addItem calls, 0 for Sum and 1 for Integral; the line
    // that reads the choice back relies on the same order.
    box->setCurrentIndex(normalization == VectorNormalization::Integral ? 1 : 0);
    auto* caption2 = new QLabel(QStringLiteral("Normalisation:"), &dialog);
    caption2->setBuddy(box);
    // Qt's dialog is a grid whose last rows are the file name and the file type.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        // rowCount() is read before anything is added, so it is the index of the first free row,
        // and both widgets land side by side in it.
        const int row = grid->rowCount();
        grid->addWidget(caption2, row, 0);
        grid->addWidget(box, row, 1);
    }
    // The box is a child of the dialog and is read after exec() has returned but while the dialog
    // still exists. On cancel the caller's normalisation keeps its value.
    const QString path = chosenFile(dialog);
    if (!path.isEmpty())
        normalization = box->currentIndex() == 1 ? VectorNormalization::Integral : VectorNormalization::Sum;
    return path;
}

bool QtFileDialogs::runDialog(QDialog& dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

// ---- FileActions ----

FileActions::FileActions(FileHost& window, Services& services, QMenu* menu, QObject* owner)
    : QObject(owner), m_window(window), m_services(services), m_dialogs(std::make_unique<QtFileDialogs>())
{
    // Creates one menu item and binds it to a member function. The handler runs through guarded,
    // and with this as the context object the connection ends when this FileActions is destroyed.
    // Items appear in the order of the calls below.
    const auto add = [&](const char* caption, const char* name, void (FileActions::*command)(),
                         const QKeySequence& keys = {}) {
        QAction* action = menu->addAction(QString::fromLatin1(caption));
        action->setObjectName(QLatin1String(name));
        // Commands without keys pass the empty default sequence, which gives the action no
        // shortcut.
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, [this, command] { guarded([this, command] { (this->*command)(); }); });
    };
    add("Open Potential...", "MenuOpenPotential", &FileActions::openPotential, QKeySequence(Qt::CTRL | Qt::Key_O));
    add("Open Problem...", "MenuOpenProblem", &FileActions::openProblem);
    add("Save Problem...", "MenuSaveProblem", &FileActions::saveProblem, QKeySequence(Qt::CTRL | Qt::Key_S));
    add("Save Results...", "MenuSaveResults", &FileActions::saveResults);
    add("Save Eigenvectors...", "MenuSaveEigenvectors", &FileActions::saveEigenvectors);
    m_recent = menu->addMenu(QStringLiteral("Recent Potentials"));
    m_recent->setObjectName(QStringLiteral("MenuRecentPotentials"));
    // Rebuilt at each opening because the settings can change outside this object. The direct call
    // below is needed as well: it sets the enabled state at the start, and a submenu that is
    // disabled cannot be opened to trigger this signal.
    connect(m_recent, &QMenu::aboutToShow, this, [this] { guarded([this] { rebuildRecentMenu(); }); });
    rebuildRecentMenu();
}

FileActions::~FileActions() = default;

// The new object must not be null, since the rebuild reads its settings at once. The rebuild is
// needed because the recent list now comes from those settings.
void FileActions::setDialogs(std::unique_ptr<FileDialogs> dialogs)
{
    m_dialogs = std::move(dialogs);
    rebuildRecentMenu();
}

void FileActions::guarded(const std::function<void()>& body)
{
    // The qualified name is required: a plain guarded would find this member, which hides the free
    // function.
    quorin::guarded(m_services, body);
}

QString FileActions::lastFolder()
{
    const QString folder = m_dialogs->settings().value(kFolderKey).toString();
    // Falls back to the home directory when nothing was stored yet or when the stored folder has
    // since been removed or renamed.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void FileActions::rememberFolder(const QString& path)
{
    // Stores the folder, not the file, and makes it absolute so that it stays valid under another
    // working directory.
    m_dialogs->settings().setValue(kFolderKey, QFileInfo(path).absolutePath());
}

QStringList FileActions::recentPotentials()
{
    return m_dialogs->settings().value(kRecentKey).toStringList();
}

// Moves a path to the front without duplicates: with A, B, C stored, adding C gives C, A, B. A
// ninth path pushes out the oldest, as kMaxRecent is 8. Entries are compared as text, so they are
// always stored in absolute form, the form removeRecent looks for.
void FileActions::addRecent(const QString& path)
{
    QStringList recent = recentPotentials();
    const QString full = QFileInfo(path).absoluteFilePath();
    recent.removeAll(full);
    recent.prepend(full);
    while (recent.size() > kMaxRecent)
        recent.removeLast();
    m_dialogs->settings().setValue(kRecentKey, recent);
    rebuildRecentMenu();
}

void FileActions::removeRecent(const QString& path)
{
    QStringList recent = recentPotentials();
    // Settings and menu are touched only when an entry was really removed, so a path that was
    // never listed costs nothing.
    if (recent.removeAll(QFileInfo(path).absoluteFilePath()) > 0) {
        m_dialogs->settings().setValue(kRecentKey, recent);
        rebuildRecentMenu();
    }
}

void FileActions::rebuildRecentMenu()
{
    // clear() deletes the actions the menu owns, so no pointer to one of them may be kept across a
    // rebuild.
    m_recent->clear();
    const QStringList recent = recentPotentials();
    for (int i = 0; i < recent.size(); ++i) {
        const QString path = recent[i];
        // The number becomes the item's mnemonic, and an ampersand in the name is doubled so that
        // it is shown instead of marking a second one: "a&b.dat" in first place becomes "&1
        // a&&b.dat".
        QAction* action = m_recent->addAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName().replace(QLatin1Char('&'), QLatin1String("&&"))));
        action->setObjectName(QStringLiteral("RecentPotential%1").arg(i + 1));
        action->setToolTip(QDir::toNativeSeparators(path));
        action->setStatusTip(QDir::toNativeSeparators(path));
        // The path is captured by value because the list it comes from is gone when the item is
        // clicked.
        connect(action, &QAction::triggered, this, [this, path] { guarded([this, path] { openPotentialFile(path); }); });
    }
    m_recent->setEnabled(!recent.isEmpty());
}

// The program, the date and the run's problem, for the comment lines of a saved table.
ResultsFileHeader FileActions::fileHeader(const Result& result)
{
    ResultsFileHeader header;
    header.program = std::string("Quorin ") + QUORIN_VERSION;
    // UTC, so that the date in the file does not depend on the machine's time zone.
    header.date = str(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    // Taken from the result and not from the fields, which may have been edited since the run. It
    // has the form saveProblem writes.
    header.problem = problemFileText(entriesOf(result.problem()));
    return header;
}

// ---- Open ----

void FileActions::openPotential()
{
    if (m_window.windowState().running)
        return;
    const QString path =
        m_dialogs->openFileName(m_window.dialogParent(), QString::fromLatin1(kOpenPotentialTitle), lastFolder(), kPotentialFilters);
    if (path.isEmpty())
        return;
    openPotentialFile(path);
}

void FileActions::openPotentialFile(const QString& path)
{
    // Checked here again because the recent menu calls this method directly, without passing
    // through openPotential.
    if (m_window.windowState().running)
        return;
    // Remembered before the file is read, so the next dialog starts in this folder even when the
    // read fails or the import is cancelled.
    rememberFolder(path);
    std::string error;
    // The window's own limit: its point list holds at most 711 points, whatever the readers
    // take for other callers.
    std::optional<ColumnTable> table = readColumnFile(shown(path), error, kMaxPoints);
    if (!table) {
        // A recent file that has gone leaves the list.
        if (!QFileInfo::exists(path))
            removeRecent(path);
        m_services.message(kOpenPotentialTitle, error);
        return;
    }
    // The units a header names are the first choice; a point list is in A and cm-1 by its
    // definition, as is a file that names none.
    ImportOptions initial;
    // Each axis falls back on its own: a header that names only the unit of x keeps that unit and
    // still gets cm-1 for the potential. The guess has to be made before the table is moved into
    // the dialog.
    const UnitGuess guess = guessUnits(table->lastHeader);
    initial.xUnit = guess.x.value_or(LengthUnit::Angstrom);
    initial.vUnit = guess.v.value_or(EnergyUnit::Wavenumber);
    ImportDialog dialog(std::move(*table), path, initial, m_window.dialogParent());
    // An accepted dialog without points counts as cancelled, which also makes the dereference
    // below valid.
    if (!m_dialogs->runDialog(dialog) || !dialog.points())
        return;
    m_window.usePointList(*dialog.points());
    // Listed only after a completed import, so files that failed or were cancelled do not enter
    // the recent potentials.
    addRecent(path);
}

void FileActions::openProblem()
{
    if (m_window.windowState().running)
        return;
    const QString path =
        m_dialogs->openFileName(m_window.dialogParent(), QString::fromLatin1(kOpenProblemTitle), lastFolder(), kProblemFilters);
    if (path.isEmpty())
        return;
    openProblemFile(path);
}

void FileActions::openProblemFile(const QString& path)
{
    if (m_window.windowState().running)
        return;
    rememberFolder(path);
    std::string error;
    const std::optional<ProblemEntries> read = readProblemFile(shown(path), error, kMaxPoints); // 711, as above
    if (!read) {
        m_services.message(kOpenProblemTitle, error);
        return;
    }
    // From here on source, points, xmin, xmax and mass are dereferenced without a check, so
    // withDefaults has to have filled them.
    const ProblemEntries e = withDefaults(*read);
    // Every refusal comes before the first change to the window, so a refused file leaves the
    // source, the fields and the point list as they were.
    if (*e.source == SourceKind::Formula) {
        if (std::optional<std::string> tooMany = tooManyFormulaParameters(e.expr.value_or(""))) {
            (*tooMany)[0] = 't'; // "The formula uses ...", after the file's name
            m_services.message(kOpenProblemTitle, shown(path) + ": " + *tooMany);
            return;
        }
    }
    const Source source = windowSource(*e.source);
    if (source == Source::ReadFile && !e.list) {
        m_services.message(kOpenProblemTitle, shown(path) + ": " + kProblemWithoutPointsText);
        return;
    }

    // The source first, as its option's click would (relabelling, the cos(nx) range
    // shortcut); a point list as a read stores it.
    if (source == Source::ReadFile) {
        m_window.usePointList(*e.list);
    } else if (source == Source::Formula) {
        // The expression names the rows; a name the file gives no value leaves its row empty.
        m_window.selectSource(source);
        const std::string expr = e.expr.value_or("");
        m_window.fields().setFieldText(Field::Formula, expr);
        m_window.fields().setFormulaPeriodic(e.period.has_value());
        // Parameter rows are numbered from 1 while names counts from 0, so names[0] goes to
        // paramField(1).
        const std::vector<std::string> names = formulaParamNames(expr);
        for (std::size_t k = 0; k < names.size(); ++k) {
            const auto value = e.params.find(names[k]);
            m_window.fields().setFieldText(paramField(static_cast<int>(k) + 1),
                                           value != e.params.end() ? exactFieldText(value->second) : std::string());
        }
    } else {
        m_window.selectSource(source);
        const auto names = paramNames(*e.source);
        // The result of find is used unchecked: e.params must hold every name that paramNames
        // lists for this source, which is why the entries after withDefaults are used and not
        // those just read.
        for (std::size_t k = 0; k < names.size(); ++k)
            m_window.fields().setFieldText(paramField(static_cast<int>(k) + 1),
                                  exactFieldText(e.params.find(names[k])->second));
    }
    // The points before the range, so that the file's range has the last word over the
    // points field's range shortcut.
    m_window.fields().setFieldText(Field::Text7, exactFieldText(*e.points));
    m_window.fields().setFieldText(Field::Text1, exactFieldText(*e.xmin));
    m_window.fields().setFieldText(Field::Text2, exactFieldText(*e.xmax));
    m_window.fields().setFieldText(Field::Text3, exactFieldText(*e.mass));
}

// ---- Save ----

QString FileActions::saveName(const char* title, const QString& name, const QString& filters)
{
    return m_dialogs->saveFileName(m_window.dialogParent(), QString::fromLatin1(title), QDir(lastFolder()).filePath(name), filters);
}

bool FileActions::writeFile(const QString& path, const std::string& text, const char* title)
{
    // The length is passed with the data, so the text goes out as it is, without a copy and
    // without relying on a closing zero. Empty text back means success.
    const QString reason = writeWholeFile(path, QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (!reason.isEmpty()) {
        m_services.message(title, saveFailedText(shown(path), str(reason)));
        return false;
    }
    // Only a completed save moves the remembered folder; after a failure the next dialog starts
    // where it did before.
    rememberFolder(path);
    return true;
}

void FileActions::saveProblem()
{
    if (m_window.windowState().running)
        return;
    const QString path = saveName(kSaveProblemTitle, QStringLiteral("problem.json"), kProblemFilters);
    if (path.isEmpty())
        return;
    // The fields are read only after a name was chosen, so a cancelled save never has to make
    // sense of half-typed values.
    const Problem problem = problemFromFields(readFields(m_window.fields()), m_window.fields().source(), m_window.windowState().points);
    writeFile(path, problemFileText(entriesOf(problem)), kSaveProblemTitle);
}

// The fit the level table shows, at full precision: the fit of the levels it read (kept in
// the state) with the terms whose boxes were checked (their result fields are filled). When
// the table's texts do not come from that fit, the texts themselves are the values.
std::optional<FitColumns> FileActions::shownFit()
{
    const std::vector<double>& fitted = m_window.windowState().fittedLevels;
    const ResultsGrid& grid = m_window.levelGrid();
    constexpr int kCalcCol = 4;
    constexpr int kDiffCol = 5;
    // Row 0 holds the headings, so the first level is in row 1. An empty calculated cell there is
    // taken to mean that no fit is shown.
    if (fitted.empty() || grid.rows() < 2 || grid.at(1, kCalcCol).empty())
        return std::nullopt;
    // Covers only rows that have both a fitted level and a table row: 12 levels and a grid of 11
    // rows give n = 10.
    const int n = std::min(static_cast<int>(fitted.size()), grid.rows() - 1);
    const FitTerms terms = m_window.shownFitTerms();
    std::vector<double> levels(fitted.begin(), fitted.begin() + n);
    const std::optional<LevelFit> fit = fitLevels(levels, terms);
    FitColumns columns;
    // Starts as false when the fit failed, so the loop never dereferences an empty fit.
    bool same = fit.has_value();
    for (int i = 0; same && i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Refitted values are compared as the table prints them, since the cells hold only rounded
        // text: a computed 1234.56 has to appear as 1234.6. One differing cell in either column
        // rejects the whole refit.
        same = format(fit->calc[k], "##.0") == grid.at(i + 1, kCalcCol) &&
               format(fit->diff[k], "0.0") == grid.at(i + 1, kDiffCol);
    }
    if (same) {
        columns.calc.assign(fit->calc.begin(), fit->calc.begin() + n);
        return columns;
    }
    // Stops at the first row where either cell is not a number, so the column is an unbroken run
    // from the first level and may be shorter than n or empty. The difference only takes part in
    // this check; the calculated value alone is kept.
    for (int r = 1; r <= n; ++r) {
        const std::optional<double> calc = strictNumber(grid.at(r, kCalcCol));
        const std::optional<double> diff = strictNumber(grid.at(r, kDiffCol));
        if (!calc || !diff)
            break;
        columns.calc.push_back(*calc);
    }
    return columns;
}

void FileActions::saveResults()
{
    if (m_window.windowState().running)
        return;
    // Holding the shared pointer keeps this result alive and unchanged while the dialog is open,
    // even if the window replaces its own.
    const std::shared_ptr<const Result> result = m_window.windowState().result;
    if (!result) {
        m_services.message(kSaveResultsTitle, kNothingToSaveText);
        return;
    }
    const QString path = saveName(kSaveResultsTitle, QStringLiteral("levels.csv"), kTableFilters);
    if (path.isEmpty())
        return;
    const ResultsFileHeader header = fileHeader(*result);
    // The separator is derived from the path the dialog returned, when its ending is settled, and
    // not from the suggested levels.csv.
    const std::string text =
        resultsFileText(*result, listedLevels(result->points()), shownFit(), header, tableSeparator(str(path)));
    writeFile(path, text, kSaveResultsTitle);
}

void FileActions::saveEigenvectors()
{
    if (m_window.windowState().running)
        return;
    const std::shared_ptr<const Result> result = m_window.windowState().result;
    if (!result) {
        m_services.message(kSaveEigenvectorsTitle, kNothingToSaveText);
        return;
    }
    QSettings& settings = m_dialogs->settings();
    // An absent or unknown stored name gives Sum. The variable goes into the dialog as the
    // starting choice and comes out as the user's.
    VectorNormalization normalization =
        normalizationFromName(str(settings.value(kNormalizationKey).toString())).value_or(VectorNormalization::Sum);
    const QString path = m_dialogs->saveVectorsFileName(
        m_window.dialogParent(), QString::fromLatin1(kSaveEigenvectorsTitle),
        QDir(lastFolder()).filePath(QStringLiteral("eigenvectors.csv")), kTableFilters, normalization);
    if (path.isEmpty())
        return;
    // Stored after a name was chosen but before the write, so a cancelled dialog changes nothing
    // while a failed write still keeps the choice.
    settings.setValue(kNormalizationKey, QString::fromLatin1(normalizationName(normalization)));
    const ResultsFileHeader header = fileHeader(*result);
    writeFile(path,
              eigenvectorFileText(*result, listedLevels(result->points()), tableSeparator(str(path)), normalization,
                                  &header),
              kSaveEigenvectorsTitle);
}

} // namespace quorin
