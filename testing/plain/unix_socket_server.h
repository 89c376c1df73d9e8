// A Unix socket served by a thread of the owner's until the object goes: the owner's loop polls
// stop_fd() beside listen_fd() and returns once stop_fd() is readable. Declare it after every
// member the loop uses, so it is stopped before they go.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <thread>

namespace testing_support {

class UnixSocketServer {
public:
    // Listens at `path`. Throws std::runtime_error when it cannot.
    explicit UnixSocketServer(const std::string& path);
    ~UnixSocketServer();
    UnixSocketServer(const UnixSocketServer&) = delete;
    UnixSocketServer& operator=(const UnixSocketServer&) = delete;

    void start(std::function<void()> loop);
    int listen_fd() const { return listen_fd_; }
    int stop_fd() const { return stop_pipe_[0]; }

private:
    static constexpr int kBacklog = 16;

    int listen_fd_ = -1;
    int stop_pipe_[2] = {-1, -1};
    std::thread thread_;
};

// Writes all `size` bytes to a socket the owner's loop relays to; false once the peer is gone.
bool write_all(int fd, const char* data, std::size_t size);

}  // namespace testing_support
