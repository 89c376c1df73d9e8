// Where message boxes go. The runtime never blocks waiting for a person: the default sink
// writes one UTF-8 line "title: text" (the text alone when there is no title) to stderr and
// answers OK; tests capture the boxes; the
// settings window puts a real box in its place.
#pragma once

#include <string>
#include <vector>

namespace tollmere {

enum class Icon { None = 0, StopSign = 1, Information = 2, Exclamation = 3, Question = 4 };

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Title and text are GBK. Returns the button pressed: 1 (OK).
    virtual int message_box(const std::string& title, const std::string& text, Icon icon = Icon::None) = 0;
};

class StderrMessageSink : public MessageSink {
public:
    int message_box(const std::string& title, const std::string& text, Icon icon = Icon::None) override;
};

// Keeps every box, for tests.
class CapturingMessageSink : public MessageSink {
public:
    struct Box {
        std::string title;
        std::string text;
        Icon icon;
    };
    int message_box(const std::string& title, const std::string& text, Icon icon = Icon::None) override;
    const std::vector<Box>& boxes() const { return boxes_; }
    void clear() { boxes_.clear(); }

private:
    std::vector<Box> boxes_;
};

// A stateless stderr sink for contexts that were given none.
MessageSink& stderr_message_sink();

}  // namespace tollmere
