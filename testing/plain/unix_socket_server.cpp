#include "testing/plain/unix_socket_server.h"

#include <unistd.h>

#include "testing/plain/loopback.h"

namespace testing_support {

UnixSocketServer::UnixSocketServer(const std::string& path) { listen_fd_ = listen_on_unix_socket(path, stop_pipe_); }

UnixSocketServer::~UnixSocketServer() {
    if (thread_.joinable()) {
        char b = 1;
        (void)!write(stop_pipe_[1], &b, 1);
        thread_.join();
    }
    close(listen_fd_);
    close(stop_pipe_[0]);
    close(stop_pipe_[1]);
}

void UnixSocketServer::start(std::function<void()> loop) { thread_ = std::thread(std::move(loop)); }

}  // namespace testing_support
