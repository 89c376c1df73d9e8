#include "testing/plain/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace testing_support {

namespace {

// A TCP socket bound to 127.0.0.1 at a port the kernel chose, close-on-exec; -1 when none.
int bound_to_free_port(std::uint16_t& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // sin_port is left at zero, which asks the kernel for any free port; getsockname then reports
    // the one chosen.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}

}  // namespace

std::uint16_t free_loopback_port() {
    std::uint16_t port = 0;
    const int fd = bound_to_free_port(port);
    // When no socket could be bound, port stays 0 and 0 is returned.
    if (fd >= 0) close(fd);
    return port;
}

int listen_on_loopback(int backlog, std::uint16_t& port) {
    const int fd = bound_to_free_port(port);
    if (fd >= 0 && listen(fd, backlog) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int connect_from_loopback(int n, std::uint16_t port, int attempts) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // For example, n = 5 gives 127.0.0.5. On Linux the whole 127/8 range is loopback, so binding
    // to it needs no setup.
    local.sin_addr.s_addr = htonl(0x7F000000u | static_cast<std::uint32_t>(n));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0) {
            // Waits 50 ms between attempts and none before the first.
            const timespec pause{0, 50 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
            connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0)
            return fd;
        // Each attempt uses a fresh socket, so the one whose bind or connect failed is closed
        // here.
        close(fd);
    }
    return -1;
}

}  // namespace testing_support
