#include "gateway/frame/frame_codec.h"

namespace zentor {

std::optional<std::string> EncodeFrame(uint8_t seq, uint8_t more, const std::string& payload) {
    if (payload.size() > kMaxPayload) return std::nullopt;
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
