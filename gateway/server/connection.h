// One terminal's TCP connection, shared by the main thread (reads, closes) and the slot's
// send thread (writes). Writes are bounded in time; a write that cannot complete marks the
// connection broken. The descriptor is closed only when the last holder lets go, so a
// closed connection's number can never be reused under a thread that still holds it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace zentor {

class Connection {
public:
    Connection(int fd, std::string address, uint16_t port, std::chrono::milliseconds write_timeout);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd() const { return fd_; }
    const std::string& address() const { return address_; }
    uint16_t port() const { return port_; }

    // What one read found: bytes (`size` of them), the end of the stream, nothing yet, or an
    // error of the socket.
    struct ReadResult {
        enum class Got { kBytes, kEnd, kNothingNow, kError };
        Got got;
        size_t size = 0;
    };
    // Main thread: one read into `buf`, without waiting.
    ReadResult Read(char* buf, size_t size);

    // Send thread: all of `bytes` or nothing more; false when closed, broken or timed out.
    bool WriteAll(const std::string& bytes);
    // Whoever writes for the slot: as much of `bytes` as the socket takes now, without
    // waiting; the count written, or -1 when the connection is closed or broken.
    long TrySend(const char* bytes, size_t size);

    // Ends the connection for every holder: later writes fail at once.
    void Shutdown();
    bool usable() const { return !closed_.load() && !broken_.load(); }

private:
    int fd_;
    std::string address_;
    uint16_t port_;
    std::chrono::milliseconds write_timeout_;
    std::atomic<bool> closed_{false};
    std::atomic<bool> broken_{false};
};

}  // namespace zentor
