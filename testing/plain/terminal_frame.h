// Frames as an ordering terminal reads them off its connection to the gateway: FF 15, LEN
// (big-endian, payload + 3), SEQ, MORE, the payload, then XOR and F0 0F. Only LEN is trusted
// here; a reader that cares compares the bytes with a frame it encodes itself. No GoogleTest
// here, so the gateway's bench reads frames the same way its tests do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace testing_support {

struct TerminalFrame {
    std::uint8_t seq = 0, more = 0;
    std::string payload;
    std::string bytes;  // the whole frame as it came
};

// Takes the first whole frame (from its FF 15 on) off the front of `pending`, together with
// whatever came before it; nothing, and `pending` as it was, until a whole frame is there.
std::optional<TerminalFrame> take_frame(std::string& pending);

}  // namespace testing_support
