/*
 * Wraps one socket. Read makes a single non-blocking receive and sorts the outcome. TrySend pushes
 * whatever the socket takes at once, and WriteAll repeats TrySend with short polls until every
 * byte is sent or the write timeout passes. The closed_ and broken_ flags are atomic because other
 * threads check them through usable(). Shutdown sets closed_, and the destructor closes the
 * descriptor.
 */
#include "gateway/server/connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zentor {

Connection::Connection(int fd, std::string address, uint16_t port, std::chrono::milliseconds write_timeout)
    : fd_(fd), address_(std::move(address)), port_(port), write_timeout_(write_timeout) {}

Connection::~Connection() { close(fd_); }

Connection::ReadResult Connection::Read(char* buf, size_t size) {
    using Got = ReadResult::Got;
    ssize_t n = recv(fd_, buf, size, MSG_DONTWAIT);
    if (n > 0) return {Got::kBytes, static_cast<size_t>(n)};
    if (n == 0) return {Got::kEnd};
    // EINTR is reported like EAGAIN, so the caller simply tries again on a later turn.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {Got::kNothingNow};
    return {Got::kError};
}

bool Connection::WriteAll(const std::string& bytes) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + write_timeout_;
    size_t done = 0;
    for (;;) {
        const long n = TrySend(bytes.data() + done, bytes.size() - done);
        if (n < 0) return false;
        done += static_cast<size_t>(n);
        if (done == bytes.size()) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // On timeout the socket is shut down as well as marked broken, so the reading side also
        // sees it end.
        if (left.count() <= 0) {
            broken_ = true;  // the terminal does not read: give up on it
            shutdown(fd_, SHUT_RDWR);
            return false;
        }
        // Short waits, so a shutdown from the main thread is noticed promptly.
        pollfd p{fd_, POLLOUT, 0};
        poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
    }
}

long Connection::TrySend(const char* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        if (!usable()) return -1;
        ssize_t n = send(fd_, bytes + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            broken_ = true;
            return -1;
        }
        // n == 0, EAGAIN or EWOULDBLOCK: the socket takes no more now; the partial count is
        // returned, not an error.
        break;
    }
    return static_cast<long>(done);
}

void Connection::Shutdown() {
    // exchange makes only the first call shut the socket down.
    if (!closed_.exchange(true)) shutdown(fd_, SHUT_RDWR);
}

}  // namespace zentor
