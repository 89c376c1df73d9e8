/*
 * Sets up a listening Unix stream socket plus a pipe and runs an owner-supplied loop on a thread.
 * On destruction it writes one byte to the pipe so the loop sees stop_fd() readable, then joins
 * the thread before closing the descriptors. write_all covers short writes on the sockets the loop
 * relays.
 */
#include "testing/plain/unix_socket_server.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace testing_support {

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        // A zero or failed write ends the attempt, including one interrupted by a signal. Bytes
        // already sent stay sent.
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

UnixSocketServer::UnixSocketServer(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Checking the length first means snprintf never truncates and sun_path always ends in a NUL.
    if (path.size() >= sizeof addr.sun_path) throw std::runtime_error("socket path too long: " + path);
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0 || bind(listen_fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listen_fd_, kBacklog) != 0 || pipe2(stop_pipe_, O_CLOEXEC) != 0) {
        if (listen_fd_ >= 0) close(listen_fd_);
        throw std::runtime_error("cannot listen on " + path);
    }
}

UnixSocketServer::~UnixSocketServer() {
    if (thread_.joinable()) {
        char b = 1;
        (void)!write(stop_pipe_[1], &b, 1);
        // Joining before the closes keeps the loop from polling descriptors that are already
        // closed.
        thread_.join();
    }
    close(listen_fd_);
    close(stop_pipe_[0]);
    close(stop_pipe_[1]);
}

void UnixSocketServer::start(std::function<void()> loop) { thread_ = std::thread(std::move(loop)); }

}  // namespace testing_support
