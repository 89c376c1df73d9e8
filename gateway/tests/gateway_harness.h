// End-to-end harness: the real Zentor started as a process in its own temporary folder (with
// TXT/ beside it), a test host on the host link and test terminals on loopback, each bound
// to its own 127.0.0.N so that slots differ. Ports come from the kernel; nothing is global.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gateway/host/host_link.h"
#include "testing/plain/temp_dir.h"

namespace zentor::e2e {

struct Frame {
    uint8_t seq = 0, more = 0;
    std::string payload;
};

std::string FrameBytes(const std::string& payload, uint8_t seq = 1, uint8_t more = 0);
bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 5000);
std::string ReadFile(const std::filesystem::path& p);

class Terminal {
public:
    // Connects from 127.0.0.<n> to the gateway's port.
    Terminal(int n, uint16_t port);
    ~Terminal();
    Terminal(Terminal&& o) noexcept : fd_(o.fd_), local_port_(o.local_port_), buf_(std::move(o.buf_)) { o.fd_ = -1; }
    Terminal(const Terminal&) = delete;

    bool connected() const { return fd_ >= 0; }
    uint16_t local_port() const { return local_port_; }
    int fd() const { return fd_; }
    bool SendRaw(const std::string& bytes);
    bool Send(const std::string& payload, uint8_t seq = 1, uint8_t more = 0) {
        return SendRaw(FrameBytes(payload, seq, more));
    }
    // The next whole frame from the gateway, or nullopt after `timeout_ms`.
    std::optional<Frame> Next(int timeout_ms = 5000);
    // True when the gateway has closed the connection (within `timeout_ms`).
    bool ClosedByPeer(int timeout_ms = 5000);
    void Close();

private:
    int fd_ = -1;
    uint16_t local_port_ = 0;
    std::string buf_;
};

class GatewayProcess {
public:
    static constexpr int64_t kHostHandle = 4242;

    GatewayProcess();
    ~GatewayProcess();

    // Before Start: the gateway's stderr becomes a pipe that nobody reads until DrainStderr.
    void StderrToUnreadPipe();
    // Before Start: the gateway's stderr becomes a loopback TCP connection with the smallest
    // buffers, which nobody reads until DrainStderr: it takes long lines in part.
    void StderrToUnreadSocket();
    // Whatever the gateway wrote into that pipe or socket so far.
    std::string DrainStderr();
    // Before Start: one more NAME=VALUE in the gateway's environment.
    void AddEnv(std::string name_value) { extra_env_.push_back(std::move(name_value)); }
    // Before Start: these of descriptors 0 to 2 are closed when the gateway starts.
    void CloseAtStart(std::vector<int> fds) { closed_at_start_ = std::move(fds); }

    // Starts Zentor with `args` (default: the host handle); waits for the announcement
    // (or, with DEBUG, for the port to open) when `wait_ready`.
    void Start(std::vector<std::string> args = {}, bool wait_ready = true);
    // Runs another Zentor with these arguments in the same folder and link; its exit status.
    std::optional<int> RunToEnd(std::vector<std::string> args, int timeout_ms = 10000);
    // Exit status of the process, or nullopt if it is still running after `timeout_ms`.
    std::optional<int> Wait(int timeout_ms = 5000);
    void Terminate();

    // The next host-link message to the test host.
    std::optional<LinkMessage> NextMessage(int timeout_ms = 5000);
    // Waits for a WM_HOSTLINK with this LParam, skipping others; false on time-out.
    bool ExpectCode(int64_t code, int timeout_ms = 5000);
    // Host -> gateway; false when the gateway's window took nothing for 5 s.
    bool PostCode(int64_t code);
    bool PostMessage(uint32_t message, int64_t lparam);
    // The test host goes away: its socket is closed and its name removed.
    void CloseHost();

    Terminal Connect(int n) { return Terminal(n, port_); }

    std::filesystem::path txt() const { return dir_.path() / "TXT"; }
    std::filesystem::path link_dir() const { return dir_.path() / "link"; }
    std::filesystem::path registry() const { return dir_.path() / "cfg" / "Quorvik" / "Zentor" / "registry.ini"; }
    std::string stderr_text() const { return ReadFile(dir_.path() / "stderr.txt"); }
    void WriteTxt(const std::string& name, const std::string& bytes) const;
    uint16_t port() const { return port_; }
    int64_t gateway_handle() const { return gateway_handle_; }
    int pid() const { return pid_; }

private:
    int Spawn(std::vector<std::string> args);

    testing_support::TempDir dir_;
    uint16_t port_ = 0;
    int pid_ = -1;
    int host_fd_ = -1;
    int64_t gateway_handle_ = 0;
    std::optional<int> status_;
    int stderr_pipe_[2] = {-1, -1};
    std::vector<std::string> extra_env_;
    std::vector<int> closed_at_start_;
};

// Reads frames until one carries `payload`; false when none does in time.
bool AwaitPayload(Terminal& t, const std::string& payload, int timeout_ms = 5000);

// Terminals from 127.0.0.2 to 127.0.0.<count + 1>, each told to the host: slots 1 to `count`.
// Fewer (and a failure) when one of them was not told.
std::vector<Terminal> ConnectSlots(GatewayProcess& gw, int count = 8);

// What /proc says of a process: open descriptors, threads, resident memory now and at its peak.
size_t OpenFdCount(int pid);
size_t ThreadCount(int pid);
size_t RssKb(int pid, const char* field = "VmRSS:");
// True when every thread of the process is in `state`, the letter /proc gives it: 'S' sleeps
// (waits: none is running, or started and not yet at its first wait), 'T' stopped (SIGSTOP).
bool AllThreadsIn(int pid, char state);
inline bool AllThreadsAsleep(int pid) { return AllThreadsIn(pid, 'S'); }

}  // namespace zentor::e2e
