// One message of the host link as it travels: a datagram of 16 bytes in host byte order,
// uint32 message, uint32 WParam, int64 LParam. The gateway's window and its poster to the host
// both pack and unpack it here, so the layout is written once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace zentor {

struct LinkMessage {
    static constexpr size_t kSize = 16;
    using Bytes = std::array<unsigned char, kSize>;

    uint32_t message = 0;
    uint32_t wparam = 0;
    int64_t lparam = 0;

    Bytes Pack() const;
    // A datagram of any other size is no message.
    static std::optional<LinkMessage> Unpack(const unsigned char* bytes, size_t size);
};

}  // namespace zentor
