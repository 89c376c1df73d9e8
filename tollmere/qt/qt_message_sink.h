// Message boxes on the screen: each box is a modal Qt message box with the title, text and
// icon it was given, over the window that owns the sink, and the answer is OK (1). Only a
// program with a display and a running QApplication puts this sink in place.
#pragma once

#include "tollmere/base/message_sink.h"

class QWidget;

namespace tollmere {

class QtMessageSink : public MessageSink {
public:
    explicit QtMessageSink(QWidget* parent = nullptr) : parent_(parent) {}
    int message_box(const std::string& title, const std::string& text, Icon icon = Icon::None) override;

private:
    QWidget* parent_;
};

}  // namespace tollmere
