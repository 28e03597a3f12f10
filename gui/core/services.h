#pragma once
// The program's only view of the windowing toolkit. The run controller and the commands
// talk to the user through this interface; the windows give it a Qt body
// (QtServices) and the tests a recorder (FakeServices).
#include <string>

namespace quorin {

class Services {
public:
    virtual ~Services() = default;

    /// Modal message box with an OK button only and no icon. An empty title shows the
    /// program's name. The text may hold CR LF line breaks.
    virtual void message(const std::string& title, const std::string& text) = 0;

    /// Modal input box; returns the typed text, or empty text when the user cancels.
    virtual std::string inputBox(const std::string& prompt, const std::string& title) = 0;

    /// Plain text of the clipboard; empty when it holds no text.
    virtual std::string clipboardText() = 0;

    /// Replaces the whole clipboard content by plain text.
    virtual void setClipboardText(const std::string& text) = 0;

    /// Dispatches all pending window events, then returns.
    virtual void processEvents() = 0;
};

} // namespace quorin
