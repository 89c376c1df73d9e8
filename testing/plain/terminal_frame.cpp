/*
 * Cuts the first complete terminal frame off the front of a receive buffer, trusting only the
 * length field and leaving a partial frame in place.
 */
#include "testing/plain/terminal_frame.h"

namespace testing_support {

std::optional<TerminalFrame> take_frame(std::string& pending) {
    const size_t head = pending.find("\xFF\x15");
    if (head == std::string::npos || pending.size() < head + 6) return std::nullopt;
    const size_t len = static_cast<unsigned char>(pending[head + 2]) * 256 + static_cast<unsigned char>(pending[head + 3]);
    if (pending.size() < head + len + 6) return std::nullopt;
    TerminalFrame frame;
    frame.seq = static_cast<std::uint8_t>(pending[head + 4]);
    frame.more = static_cast<std::uint8_t>(pending[head + 5]);
    // LEN counts SEQ, MORE and the payload. With LEN 00 05 the payload is 2 bytes and the frame is
    // 11: two header, two length, SEQ, MORE, payload and three trailer bytes.
    frame.payload = pending.substr(head + 6, len - 3);
    frame.bytes = pending.substr(head, len + 6);
    pending.erase(0, head + len + 6);
    return frame;
}

}  // namespace testing_support
