#pragma once
#include <QWidget>

#include "gui/core/services.h"

namespace quorin {

/// The toolkit services with Qt: QMessageBox, QInputDialog, QClipboard and the event loop.
class QtServices : public Services {
public:
    explicit QtServices(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    void message(const std::string& title, const std::string& text) override;
    std::string inputBox(const std::string& prompt, const std::string& title) override;
    std::string clipboardText() override;
    void setClipboardText(const std::string& text) override;
    /// Repaints and handles window events; input the user gives meanwhile (clicks, keys)
    /// waits until the run in progress is over, so it cannot disturb it.
    void processEvents() override;

private:
    QWidget* m_parent;
};

} // namespace quorin
