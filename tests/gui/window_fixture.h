#pragma once
// The real main window offscreen with a recorder in place of the toolkit, and the small
// helpers the window tests share: find a control by name in one of the three windows, type
// into a field as a user does, press a button, read the status marks and the tables.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_services.h"
#include "support/qt_app.h"
#include "gui/main_window.h"
#include "gui/plot_window.h"
#include "gui/results_grid.h"
#include "gui/thermo_window.h"

namespace quorin::test {

/// All cells of a grid, row by row.
inline std::vector<std::vector<std::string>> cells(const ResultsGrid& grid)
{
    std::vector<std::vector<std::string>> out(static_cast<size_t>(grid.rows()));
    for (int r = 0; r < grid.rows(); ++r)
        for (int c = 0; c < grid.cols(); ++c)
            out[static_cast<size_t>(r)].push_back(grid.at(r, c));
    return out;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        window = std::make_unique<MainWindow>(services);
        window->startUp();
        services.messages.clear(); // the About box of start-up
    }

    // The plot and thermo windows are children of the main window and reuse names such as
    // "Text1", so each lookup starts from the window it means.
    template <typename W>
    W* in(QWidget* root, const char* name)
    {
        W* w = root ? root->findChild<W*>(QLatin1String(name)) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    template <typename W>
    W* child(const char* name)
    {
        return in<W>(window->centralWidget(), name);
    }
    QLineEdit* field(const char* name) { return child<QLineEdit>(name); }
    QString text(const char* name) { return field(name)->text(); }
    void setText(const char* name, const QString& t) { field(name)->setText(t); }

    /// Clears a field and types t key by key, as a user does.
    static void type(QLineEdit* edit, const QString& t)
    {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, t);
    }
    void type(const char* name, const QString& t) { type(field(name), t); }

    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    void click(const char* name) { click(child<QAbstractButton>(name)); }
    void start() { click("StartButton"); }

    std::array<bool, 4> marks()
    {
        return {child<QCheckBox>("Check1")->isChecked(), child<QCheckBox>("Check2")->isChecked(),
                child<QCheckBox>("Check3")->isChecked(), child<QCheckBox>("Check4")->isChecked()};
    }
    void tickAllMarks()
    {
        for (int mark = 1; mark <= 4; ++mark)
            window->setStatusMark(mark, true);
    }
    static constexpr std::array<bool, 4> kAllTicked{true, true, true, true};
    static constexpr std::array<bool, 4> kNoneTicked{false, false, false, false};

    /// Writes a file of the given text into a directory that lives as long as the test and
    /// returns its path.
    std::string writeFile(const char* name, const std::string& content)
    {
        const QString path = m_dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content.data(), static_cast<qint64>(content.size()));
        return path.toStdString();
    }
    /// Chooses "Read File" and answers the file-name box with path.
    void readFile(const std::string& path)
    {
        services.answers.push_back(path);
        click("OptRead");
    }

    FakeServices services;
    std::unique_ptr<MainWindow> window;

private:
    QTemporaryDir m_dir;
};

} // namespace quorin::test
