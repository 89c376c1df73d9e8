/*
 * Opens a loopback listener in the constructor and closes it in the destructor; connected() only
 * polls the listening socket and never accepts, so any waiting connection stays queued.
 */
#include "testing/silent_listener.h"

#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

#include "testing/plain/loopback.h"

namespace testing_support {

SilentListener::SilentListener() {
    // The backlog completes the handshakes; nothing ever accepts them.
    std::uint16_t port = 0;
    fd_ = listen_on_loopback(64, port);
    if (fd_ < 0) throw std::runtime_error("no loopback port for the silent listener");
    port_ = port;
}

SilentListener::~SilentListener() { close(fd_); }

bool SilentListener::connected() const {
    pollfd waiting{fd_, POLLIN, 0};
    // A zero timeout makes the check immediate.
    return ::poll(&waiting, 1, 0) == 1 && (waiting.revents & POLLIN) != 0;
}

}  // namespace testing_support
