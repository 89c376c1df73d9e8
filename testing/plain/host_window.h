// The test host's end of the gateway's host link: a window is a Unix datagram socket, and a
// message one datagram of 16 bytes in host byte order (uint32 message, uint32 WParam, int64
// LParam). Written here apart from the gateway's own code, so that a test or bench playing the
// host catches the gateway's mistakes instead of sharing them. No GoogleTest here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace testing_support {

struct HostMessage {
    std::uint32_t message = 0;
    std::uint32_t wparam = 0;
    std::int64_t lparam = 0;
};

// A datagram socket bound at `window` (close-on-exec); -1 when it cannot be bound.
int open_window(const std::filesystem::path& window);

// Sends a message from the socket `fd` (or from a socket of its own when `fd` is -1) to the
// window at `window`; false when it did not go whole.
bool post_to_window(int fd, const std::filesystem::path& window, std::uint32_t message, std::int64_t lparam);

// Reads one datagram from `fd` as a message; nothing when it was not 16 bytes or none came.
std::optional<HostMessage> receive_message(int fd);

}  // namespace testing_support
