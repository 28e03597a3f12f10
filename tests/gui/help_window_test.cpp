// The help: every command of the File, Run, Tools and Window menus is explained in it (so a new command
// without help fails here), every entry of its list of contents leads to its page, and the
// "Command Line and Python" text names both ways in with an example each.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include "gui/help_window.h"
#include "window_fixture.h"

namespace quorin {
namespace {

class HelpWindowTest : public test::WindowTest {};

TEST_F(HelpWindowTest, ExplainsEveryMenuCommand)
{
    QTextBrowser browser;
    browser.setHtml(helpHtml());
    const QString help = browser.toPlainText();
    int commands = 0;
    for (const char* menuName : {"mf", "mrun", "mtools", "mwindow"}) {
        auto* menu = window->findChild<QMenu*>(QLatin1String(menuName));
        ASSERT_NE(menu, nullptr) << menuName;
        for (QAction* action : menu->actions()) {
            QString text = action->text().remove(QLatin1Char('&')).remove(QStringLiteral("..."));
            if (action->isSeparator() || text == QStringLiteral("Exit"))
                continue;
            ++commands;
            EXPECT_TRUE(help.contains(text)) << text.toStdString();
        }
    }
    EXPECT_GE(commands, 15); // File's five commands and Recent Potentials, Run's three, Tools' three, Window's four

    // Each link of the contents has its anchor.
    const QString html = helpHtml();
    const QRegularExpression link(QStringLiteral("href=\"#([a-z]+)\""));
    int links = 0;
    for (auto m = link.globalMatch(html); m.hasNext(); ++links) {
        const QString anchor = m.next().captured(1);
        EXPECT_TRUE(html.contains(QStringLiteral("name=\"%1\"").arg(anchor))) << anchor.toStdString();
    }
    EXPECT_GE(links, 10);
}

TEST_F(HelpWindowTest, CommandLineAndPythonNamesBothWithAnExample)
{
    QTextBrowser browser;
    browser.setHtml(commandLineHelpHtml());
    const QString text = browser.toPlainText();
    for (const char* part : {"quorin-cli solve --source morse", "man quorin-cli", "pip install --no-build-isolation .",
                             "import quorin", "quorin.solve("})
        EXPECT_TRUE(text.contains(QLatin1String(part))) << part;

    // Help > "Command Line and Python" opens that text in a window of its own.
    auto* item = window->findChild<QAction*>(QStringLiteral("MenuCommandLine"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Command Line and Python");
    item->trigger();
    auto* shown = window->findChild<HelpWindow*>(QStringLiteral("CommandLineWindow"));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->plainText(), text);
}

} // namespace
} // namespace quorin
