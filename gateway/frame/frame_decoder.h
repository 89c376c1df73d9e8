// Finds frames in a terminal's byte stream, checks them and joins multi-frame messages.
// Tolerant by design: it resynchronises on every FF 15 and drops bad frames without a word.
// A message is handed on whole or not at all: a bad check byte, a frame too short to carry one
// (LEN below 3), a frame cut short by the next head, a SEQ gap or a message past the content
// buffer drops it up to the next SEQ 1.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zentor {

class FrameDecoder {
public:
    enum State { kFree = 0, kHeader = 1, kContent = 2, kWaitSync = 3 };
    // 100 KB and one byte, the content buffer terminals have always been served with: a message
    // that fits it is taken, a longer one is dropped whole.
    static constexpr size_t kContentCapacity = 102401;

    using MessageFn = std::function<void(const std::string&)>;
    explicit FrameDecoder(MessageFn on_message) : on_message_(std::move(on_message)) {}

    void Feed(const char* data, size_t n) {
        for (size_t i = 0; i < n; ++i) FeedByte(static_cast<uint8_t>(data[i]));
    }
    // Feeds bytes up to the end of the first message handed on, or all of them; returns how
    // many it took, so a reader can stop between messages.
    size_t FeedToMessage(const char* data, size_t n) {
        handed_ = false;
        size_t i = 0;
        while (i < n && !handed_) FeedByte(static_cast<uint8_t>(data[i++]));
        return i;
    }
    void FeedByte(uint8_t b);

    State state() const { return state_; }
    // Forgets everything fed so far, as for a new stream.
    void Reset() {
        MessageFn fn = std::move(on_message_);
        *this = FrameDecoder(std::move(fn));
    }

private:
    void AppendContent(uint8_t b);
    void ResetContent() {
        content_.clear();
        overflow_ = false;
    }

    MessageFn on_message_;
    State state_ = kWaitSync;
    int sync_count_ = 0;
    uint8_t header_buf_[6] = {};
    int header_len_ = 0;
    uint8_t header_[6] = {};
    uint8_t prev_header_[6] = {};
    bool broken_ = false;  // the message being gathered is dropped up to the next SEQ 1
    int remaining_ = 0;
    uint8_t xor_ = 0;
    std::string content_;
    bool overflow_ = false;
    bool handed_ = false;  // a message went to on_message_
};

}  // namespace zentor
