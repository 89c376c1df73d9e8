// The terminal frame: FF 15, LEN (big-endian, payload + 3), SEQ, MORE, payload, XOR, F0 0F.
// The XOR covers LEN, SEQ, MORE and the payload. A payload longer than one frame can carry
// yields no frame at all rather than a frame with a wrapped length, and so does a frame whose
// header would hold the head pair FF 15 past its head: a terminal restarts its decoder there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zentor {

constexpr size_t kMaxPayload = 65532;

// True when the LEN, SEQ and MORE bytes of such a frame would hold FF 15 (a payload of 65298
// bytes, whose LEN is FF 15, or a LEN ending in FF with SEQ 0x15).
bool HeaderHoldsHead(uint8_t seq, uint8_t more, size_t payload_size);

std::optional<std::string> EncodeFrame(uint8_t seq, uint8_t more, const std::string& payload);

}  // namespace zentor
