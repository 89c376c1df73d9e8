#include "gateway/frame/frame_codec.h"

namespace zentor {
namespace {

constexpr char kHead[] = "\xFF\x15";
constexpr unsigned kLastSeq = 255;

}  // namespace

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
    // The header is clean and MORE is never FF: the pair can only be in the payload, or be its
    // last byte with the check byte.
    if (payload.find(kHead) != std::string::npos || (!payload.empty() && payload.back() == '\xFF' && x == 0x15))
        return std::nullopt;
    std::string f;
    f.reserve(payload.size() + 9);
    f += {'\xFF', '\x15', static_cast<char>(hi), static_cast<char>(lo), static_cast<char>(seq),
          static_cast<char>(more)};
    f += payload;
    f += {static_cast<char>(x), '\xF0', '\x0F'};
    return f;
}

std::optional<std::string> EncodeMessage(const std::string& message) {
    if (message.size() > kMaxPayload) return std::nullopt;
    if (auto one = EncodeFrame(1, 0, message)) return one;
    std::string frames;
    size_t at = 0;
    for (unsigned seq = 1; seq <= kLastSeq && at < message.size(); ++seq) {
        // As far as the next FF 15, cut between its two bytes; shorter by a byte at a time while
        // the frame would still hold the pair (its header by its length, or its last FF with its
        // check byte). The next frame then starts with the 15, which no FF precedes there.
        const size_t pair = message.find(kHead, at);
        size_t end = pair == std::string::npos ? message.size() : pair + 1;
        const auto frame = [&](size_t to) {
            return EncodeFrame(static_cast<uint8_t>(seq), to < message.size(), message.substr(at, to - at));
        };
        std::optional<std::string> f;
        while (end > at && !(f = frame(end))) --end;
        // Not even one byte goes at this SEQ (an FF whose check byte would be 15): an empty
        // frame takes the SEQ, and the byte goes with the next.
        if (f) at = end;
        else f = EncodeFrame(static_cast<uint8_t>(seq), 1, "");
        frames += *f;
    }
    if (at == message.size()) return frames;
    return std::nullopt;
}

}  // namespace zentor
