#include "gateway/frame/frame_decoder.h"

#include <cstring>

namespace zentor {

void FrameDecoder::AppendContent(uint8_t b) {
    if (content_.size() >= kContentCapacity) {
        overflow_ = true;  // the message is dropped whole when it ends
        return;
    }
    content_.push_back(static_cast<char>(b));
}

void FrameDecoder::FeedByte(uint8_t b) {
    // The head pair restarts the decoder wherever it appears, inside frames too.
    if (b == 0xFF && sync_count_ == 0) {
        sync_count_ = 1;
    } else if (b == 0x15 && sync_count_ == 1) {
        sync_count_ = 0;
        // A head inside a frame cuts that frame short: its message is broken, and nothing of
        // it may reach anyone, so every frame up to the next SEQ 1 is dropped with it.
        if (state_ != kWaitSync) broken_ = true;
        state_ = kFree;
    } else {
        sync_count_ = 0;
    }

    switch (state_) {
        case kFree:
            header_buf_[0] = 0xFF;
            header_buf_[1] = b;
            header_len_ = 2;
            xor_ = 0;
            state_ = kHeader;
            break;
        case kHeader:
            header_buf_[header_len_++] = b;
            xor_ ^= b;
            if (header_len_ == 6) {
                std::memcpy(header_, header_buf_, 6);
                remaining_ = header_[2] * 256 + header_[3];
                if (header_[4] == 1) {
                    broken_ = false;
                    ResetContent();  // a partly received message is dropped
                    prev_header_[4] = 0;
                    prev_header_[5] = 0;
                } else if (static_cast<int>(header_[4]) - static_cast<int>(prev_header_[4]) != 1) {
                    broken_ = true;
                }
                // LEN counts the check byte and the tail: below 3 the frame has no check byte,
                // and what it carries cannot be trusted to belong to its message.
                if (remaining_ < 3) broken_ = true;
                if (remaining_ != 0) state_ = kContent;
                header_len_ = 0;
                std::memcpy(prev_header_, header_buf_, 6);
            }
            break;
        case kContent:
            if (remaining_ > 3) {
                AppendContent(b);
                xor_ ^= b;
            }
            --remaining_;
            if (remaining_ == 2 && b != xor_) {
                xor_ = 0;
                ResetContent();
                broken_ = true;  // the rest of this message is dropped too, up to the next SEQ 1
                state_ = kWaitSync;
            } else if (remaining_ == 0) {
                if (header_[5] == 1) {
                    state_ = kWaitSync;  // the next frame's payload is appended
                } else {
                    if (!broken_ && !overflow_) {
                        handed_ = true;
                        on_message_(content_);
                    }
                    ResetContent();
                    state_ = kWaitSync;
                }
            }
            break;
        case kWaitSync:
            break;
    }
}

}  // namespace zentor
