#pragma once
// A recorder in place of the toolkit: keeps every message box, answers input boxes from a
// script, holds a clipboard in memory and lets a test run code from inside the event pump.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "gui/core/services.h"

namespace quorin::test {

struct Message {
    std::string title;
    std::string text;
    bool operator==(const Message&) const = default;
};

class FakeServices : public Services {
public:
    void message(const std::string& title, const std::string& text) override { messages.push_back({title, text}); }
    std::string inputBox(const std::string& prompt, const std::string& title) override
    {
        prompts.push_back({title, prompt});
        if (answers.empty())
            return {};
        std::string a = answers.front();
        answers.pop_front();
        return a;
    }
    std::string clipboardText() override { return clipboard; }
    void setClipboardText(const std::string& text) override
    {
        clipboard = text;
        ++clipboardWrites;
    }
    void processEvents() override
    {
        ++pumps;
        if (onPump)
            onPump();
    }

    std::vector<Message> messages;
    std::vector<Message> prompts;     ///< input boxes shown: title and prompt
    std::deque<std::string> answers;  ///< scripted input-box answers
    std::string clipboard;
    int clipboardWrites = 0;
    int pumps = 0;
    std::function<void()> onPump;     ///< runs inside every event pump
};

} // namespace quorin::test
