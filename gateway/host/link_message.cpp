/*
 * Copies each field to or from its fixed offset with memcpy, so neither side depends on struct
 * padding or on the alignment of the byte buffer.
 */
#include "gateway/host/link_message.h"

#include <cstring>

namespace zentor {
namespace {

constexpr size_t kMessageAt = 0, kWParamAt = 4, kLParamAt = 8;

}  // namespace

LinkMessage::Bytes LinkMessage::Pack() const {
    Bytes b{};
    std::memcpy(b.data() + kMessageAt, &message, sizeof message);
    std::memcpy(b.data() + kWParamAt, &wparam, sizeof wparam);
    std::memcpy(b.data() + kLParamAt, &lparam, sizeof lparam);
    return b;
}

std::optional<LinkMessage> LinkMessage::Unpack(const unsigned char* bytes, size_t size) {
    // A datagram shorter or longer than 16 bytes yields nullopt before any byte is read.
    if (size != kSize) return std::nullopt;
    LinkMessage m;
    std::memcpy(&m.message, bytes + kMessageAt, sizeof m.message);
    std::memcpy(&m.wparam, bytes + kWParamAt, sizeof m.wparam);
    std::memcpy(&m.lparam, bytes + kLParamAt, sizeof m.lparam);
    return m;
}

}  // namespace zentor
