#pragma once
// The built-in help: "Quorin Help" (F1, from every window), "Keyboard Shortcuts" and "Command
// Line and Python", entries of the main window's Help menu, each opening a small window of text
// that is read and scrolled by keyboard and closed with Esc.
#include <QDialog>
#include <QString>

class QMainWindow;
class QMenu;
class QTextBrowser;

namespace quorin {

/// A window of rich text with a Close button; not modal.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    HelpWindow(const QString& title, QWidget* parent = nullptr);
    /// Replaces the text (HTML) and scrolls to its top.
    void setHtml(const QString& html);
    /// The text as plain text, for the tests.
    QString plainText() const;

private:
    QTextBrowser* m_text;
};

/// The help text, a page per feature after a list of contents that links to each: a run,
/// sources and units, files (point lists, Open Potential, problems, results and eigenvectors
/// with their normalisation), the tables, the level check and its verdicts, the fit,
/// thermodynamics and the thermo table, the diatomic tools, the plot and figures, the keyboard,
/// and the command line and Python.
QString helpHtml();

/// "Command Line and Python": where quorin-cli and the module quorin are and one example of
/// each, for the Help menu item of that name.
QString commandLineHelpHtml();

/// The keys of the program: the fixed ones (Tab, the arrows, Ctrl+C in a table, Enter in the
/// plot fields, Esc) and every shortcut the main window has at the moment, read from the
/// actions of its menus and from its QShortcut children (with their whatsThis as the
/// description), so the list follows the menus as they grow.
QString shortcutsHtml(const QMainWindow& window);

/// Adds "Quorin Help" (F1, active in every window of the program), "Keyboard Shortcuts" and
/// "Command Line and Python" to the Help menu of window; each opens its window, made on first
/// use as a child of window.
void addHelpEntries(QMainWindow& window, QMenu& help);

} // namespace quorin
