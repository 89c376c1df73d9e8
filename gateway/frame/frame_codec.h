// The terminal frame: FF 15, LEN (big-endian, payload + 3), SEQ, MORE, payload, XOR, F0 0F.
// The XOR covers LEN, SEQ, MORE and the payload. A payload longer than one frame can carry
// yields no frame at all rather than a frame with a wrapped length, and so does a frame that
// would hold the head pair FF 15 anywhere past its head (in its header, its payload, or its
// last payload byte with the check byte): a terminal restarts its decoder there.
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

// A message of at most one frame's payload as the frames a terminal reads back whole: the one
// frame when it can be made, else frames of SEQ 1, 2, ... (MORE 1 on all but the last) cut
// between the two bytes of every FF 15 in the message, and shorter where a frame would still
// hold the pair. Nothing when the message is longer than one frame's payload, or would need
// more than 255 frames (a terminal's decoder counts SEQ without wrapping).
std::optional<std::string> EncodeMessage(const std::string& message);

}  // namespace zentor
