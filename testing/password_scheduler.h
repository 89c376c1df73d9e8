// A print scheduler that asks for a password, for tests: a Unix socket whose every request is
// answered "401 Unauthorized" with a Basic challenge, and nothing else, until the object goes.
// A client that gives no password gets no further; one that waits for a person waits forever.
#pragma once

#include <filesystem>
#include <string>

#include "testing/plain/unix_socket_server.h"

namespace testing_support {

class PasswordScheduler {
public:
    // Listens on `dir`/asking.sock. Throws when it cannot.
    explicit PasswordScheduler(const std::filesystem::path& dir);
    PasswordScheduler(const PasswordScheduler&) = delete;
    PasswordScheduler& operator=(const PasswordScheduler&) = delete;

    // For CUPS_SERVER.
    const std::string& socket_path() const { return socket_; }

private:
    void run();

    std::string socket_;
    UnixSocketServer server_;
};

}  // namespace testing_support
