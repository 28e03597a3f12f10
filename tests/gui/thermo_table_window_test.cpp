// "Quorin thermo table" through the thermo window's Table button: the rows beside the models,
// the row at the Calc temperature equal to Calc's fields, the flag on an unconverged sum, Copy,
// Save..., and bad range fields that change nothing.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "gui/thermo_table_window.h"
#include "support/small_disk.h"
#include "text/messages.h"
#include "text/thermo_table_text.h"
#include "window_fixture.h"

namespace quorin {
namespace {

using test::Message;

class ThermoTableWindowTest : public test::WindowTest {
protected:
    // A threefold rotor (V3 = 1000 cm-1, 3.2 amu A^2) on the 20 points of the cos(nx) range,
    // then Thermo, which opens the thermo window.
    void SetUp() override
    {
        WindowTest::SetUp();
        type("Text3", "3.2");
        click("OptCos");
        for (int k = 1; k <= 7; ++k)
            type(("Param" + std::to_string(k)).c_str(), k == 3 ? "1000" : "0");
        start();
        click("Command2");
        ASSERT_NE(thermo(), nullptr);
        services.messages.clear();
    }

    QWidget* thermo() { return window->thermoWindow(); }
    QLineEdit* thermoField(const char* name) { return in<QLineEdit>(thermo(), name); }
    void table() { click(in<QPushButton>(thermo(), "TableButton")); }
    ThermoTableWindow* tableWindow() { return window->thermoWindow()->tableWindow(); }
    QTableWidget* grid() { return in<QTableWidget>(tableWindow(), "ThermoTable"); }
    std::vector<std::string> gridRow(int r)
    {
        std::vector<std::string> row;
        for (int c = 0; c < grid()->columnCount(); ++c)
            row.push_back(grid()->item(r, c)->text().toStdString());
        return row;
    }
};

TEST_F(ThermoTableWindowTest, TableBesideTheModelsWithCalcsRowAndTheFlag)
{
    // The range fields sit below the original controls, with their defaults.
    EXPECT_GT(thermoField("FromText")->y(), thermoField("Text7")->y());
    EXPECT_EQ(thermoField("FromText")->text(), "100");
    EXPECT_EQ(thermoField("ToText")->text(), "1000");
    EXPECT_EQ(thermoField("StepText")->text(), "100");

    type(thermoField("Text5"), "50");
    type(thermoField("Text8"), "3");
    click(in<QPushButton>(thermo(), "Command1"));
    type(thermoField("FromText"), "50");
    type(thermoField("ToText"), "1250");
    type(thermoField("StepText"), "300");
    table();
    EXPECT_TRUE(services.messages.empty());
    ASSERT_NE(tableWindow(), nullptr);
    EXPECT_TRUE(tableWindow()->isVisible());
    EXPECT_EQ(tableWindow()->windowTitle(), "Quorin thermo table");
    EXPECT_EQ(grid()->accessibleName(), "Thermo table");
    ASSERT_EQ(grid()->rowCount(), 5);
    ASSERT_EQ(grid()->columnCount(), 15) << "the cosine series adds the free rotor";
    EXPECT_EQ(grid()->horizontalHeaderItem(3)->text(), "Cp\n(J/mol K)") << "the unit on a second line";

    // Row 0 is at the Calc temperature: Q, S, Cp, H and the last factor are Calc's fields.
    const std::vector<std::string> row0 = gridRow(0);
    EXPECT_EQ(row0[0], "50");
    const char* calcFields[] = {"Text6", "Text1", "Text2", "Text3", "Text7"};
    const int columns[] = {1, 2, 3, 4, 6};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(row0[static_cast<size_t>(columns[i])], thermoField(calcFields[i])->text().toStdString()) << calcFields[i];

    // Seven levels of a 20-point run do not hold the sum at 1250 K; at 50 K they do.
    const auto& rows = tableWindow()->table().rows;
    ASSERT_LE(rows.front().sum.last, kLastInSumFlag);
    ASSERT_GT(rows.back().sum.last, kLastInSumFlag);
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        const QTableWidgetItem* last = grid()->item(r, 6);
        const bool flagged = rows[static_cast<size_t>(r)].sum.last > kLastInSumFlag;
        EXPECT_EQ(last->font().bold(), flagged);
        EXPECT_EQ(last->toolTip().isEmpty(), !flagged);
    }

    // Copy: tab-separated, as shown.
    click(in<QPushButton>(tableWindow(), "CopyButton"));
    EXPECT_EQ(services.clipboard, thermoTableTsv(rows, true));

    // Save...: the CSV, written whole; ".csv" added to a bare name; a folder that is not there
    // gives one message and no file.
    QTemporaryDir dir;
    const QString bare = dir.filePath(QStringLiteral("rotor"));
    tableWindow()->setSaveFileName([&] { return bare; });
    click(in<QPushButton>(tableWindow(), "SaveButton"));
    QFile saved(bare + QStringLiteral(".csv"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().toStdString(), thermoTableCsv(rows, true));
    EXPECT_TRUE(services.messages.empty());

    const QString missing = dir.filePath(QStringLiteral("no/such/folder/t.csv"));
    tableWindow()->setSaveFileName([&] { return missing; });
    click(in<QPushButton>(tableWindow(), "SaveButton"));
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].title, kThermoSaveTitle);
    EXPECT_EQ(services.messages[0].text.rfind("The table could not be saved to " + missing.toStdString() + "\r\n(", 0), 0u)
        << services.messages[0].text;
    EXPECT_FALSE(QFile::exists(missing));

    // A full disk (root only): the table that was there stays.
    QDir(dir.path()).mkdir(QStringLiteral("full"));
    const test::SmallDisk full(dir.filePath(QStringLiteral("full")).toStdString());
    if (full.mounted()) {
        const QString kept = dir.filePath(QStringLiteral("full/t.csv"));
        QFile old(kept);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old table");
        old.close();
        full.fill();
        services.messages.clear();
        tableWindow()->setSaveFileName([&] { return kept; });
        click(in<QPushButton>(tableWindow(), "SaveButton"));
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(services.messages[0].text,
                  thermoSaveErrorText(kept.toStdString(), "No space left on device"));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "old table");
    }

    // A cancelled dialog does nothing.
    services.messages.clear();
    tableWindow()->setSaveFileName([] { return QString(); });
    click(in<QPushButton>(tableWindow(), "SaveButton"));
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(ThermoTableWindowTest, BadRangesChangeNothing)
{
    table();
    ASSERT_NE(tableWindow(), nullptr);
    const std::string shown = thermoTableTsv(tableWindow()->table().rows, true);
    const QString levels = thermoField("Text4")->text();
    const struct Case {
        const char* field;
        const char* text;
        const char* message;
    } cases[] = {
        {"FromText", "", kThermoFromText},          {"FromText", "cold", kThermoFromText},
        {"FromText", "0", kThermoFromText},         {"ToText", "-10", kThermoToText},
        {"StepText", "0", kThermoStepText},         {"StepText", "-5", kThermoStepText},
        {"FromText", "2000", kThermoFromAboveToText}, {"StepText", "0.05", kThermoTooManyRowsText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " '" + c.text + "'");
        const QString before = thermoField(c.field)->text();
        type(thermoField(c.field), QString::fromLatin1(c.text));
        services.messages.clear();
        table();
        EXPECT_EQ(services.messages, (std::vector<Message>{{kThermoErrorTitle, c.message}}));
        EXPECT_EQ(thermoTableTsv(tableWindow()->table().rows, true), shown);
        EXPECT_EQ(gridRow(0), thermoRowTexts(tableWindow()->table().rows[0], true));
        EXPECT_EQ(thermoField("Text4")->text(), levels);
        type(thermoField(c.field), before);
    }

    // One temperature: one row, and a plot that still has axes to draw on.
    type(thermoField("FromText"), "500");
    type(thermoField("ToText"), "500");
    services.messages.clear();
    table();
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(grid()->rowCount(), 1);
    QImage image(400, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    drawThermoPlot(painter, QRectF(0, 0, 400, 300), tableWindow()->table().rows, true);
    painter.end();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 500) << "frame, ticks and labels";

    // Closing the thermo window brings back the first range texts.
    thermo()->close();
    EXPECT_EQ(thermoField("FromText")->text(), "100");
    EXPECT_EQ(thermoField("ToText")->text(), "1000");
}

} // namespace
} // namespace quorin
