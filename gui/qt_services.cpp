/*
 * Carries out the program's requests for messages, text input, clipboard access and event handling
 * with Qt, converting between std::string and QString at each call. The two dialogs block the
 * caller until the user closes them.
 */
#include "gui/qt_services.h"

#include "text/messages.h"

#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QMessageBox>

namespace quorin {

void QtServices::message(const std::string& title, const std::string& text)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(title.empty() ? QString::fromUtf8(kAppName) : QString::fromStdString(title));
    box.setText(QString::fromStdString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

std::string QtServices::inputBox(const std::string& prompt, const std::string& title)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(m_parent, QString::fromStdString(title), QString::fromStdString(prompt),
                                                 QLineEdit::Normal, QString(), &ok);
    // Cancel and an empty answer both return an empty string, so the caller cannot tell them
    // apart.
    return ok ? answer.toStdString() : std::string();
}

std::string QtServices::clipboardText()
{
    return QGuiApplication::clipboard()->text().toStdString();
}

void QtServices::setClipboardText(const std::string& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(text));
}

void QtServices::processEvents()
{
    // Repaints and timers run, but clicks and keys stay queued, so the user cannot start another
    // command from inside this call.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace quorin
