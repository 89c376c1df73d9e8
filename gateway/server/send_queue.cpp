/*
 * Keeps one FIFO of commands and the counters its bounds are checked against: Push adds each
 * answer to answers_ and answer_bytes_ and each host command to host_, Pop takes the same amounts
 * away, and HasRoom compares those counters with the limits.
 */
#include "gateway/server/send_queue.h"

namespace zentor {

bool SendQueue::IsAnswer(CommandNumber number) {
    switch (number) {
        case CMD_ECHO: case CMD_TIME: case CMD_LINK: case CMD_FRAME_REST: case CMD_REPLY_REST: return true;
        default: return false;
    }
}

bool SendQueue::HasRoom(const SendCommand& cmd) const {
    if (!IsAnswer(cmd.number)) return host_ < kMaxHostCommands;
    if (answers_ >= kAnswerCapacity) return false;
    // An answer larger than kMaxAnswerBytes still fits when no other answer waits, so it is never
    // refused outright.
    return answers_ == 0 || answer_bytes_ + cmd.data.size() <= kMaxAnswerBytes;
}

void SendQueue::Push(SendCommand cmd, bool front) {
    if (IsAnswer(cmd.number)) {
        ++answers_;
        answer_bytes_ += cmd.data.size();
    } else {
        ++host_;
    }
    if (front) queue_.push_front(std::move(cmd));
    else queue_.push_back(std::move(cmd));
}

SendCommand SendQueue::Pop(size_t& refused_later) {
    SendCommand cmd = std::move(queue_.front());
    queue_.pop_front();
    refused_later = 0;
    if (IsAnswer(cmd.number)) {
        --answers_;
        answer_bytes_ -= cmd.data.size();
    } else if (--host_ == 0) {
        if (refused_ > 1) refused_later = refused_ - 1;
        refused_ = 0;
    }
    return cmd;
}

SendQueue::Waiting SendQueue::Count() const {
    Waiting w;
    for (const auto& cmd : queue_) {
        switch (cmd.number) {
            case CMD_REPLY: case CMD_REPLY_REST: ++w.replies; break;
            case CMD_KEY: ++w.keys; break;
            case CMD_DOWNLOAD: ++w.downloads; break;
            default: w.answers += IsAnswer(cmd.number); break;
        }
    }
    if (refused_ > 1) w.refused_later = refused_ - 1;
    return w;
}

}  // namespace zentor
