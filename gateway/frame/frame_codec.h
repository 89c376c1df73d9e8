// The terminal frame: FF 15, LEN (big-endian, payload + 3), SEQ, MORE, payload, XOR, F0 0F.
// The XOR covers LEN, SEQ, MORE and the payload. A payload longer than one frame can carry
// yields no frame at all rather than a frame with a wrapped length.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zentor {

constexpr size_t kMaxPayload = 65532;

std::optional<std::string> EncodeFrame(uint8_t seq, uint8_t more, const std::string& payload);

}  // namespace zentor
