// A peer that never answers, for tests (a print scheduler, a database server, an X display): a
// loopback TCP listener (127.0.0.1, a free port) whose connections are taken by the kernel and
// never read or answered, until the object goes. It tells whether anyone has connected.
#pragma once

#include <string>

namespace testing_support {

class SilentListener {
public:
    SilentListener();  // throws std::runtime_error when no port can be had
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }  // for CUPS_SERVER
    // For DISPLAY: the X display whose TCP port is this one (port 6000 + display number).
    std::string display() const { return "127.0.0.1:" + std::to_string(port_ - 6000); }
    // Whether a connection has come in (and waits, never accepted), whether or not its peer is
    // still there.
    bool connected() const;

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace testing_support
