/*
 * Sinks that take a box without waiting for anyone: the stderr sink converts title and text to
 * UTF-8 and writes one line, and the capturing sink records each box; both answer 1.
 */
#include "tollmere/base/message_sink.h"

#include <cstdio>

#include "tollmere/base/charset.h"

namespace tollmere {

int StderrMessageSink::message_box(const std::string& title, const std::string& text, Icon) {
    // A box without a title is its text alone.
    std::string line = (title.empty() ? std::string() : gbk_to_utf8(title) + ": ") + gbk_to_utf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return 1;
}

int CapturingMessageSink::message_box(const std::string& title, const std::string& text, Icon icon) {
    boxes_.push_back({title, text, icon});
    return 1;
}

MessageSink& stderr_message_sink() {
    static StderrMessageSink sink;  // stateless
    return sink;
}

}  // namespace tollmere
