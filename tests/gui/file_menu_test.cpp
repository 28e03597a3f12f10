// The File menu through the main window offscreen, with the file dialogs answered from a
// script: its items, Open Potential with the Import Potential dialog, a problem file round
// trip that gives bit-identical levels, results and eigenvectors read back, and saves that
// fail without touching the file that was there.
#include <QComboBox>
#include <QCheckBox>
#include <QDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <deque>
#include <fstream>
#include <iostream>
#include <sstream>

#include "gui/file_actions.h"
#include "gui/import_dialog.h"
#include "text/column_reader.h"
#include "text/file_messages.h"
#include "text/messages.h"
#include "text/number_text.h"
#include "support/small_disk.h"
#include "text/point_readers.h"
#include "text/result_files.h"
#include "window_fixture.h"

namespace quorin {
namespace {

using test::Message;

// File dialogs that answer from a script and keep their settings in a file of the test's own.
class ScriptedDialogs : public FileDialogs {
public:
    explicit ScriptedDialogs(const QString& iniPath) : m_settings(iniPath, QSettings::IniFormat) {}

    QString openFileName(QWidget*, const QString& caption, const QString&, const QString&) override
    {
        asked.push_back(caption);
        return next();
    }
    QString saveFileName(QWidget*, const QString& caption, const QString& suggestion, const QString&) override
    {
        asked.push_back(caption);
        suggestions.push_back(QFileInfo(suggestion).fileName());
        return next();
    }
    QString saveVectorsFileName(QWidget* parent, const QString& caption, const QString& suggestion,
                                const QString& filters, VectorNormalization& normalization) override
    {
        offeredNormalizations.push_back(normalization);
        if (!answers.empty() && !normalizations.empty()) {
            normalization = normalizations.front();
            normalizations.pop_front();
        }
        return saveFileName(parent, caption, suggestion, filters);
    }
    bool runDialog(QDialog& dialog) override
    {
        ++dialogsRun;
        return onDialog ? onDialog(dialog) : true;
    }
    QSettings& settings() override { return m_settings; }

    std::deque<QString> answers;             ///< file names, in order; none left means Cancel
    QStringList asked;                       ///< captions of the file dialogs shown
    QStringList suggestions;                 ///< names the save dialogs offered
    int dialogsRun = 0;
    std::function<bool(QDialog&)> onDialog;  ///< sets the dialog's controls; returns accepted
    std::deque<VectorNormalization> normalizations;        ///< chosen in the eigenvector saves, in order
    std::vector<VectorNormalization> offeredNormalizations; ///< what those dialogs started from

private:
    QString next()
    {
        if (answers.empty())
            return {};
        QString a = answers.front();
        answers.pop_front();
        return a;
    }
    QSettings m_settings;
};

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// An HCl-like Morse curve in bohr and hartree (Re = 2.4086 bohr, De = 0.1697 hartree,
// a = 0.9885 / bohr) on top of a total energy, with a header naming the units.
std::string hclScan()
{
    std::ostringstream out;
    out.precision(12);
    out << "# HCl scan\nR/bohr, E/hartree\n";
    for (int k = 0; k < 40; ++k) {
        const double r = 1.6 + 0.1 * k;
        const double m = 1 - std::exp(-0.9885 * (r - 2.4086));
        out << r << ", " << -460.8 + 0.1697 * m * m << "\n";
    }
    return out.str();
}

class FileMenu : public test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        auto d = std::make_unique<ScriptedDialogs>(m_dir.filePath(QStringLiteral("settings.ini")));
        dialogs = d.get();
        window->fileActions().setDialogs(std::move(d));
    }

    QString path(const char* name) { return m_dir.filePath(QLatin1String(name)); }
    static void put(const QString& file, const std::string& content)
    {
        std::ofstream(file.toStdString(), std::ios::binary) << content;
    }
    void trigger(const char* name)
    {
        QAction* action = window->findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }
    void openPotential(const std::string& file)
    {
        dialogs->answers.push_back(QString::fromStdString(file));
        trigger("MenuOpenPotential");
    }
    std::array<QString, 7> fields()
    {
        return {text("Text1"), text("Text2"), text("Text7"), text("Text3"), text("Param1"), text("Param2"),
                text("Param3")};
    }
    std::vector<std::uint64_t> levelBits()
    {
        std::vector<std::uint64_t> b;
        for (const double e : window->state().result->levels())
            b.push_back(bits(e));
        return b;
    }

    ScriptedDialogs* dialogs = nullptr;
    QTemporaryDir m_dir;
};

TEST_F(FileMenu, ItemsInOrderWithExitLast)
{
    QMenu* file = window->menuBar()->findChild<QMenu*>(QStringLiteral("mf"));
    ASSERT_NE(file, nullptr);
    QStringList texts;
    for (QAction* a : file->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{"Open Potential...", "Open Problem...", "Save Problem...", "Save Results...",
                                  "Save Eigenvectors...", "Recent Potentials", "Open Scan...", "-", "Exit"}));
    EXPECT_EQ(file->actions().last()->objectName(), "MenuExit");
    EXPECT_EQ(window->findChild<QAction*>("MenuOpenPotential")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(window->findChild<QAction*>("MenuSaveProblem")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
}

// A scan in bohr and hartree: the dialog offers the units its header names, OK stores the
// converted list as Read File would (no file-name box), and the run gives positive levels.
TEST_F(FileMenu, OpenPotentialConvertsAndSelectsReadFile)
{
    const std::string scan = writeFile("hcl.csv", hclScan());
    ImportOptions chosen;
    dialogs->onDialog = [&](QDialog& d) {
        auto& dialog = dynamic_cast<ImportDialog&>(d);
        EXPECT_EQ(dialog.windowTitle(), "Import Potential");
        EXPECT_EQ(dialog.findChild<QComboBox*>("XUnit")->currentText(), "bohr");
        EXPECT_EQ(dialog.findChild<QComboBox*>("VUnit")->currentText(), "hartree");
        EXPECT_FALSE(dialog.findChild<QComboBox*>("XColumn")->isVisibleTo(&dialog));
        dialog.findChild<QCheckBox*>("ShiftToMinimum")->setChecked(true);
        // The spline is the default; the rational interpolation goes with the stored list.
        auto* interpolation = dialog.findChild<QComboBox*>("Interpolation");
        EXPECT_EQ(interpolation->currentText(), "natural cubic spline");
        interpolation->setCurrentIndex(1);
        chosen = dialog.options();
        return true;
    };
    openPotential(scan);
    EXPECT_EQ(dialogs->dialogsRun, 1);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(services.prompts.empty());
    EXPECT_TRUE(child<QRadioButton>("OptRead")->isChecked());
    EXPECT_EQ(child<QGroupBox>("Frame4")->title(), "Data File Parameters");

    std::string error;
    const std::optional<PointList> expected = importPoints(*parseColumnText(hclScan(), error), chosen, error);
    ASSERT_TRUE(expected);
    const PointList& stored = window->state().points;
    ASSERT_EQ(stored.ndata, 40);
    EXPECT_EQ(stored.xa, expected->xa);
    EXPECT_EQ(stored.ya, expected->ya);
    EXPECT_EQ(stored.interpolation, Interpolation::Rational);
    const ListFieldTexts t = listFieldTexts(stored);
    EXPECT_EQ(text("Text1").toStdString(), t.min);
    EXPECT_EQ(text("Text2").toStdString(), t.max);
    EXPECT_EQ(text("Text7").toStdString(), "40");
    EXPECT_EQ(text("Param3").toStdString(), "40");
    EXPECT_EQ(window->fileActions().recentPotentials(), QStringList{QFileInfo(QString::fromStdString(scan)).absoluteFilePath()});

    setText("Text3", "0.9797");
    start();
    ASSERT_EQ(marks(), kAllTicked);
    EXPECT_GT(window->state().result->levels()[0], 1000.0);
}

// A three-column file: the user picks the columns; V from column 3.
TEST_F(FileMenu, ThreeColumnsTakeTheChosenPair)
{
    dialogs->onDialog = [](QDialog& d) {
        EXPECT_TRUE(d.findChild<QComboBox*>("XColumn")->isVisibleTo(&d));
        d.findChild<QComboBox*>("VColumn")->setCurrentIndex(2);
        return true;
    };
    openPotential(writeFile("three.txt", "x V mu\n1.0 5 500\n1.5 6 0\n2.0 7 800\n"));
    const PointList& p = window->state().points;
    ASSERT_EQ(p.ndata, 3);
    EXPECT_EQ((std::array{p.ya[1], p.ya[2], p.ya[3]}), (std::array{500.0, 0.0, 800.0}));
}

// Nothing changes on a bad file (one message naming it and the line), on Cancel in either
// dialog, or when the dialog's choices give no list.
TEST_F(FileMenu, AnOpenThatDoesNotHappenChangesNothing)
{
    readFile(writeFile("good.txt", "4\n0.9 1000\n1.2 0\n1.5 800\n1.8 3000\n"));
    click("OptMorse");
    const auto before = fields();
    const PointList list = window->state().points;
    const std::string bad = writeFile("bad.csv", "x,V\n1,2\n3,n/a\n");
    const std::string comma = writeFile("comma.txt", "1,5 2\n");
    const std::string good = writeFile("fine.txt", "1 2\n3 4\n5 6\n");

    struct Case {
        const char* what;
        std::string file;
        bool accept;
        std::vector<Message> messages;
        int dialogsRun;
    };
    const Case cases[] = {
        {"a word among the numbers", bad, true, {{kOpenPotentialTitle, bad + ": line 3: expected two numbers, found 'n/a'"}}, 0},
        {"decimal commas", comma, true,
         {{kOpenPotentialTitle, comma + ": line 1: decimal comma in '1,5': write the decimal point as '.'"}}, 0},
        {"no such file", bad + ".gone", true, {{kOpenPotentialTitle, bad + ".gone: no such file"}}, 0},
        {"a folder", m_dir.path().toStdString(), true, {{kOpenPotentialTitle, m_dir.path().toStdString() + ": is a folder, not a file"}}, 0},
        {"Cancel in the import dialog", good, false, {}, 1},
        {"Cancel in the file dialog", "", true, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services.messages.clear();
        dialogs->dialogsRun = 0;
        dialogs->onDialog = [&](QDialog&) { return c.accept; };
        openPotential(c.file);
        EXPECT_EQ(services.messages, c.messages);
        EXPECT_EQ(dialogs->dialogsRun, c.dialogsRun);
        EXPECT_EQ(fields(), before);
        EXPECT_TRUE(child<QRadioButton>("OptMorse")->isChecked());
        EXPECT_EQ(window->state().points.xa, list.xa);
    }
    EXPECT_TRUE(window->fileActions().recentPotentials().isEmpty());
}

TEST_F(FileMenu, RecentPotentialsNewestFirstAtMostEight)
{
    std::vector<std::string> files;
    for (int i = 0; i < 9; ++i) {
        files.push_back(writeFile(("p" + std::to_string(i) + ".txt").c_str(), "1 " + std::to_string(i) + "\n2 0\n"));
        openPotential(files.back());
    }
    const QStringList recent = window->fileActions().recentPotentials();
    ASSERT_EQ(recent.size(), FileActions::kMaxRecent);
    EXPECT_EQ(recent.first(), QFileInfo(QString::fromStdString(files[8])).absoluteFilePath());
    EXPECT_EQ(recent.last(), QFileInfo(QString::fromStdString(files[1])).absoluteFilePath());

    // The second entry opens p7 again; a file that has gone leaves the list with a message.
    trigger("RecentPotential2");
    EXPECT_EQ(window->state().points.ya[1], 7.0);
    std::remove(files[5].c_str());
    services.messages.clear();
    trigger("RecentPotential4");
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text, files[5] + ": no such file");
    EXPECT_EQ(window->fileActions().recentPotentials().size(), FileActions::kMaxRecent - 1);
}

// Save Problem, change everything, Open Problem: the fields come back, no run starts, and
// Start gives the same levels to the bit. For the cosine series with a range of 17 digits
// and for an imported list.
TEST_F(FileMenu, ProblemFileRoundTripGivesBitIdenticalLevels)
{
    struct Setup {
        const char* what;
        bool pointList;
        std::function<void()> apply;
    };
    const Setup setups[] = {
        {"cos(nx) with a range start of 17 digits", false,
         [&] {
             click("OptCos");
             type("Param1", "0");
             type("Param2", "0");
             type("Param3", "350.5");
             type("Param7", "12");
             type("Text7", "30");
             setText("Text1", "0.30000000000000004");
             type("Text3", "1.0078");
         }},
        {"an imported list", true,
         [&] {
             openPotential(writeFile("scan.txt", "0.8 9000\n1.0 800\n1.2 0\n1.4 500\n1.6 2500\n2.0 9000\n"));
             type("Text7", "40");
         }},
        {"a formula", false,
         [&] {
             click("OptFormula");
             type("FormulaText", "De*(1-exp(-b*(x-Re)))^2 - C6/x^6");
             type("Param1", "37244");
             type("Param2", "1.8677");
             type("Param3", "1.2746");
             type("Param4", "2500");
             type("Text1", "0.8");
             type("Text2", "3");
             type("Text7", "60");
             type("Text3", "0.979593");
         }},
    };
    int k = 0;
    for (const Setup& s : setups) {
        SCOPED_TRACE(s.what);
        s.apply();
        start();
        ASSERT_EQ(marks(), kAllTicked);
        const auto levels = levelBits();
        const auto before = fields();
        const QString formula = text("FormulaText");
        const QString param4 = text("Param4");
        const bool isFormula = child<QRadioButton>("OptFormula")->isChecked();
        const PointList list = window->state().points;
        const QString file = path(("problem" + std::to_string(k++) + ".json").c_str());

        dialogs->answers.push_back(file);
        trigger("MenuSaveProblem");
        ASSERT_TRUE(services.messages.empty());
        EXPECT_EQ(dialogs->suggestions.last(), "problem.json");

        click("OptMorse");
        type("Text1", "0.5");
        type("Text2", "2.5");
        type("Text7", "60");
        type("Text3", "7");
        type("Param1", "1");
        start();

        dialogs->answers.push_back(file);
        trigger("MenuOpenProblem");
        ASSERT_TRUE(services.messages.empty()) << services.messages[0].text;
        EXPECT_EQ(fields(), before);
        EXPECT_EQ(marks(), kNoneTicked); // opening does not run
        if (isFormula) {
            // The formula's option, its text and its rows, the fourth as well.
            EXPECT_TRUE(child<QRadioButton>("OptFormula")->isChecked());
            EXPECT_EQ(text("FormulaText"), formula);
            EXPECT_EQ(text("Param4"), param4);
        }
        if (s.pointList) {
            EXPECT_TRUE(child<QRadioButton>("OptRead")->isChecked());
            EXPECT_EQ(window->state().points.xa, list.xa);
            EXPECT_EQ(window->state().points.ya, list.ya);
        }
        start();
        ASSERT_EQ(marks(), kAllTicked);
        EXPECT_EQ(levelBits(), levels);
    }
}

TEST_F(FileMenu, OpenProblemNamesWhatItDidNotUnderstand)
{
    const auto before = fields();
    const std::string file = writeFile("later.json", "{\"source\": \"morse\", \"pionts\": 40}\n");
    dialogs->answers.push_back(QString::fromStdString(file));
    trigger("MenuOpenProblem");
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].title, kOpenProblemTitle);
    EXPECT_NE(services.messages[0].text.find(file), std::string::npos) << services.messages[0].text;
    EXPECT_NE(services.messages[0].text.find("\"pionts\""), std::string::npos) << services.messages[0].text;
    EXPECT_EQ(fields(), before);
}

// A formula with more names than the window has rows is refused with the file named; one
// whose file gives a name no value opens with that row empty.
TEST_F(FileMenu, FormulaProblemsBeyondTheRowsAndWithoutAValue)
{
    const auto before = fields();
    const std::string eight = writeFile(
        "eight.json", R"({"source": "formula", "expr": "a+b+c+d+e+f+g+h*x", "params": {"a": 1, "b": 2, "c": 3, "d": 4,
                      "e": 5, "f": 6, "g": 7, "h": 8}})");
    dialogs->answers.push_back(QString::fromStdString(eight));
    trigger("MenuOpenProblem");
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].title, kOpenProblemTitle);
    EXPECT_EQ(services.messages[0].text,
              eight + ": the formula uses 8 parameters (a, b, c, d, e, f, g, h), and the window has rows for 7. Use "
                      "fewer names, or solve it with quorin-cli or the quorin Python module.");
    EXPECT_EQ(fields(), before);
    EXPECT_TRUE(child<QRadioButton>("OptMorse")->isChecked());
    services.messages.clear();

    const std::string partial =
        writeFile("partial.json", R"({"source": "formula", "expr": "k*(x-re)^2", "params": {"re": 1.25}})");
    dialogs->answers.push_back(QString::fromStdString(partial));
    trigger("MenuOpenProblem");
    ASSERT_TRUE(services.messages.empty()) << services.messages[0].text;
    EXPECT_TRUE(child<QRadioButton>("OptFormula")->isChecked());
    EXPECT_EQ(text("FormulaText"), "k*(x-re)^2");
    EXPECT_EQ(child<QLabel>("PL1")->text(), "k");
    EXPECT_EQ(text("Param1"), "");
    EXPECT_EQ(text("Param2"), "1.25");
}

// Results with a fit and eigenvectors, read back: the numbers are the run's doubles, TAB for
// a .tsv name.
TEST_F(FileMenu, SaveResultsAndEigenvectorsReadBack)
{
    trigger("MenuSaveResults");
    EXPECT_EQ(services.messages, (std::vector<Message>{{kSaveResultsTitle, kNothingToSaveText}}));
    services.messages.clear();

    type("Text7", "60");
    start();
    click("FitButton");
    const Result& r = *window->state().result;
    const QString results = path("levels.tsv");
    const QString vectors = path("vectors.csv");
    dialogs->answers = {results, vectors};
    trigger("MenuSaveResults");
    trigger("MenuSaveEigenvectors");
    ASSERT_TRUE(services.messages.empty());

    std::istringstream in(slurp(results.toStdString()));
    std::string line;
    std::vector<std::string> rows;
    while (std::getline(in, line))
        if (!line.starts_with("#"))
            rows.push_back(line);
    ASSERT_EQ(rows.size(), 1u + 20u);
    EXPECT_EQ(rows[0], "v\tE(v)\tE(v)-E(0)\tE(v)-E(v-1)\t<x>\tsqrt<x^2>\tCalc E(v)\tDiff\tstatus");
    for (int v = 0; v < 20; ++v) {
        const std::string& row = rows[static_cast<std::size_t>(v) + 1];
        const std::size_t a = row.find('\t') + 1;
        double e = 0;
        std::from_chars(row.data() + a, row.data() + row.find('\t', a), e);
        EXPECT_EQ(bits(e), bits(r.levels()[static_cast<std::size_t>(v)])) << row;
        // The fit's calculated level shows in the table with one decimal.
        std::istringstream cells(row);
        std::vector<std::string> c;
        for (std::string cell; std::getline(cells, cell, '\t');)
            c.push_back(cell);
        ASSERT_EQ(c.size(), 9u);
        if (v <= 7)
            EXPECT_EQ(format(strictNumber(c[6]).value_or(0), "##.0"), window->levelGrid().at(v + 1, 4));
        else
            EXPECT_EQ(c[6], "");
    }

    // The table, then comment lines that end with the normalisation. Saved again with the
    // integral normalisation, each component is the sum one over sqrt(dx); the next save
    // starts from the choice made last.
    const auto table = [](const std::string& text) {
        std::vector<std::vector<double>> rows;
        std::istringstream in(text);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line) && !line.starts_with("#")) {
            std::vector<double> row;
            std::istringstream cells(line);
            for (std::string cell; std::getline(cells, cell, ',');)
                row.push_back(strictNumber(cell).value_or(NAN));
            rows.push_back(row);
        }
        return rows;
    };
    const auto lastLine = [](const std::string& text) {
        const std::size_t end = text.find_last_not_of('\n');
        return text.substr(text.rfind('\n', end) + 1, end - text.rfind('\n', end));
    };
    const std::string vec = slurp(vectors.toStdString());
    EXPECT_TRUE(vec.starts_with("x (A),V (cm-1),psi_0,psi_1,"));
    const auto sum = table(vec);
    ASSERT_EQ(sum.size(), 60u);
    EXPECT_EQ(lastLine(vec), "# " + normalizationSentence(VectorNormalization::Sum));

    const QString integralPath = path("vectors_integral.csv");
    dialogs->answers = {integralPath, path("again.csv")};
    dialogs->normalizations = {VectorNormalization::Integral};
    trigger("MenuSaveEigenvectors");
    trigger("MenuSaveEigenvectors");
    EXPECT_EQ(dialogs->offeredNormalizations,
              (std::vector<VectorNormalization>{VectorNormalization::Sum, VectorNormalization::Sum,
                                                VectorNormalization::Integral}));
    const std::string integralText = slurp(integralPath.toStdString());
    EXPECT_EQ(lastLine(integralText), "# " + normalizationSentence(VectorNormalization::Integral));
    const auto integral = table(integralText);
    ASSERT_EQ(integral.size(), 60u);
    const double dx = (1.8 - 0.9) / 59;
    for (std::size_t v = 0; v < 20; ++v) {
        double total = 0;
        for (std::size_t i = 0; i < 60; ++i) {
            EXPECT_NEAR(integral[i][v + 2], sum[i][v + 2] / std::sqrt(dx), 1e-14 * (1 + std::abs(integral[i][v + 2])));
            total += integral[i][v + 2] * integral[i][v + 2] * dx;
        }
        EXPECT_NEAR(total, 1, 1e-12) << "v = " << v;
    }
}

// A save that cannot happen keeps the file that was there and shows one message naming it
// and the reason. The old file is the one the user said Yes to replacing in the save dialog.
TEST_F(FileMenu, AFailedSaveKeepsTheOldFile)
{
    start();
    const std::string old = "the old contents\n";
    struct Case {
        const char* what;
        QString target;
        bool exists;        // a file with the old contents is there before
        const char* reason; // the system's words in the message; empty: any reason
    };
    QDir(m_dir.path()).mkdir(QStringLiteral("folder"));
    QDir(m_dir.path()).mkdir(QStringLiteral("locked"));
    // A name so long that the save's temporary copy next to it cannot be named.
    const std::string longName(250, 'n');
    std::vector<Case> cases = {
        {"a folder as the name", path("folder"), false, ""},
        {"a folder that does not exist", path("missing/levels.csv"), false, ""},
        {"no room for the temporary copy's name", path(longName.c_str()), true, ""},
    };
    // Permissions hold only for a user other than root.
    if (geteuid() != 0) {
        put(path("locked/levels.csv"), old);
        QFile::setPermissions(path("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        cases.push_back({"a folder without write permission", path("locked/levels.csv"), true, ""});
    }
    // Disks of the test's own (root only): one full, one read-only, each holding the old file.
    QDir(m_dir.path()).mkdir(QStringLiteral("full"));
    QDir(m_dir.path()).mkdir(QStringLiteral("readonly"));
    const test::SmallDisk full(path("full").toStdString());
    const test::SmallDisk readOnly(path("readonly").toStdString());
    if (full.mounted()) {
        put(path("full/levels.csv"), old);
        full.fill();
        cases.push_back({"a full disk", path("full/levels.csv"), true, "No space left on device"});
    }
    if (readOnly.mounted()) {
        put(path("readonly/levels.csv"), old);
        if (readOnly.makeReadOnly())
            cases.push_back({"a read-only disk", path("readonly/levels.csv"), true, ""});
    }
    if (!full.mounted())
        std::cout << "[ NOTE     ] no disk of the test's own (not root, or mounts refused): full and read-only disks not tried\n";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.exists && !QFileInfo::exists(c.target))
            put(c.target, old);
        const QDir folder = QFileInfo(c.target).absoluteDir();
        const QStringList before = folder.entryList(QDir::Files | QDir::Hidden);
        for (const char* item : {"MenuSaveResults", "MenuSaveEigenvectors", "MenuSaveProblem"}) {
            services.messages.clear();
            dialogs->answers.push_back(c.target);
            trigger(item);
            ASSERT_EQ(services.messages.size(), 1u) << item;
            const std::string& m = services.messages[0].text;
            EXPECT_TRUE(m.starts_with("Could not save " + c.target.toStdString() + ":\r\n")) << m;
            EXPECT_TRUE(m.ends_with("\r\nNothing was written; a file already there is unchanged.")) << m;
            EXPECT_GT(m.size(), saveFailedText(c.target.toStdString(), "").size()) << "no reason given";
            EXPECT_NE(m.find(c.reason), std::string::npos) << m;
            if (c.exists) {
                EXPECT_EQ(slurp(c.target.toStdString()), old) << item;
            }
            // No temporary file is left behind.
            EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), before) << item;
        }
    }
    QFile::setPermissions(path("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
} // namespace quorin
