/*
 * Packs and unpacks the 16-byte host-link message and moves it over Unix datagram sockets
 * addressed by path. open_window binds a receiving socket, post_to_window sends from the caller's
 * socket or from a temporary one, and receive_message decodes one datagram.
 */
#include "testing/plain/host_window.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace testing_support {
namespace {

sockaddr_un window_address(const std::filesystem::path& window) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path longer than sun_path minus one byte is cut short; the zeroed struct keeps the result
    // terminated.
    std::strncpy(address.sun_path, window.c_str(), sizeof address.sun_path - 1);
    return address;
}

}  // namespace

int open_window(const std::filesystem::path& window) {
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = window_address(window);
    if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

bool post_to_window(int fd, const std::filesystem::path& window, std::uint32_t message, std::int64_t lparam) {
    // Bytes 4 to 7, the WParam, are always sent as zero; receive_message still decodes them.
    unsigned char bytes[16] = {};
    std::memcpy(bytes, &message, 4);
    std::memcpy(bytes + 8, &lparam, 8);
    const sockaddr_un address = window_address(window);
    const int from = fd >= 0 ? fd : socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const bool sent = sendto(from, bytes, sizeof bytes, 0, reinterpret_cast<const sockaddr*>(&address),
                             sizeof address) == sizeof bytes;
    // Only a socket opened here is closed; the caller's fd stays open.
    if (fd < 0 && from >= 0) close(from);
    return sent;
}

std::optional<HostMessage> receive_message(int fd) {
    unsigned char bytes[16];
    // A shorter datagram or an error is rejected. On a datagram socket recv cuts a longer datagram
    // to 16 bytes, so such a datagram is accepted.
    if (recv(fd, bytes, sizeof bytes, 0) != sizeof bytes) return std::nullopt;
    HostMessage m;
    std::memcpy(&m.message, bytes, 4);
    std::memcpy(&m.wparam, bytes + 4, 4);
    std::memcpy(&m.lparam, bytes + 8, 8);
    return m;
}

}  // namespace testing_support
