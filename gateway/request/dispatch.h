// What happens to one complete terminal message: time, link and echo are answered by the
// gateway, request codes go to the host, everything else is dropped. The decision is kept
// apart from the threads so it can be driven directly (tests, fuzzing).
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

namespace zentor {

class MessageHandler {
public:
    virtual ~MessageHandler() = default;
    virtual void AnswerTime() = 0;
    virtual void AnswerLink() = 0;
    virtual void AnswerTest(const std::string& text) = 0;
    // `code` is a RequestCode number; `text` the whole message.
    virtual void ForwardRequest(int code, const std::string& text) = 0;
};

void DispatchMessage(const std::string& text, MessageHandler& handler);

// The six bytes of a time answer: year - 2000 (mod 256), month, day, hour, minute, second.
std::array<uint8_t, 6> TimeBytes(const std::tm& local);

}  // namespace zentor
