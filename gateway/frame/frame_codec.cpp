#include "gateway/frame/frame_codec.h"

namespace zentor {

bool HeaderHoldsHead(uint8_t seq, uint8_t more, size_t payload_size) {
    if (payload_size > kMaxPayload) return false;
    const unsigned len = static_cast<unsigned>(payload_size) + 3;
    const uint8_t fields[] = {static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len & 0xFF), seq, more};
    for (size_t i = 0; i + 1 < sizeof fields; ++i)
        if (fields[i] == 0xFF && fields[i + 1] == 0x15) return true;
    return false;
}

std::optional<std::string> EncodeFrame(uint8_t seq, uint8_t more, const std::string& payload) {
    if (payload.size() > kMaxPayload || HeaderHoldsHead(seq, more, payload.size())) return std::nullopt;
    const unsigned len = static_cast<unsigned>(payload.size()) + 3;
    const uint8_t hi = static_cast<uint8_t>(len >> 8), lo = static_cast<uint8_t>(len & 0xFF);
    uint8_t x = hi ^ lo ^ seq ^ more;
    for (unsigned char c : payload) x ^= c;
    std::string f;
    f.reserve(payload.size() + 9);
    f += {'\xFF', '\x15', static_cast<char>(hi), static_cast<char>(lo), static_cast<char>(seq),
          static_cast<char>(more)};
    f += payload;
    f += {static_cast<char>(x), '\xF0', '\x0F'};
    return f;
}

}  // namespace zentor
