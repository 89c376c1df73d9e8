/*
 * Runs the gateway binary as a child process inside a temporary folder that holds its TXT, link
 * and cfg folders, with its own port, environment and standard descriptors. A test host socket in
 * the link folder receives the gateway's posts, and Terminal objects connect over TCP from
 * distinct 127.0.0.N addresses. Frames are built by FrameBytes, and every received frame is
 * checked against it. A test configures GatewayProcess (AddEnv, CloseAtStart, the stderr
 * redirections) before Start, which spawns the process and waits for it to be ready. The
 * destructor terminates the process and fails the test if its stderr holds sanitizer output; the
 * free functions at the end read process facts from /proc.
 */
#include "gateway_harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "testing/plain/host_window.h"
#include "testing/plain/loopback.h"
#include "testing/plain/terminal_frame.h"

// Spawn copies the test process's environment from this array before filtering it.
extern char** environ;

namespace zentor::e2e {
namespace {

// True when process `pid` itself listens on `port`: a port merely taken (by another test's
// client, say) is no sign that the gateway got it.
bool ListensOn(int pid, uint16_t port) {
    // This table covers every TCP socket in the network namespace, not only the process's own, so
    // a match is confirmed below against the process's descriptors; only the IPv4 table is read.
    std::ifstream tcp("/proc/" + std::to_string(pid) + "/net/tcp");
    std::string line, inode;
    char want[16];
    // The local address column ends in the port as four upper-case hex digits, e.g. port 8080
    // gives ":1F90".
    std::snprintf(want, sizeof want, ":%04X", port);
    std::getline(tcp, line);  // the heading
    while (std::getline(tcp, line)) {
        std::istringstream in(line);
        std::string slot, local, remote, state, queues, timer, retr, uid, timeout;
        in >> slot >> local >> remote >> state >> queues >> timer >> retr >> uid >> timeout >> inode;
        // State 0A marks a listening socket; the tenth column kept in `inode` identifies the
        // socket.
        if (state == "0A" && local.size() > 5 && local.substr(local.size() - 5) == want) break;
        // Cleared on every non-matching line, so after the loop `inode` is non-empty only when a
        // listener was found.
        inode.clear();
    }
    if (inode.empty()) return false;
    std::error_code ec;
    // A descriptor's link reads "socket:[<inode>]" for a socket; errors are kept in error codes,
    // so a descriptor closing during the walk just fails to match.
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code lec;
        if (std::filesystem::read_symlink(it->path(), lec).string() == "socket:[" + inode + "]") return true;
    }
    return false;
}

}  // namespace

std::string FrameBytes(const std::string& payload, uint8_t seq, uint8_t more) {
    // Built here rather than by the gateway's encoder, which refuses some frames (a header
    // holding FF 15): a test terminal sends what it is told, and a frame received is compared
    // with these bytes.
    const unsigned len = static_cast<unsigned>(payload.size()) + 3;
    const auto hi = static_cast<uint8_t>(len >> 8), lo = static_cast<uint8_t>(len & 0xFF);
    // The check byte is the XOR of both length bytes, seq, more and every payload byte.
    uint8_t x = hi ^ lo ^ seq ^ more;
    for (unsigned char c : payload) x ^= c;
    return std::string{'\xFF', '\x15', static_cast<char>(hi), static_cast<char>(lo), static_cast<char>(seq),
                       static_cast<char>(more)} +
           payload + std::string{static_cast<char>(x), '\xF0', '\x0F'};
}

// The condition is tested before each deadline check and then every 5 ms, so a timeout of 0 still
// tests it once.
bool WaitUntil(const std::function<bool()>& done, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A missing or unreadable file gives an empty string, which the tests use as "not written yet".
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Terminal::Terminal(int n, uint16_t port) {
    // A gateway that has just bound its port may not listen yet: a refused connect is retried.
    fd_ = testing_support::connect_from_loopback(n, port, 40);
    // On a failed connect fd_ stays -1, so connected() is false and the sends fail.
    if (fd_ < 0) return;
    sockaddr_in local{};
    socklen_t len = sizeof local;
    // The kernel chose the local port; tests rebuild the gateway's disconnect notice from it.
    getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &len);
    local_port_ = ntohs(local.sin_port);
}

Terminal::~Terminal() { Close(); }

// This can be called any number of times; it also runs for moved-from objects, whose fd_ is -1.
void Terminal::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

bool Terminal::SendRaw(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // The loop continues across partial sends. MSG_NOSIGNAL turns a write to a closed
        // connection into an error return instead of a SIGPIPE that would end the test run; zero
        // or an error gives false.
        ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::optional<Frame> Terminal::Next(int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Frames already buffered are returned one at a time before the socket is polled again, so
        // several frames arriving in one recv are not lost.
        if (auto taken = testing_support::take_frame(buf_)) {
            // A frame whose bytes differ from a rebuilt frame (a wrong check byte or trailer)
            // fails the test but is still returned.
            EXPECT_EQ(taken->bytes, FrameBytes(taken->payload, taken->seq, taken->more));
            return Frame{taken->seq, taken->more, std::move(taken->payload)};
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        // The remaining time is recomputed on each pass, so a poll that returns early for any
        // reason only shortens the next wait.
        if (left <= 0 || fd_ < 0) return std::nullopt;
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char tmp[65536];
        ssize_t n = recv(fd_, tmp, sizeof tmp, 0);
        // The peer closing (0) or an error ends the wait; any partial frame stays in buf_.
        if (n <= 0) return std::nullopt;
        buf_.append(tmp, static_cast<size_t>(n));
    }
}

bool Terminal::ClosedByPeer(int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // Polls in 50 ms steps and discards any data that arrives; only end of file or an error counts
    // as closed. With fd_ at -1, poll ignores the entry and this returns false after the timeout.
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char tmp[4096];
        ssize_t n = recv(fd_, tmp, sizeof tmp, 0);
        if (n <= 0) return true;
    }
    return false;
}

GatewayProcess::GatewayProcess() {
    namespace fs = std::filesystem;
    fs::create_directories(dir_.path() / "TXT");
    fs::create_directories(dir_.path() / "link");
    fs::permissions(dir_.path() / "link", fs::perms::owner_all, fs::perm_options::replace);  // the gateway's rule
    fs::create_directories(dir_.path() / "cfg");
    // The binary is run from the temporary folder so that TXT sits beside it.
    fs::copy_file(fs::path(TEST_BINARY_DIR) / "bin" / "Zentor", dir_.path() / "Zentor");
    port_ = testing_support::free_loopback_port();
    const std::filesystem::path window = WindowPath(link_dir(), kHostHandle);
    // The test host's socket receives every post the gateway addresses to kHostHandle.
    host_fd_ = testing_support::open_window(window);
    if (host_fd_ < 0) ADD_FAILURE() << "host socket " << window;
    // A gateway that stops taking its messages fails the test instead of hanging it.
    timeval five{5, 0};
    setsockopt(host_fd_, SOL_SOCKET, SO_SNDTIMEO, &five, sizeof five);
}

GatewayProcess::~GatewayProcess() {
    // The process is ended first so that its stderr is complete before it is read.
    Terminate();
    if (host_fd_ >= 0) close(host_fd_);
    // The sanitizer build of the gateway reports into its stderr: it must stay clean.
    const std::string err = stderr_text() + DrainStderr();
    // Both pipe ends are closed only after draining; until then the harness's own write end keeps
    // the pipe from reaching end of file.
    for (int fd : stderr_pipe_)
        if (fd >= 0) close(fd);
    EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
    EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
}

int GatewayProcess::Spawn(std::vector<std::string> args) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        // Inherited ZENTOR_ and XDG_CONFIG_HOME settings are dropped so the defaults below decide
        // unless a test overrides them.
        if (v.rfind("ZENTOR_", 0) == 0 || v.rfind("XDG_CONFIG_HOME=", 0) == 0) continue;
        // The name keeps its '=', so "ZENTOR_PORT=" does not match a longer name that starts the
        // same way.
        const std::string name = v.substr(0, v.find('=') + 1);
        if (std::any_of(extra_env_.begin(), extra_env_.end(), [&](const std::string& e) { return e.rfind(name, 0) == 0; }))
            continue;  // given again below
        env.push_back(v);
    }
    // AddEnv("ZENTOR_PACKET_DELAY_MS=0") suppresses the default "ZENTOR_PACKET_DELAY_MS=5" and
    // adds its own value below.
    const std::string defaults[] = {"ZENTOR_LINK_DIR=" + link_dir().string(), "ZENTOR_PORT=" + std::to_string(port_),
                                    "ZENTOR_PACKET_DELAY_MS=5", "ZENTOR_ERASE_DELAY_MS=20",
                                    "XDG_CONFIG_HOME=" + (dir_.path() / "cfg").string()};
    for (const auto& d : defaults) {
        const std::string name = d.substr(0, d.find('=') + 1);
        if (std::none_of(extra_env_.begin(), extra_env_.end(), [&](const std::string& e) { return e.rfind(name, 0) == 0; }))
            env.push_back(d);  // unless a test gives its own
    }
    for (const auto& e : extra_env_) env.push_back(e);
    // These pointers point into `env` and `args`, which stay alive until posix_spawn has returned.
    std::vector<char*> envp, argv;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string exe = (dir_.path() / "Zentor").string();
    argv.push_back(exe.data());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const std::string err = (dir_.path() / "stderr.txt").string();
    auto closed = [&](int fd) {
        return std::find(closed_at_start_.begin(), closed_at_start_.end(), fd) != closed_at_start_.end();
    };
    // Standard input is inherited unless it is listed, and standard output goes to /dev/null.
    if (closed(0)) posix_spawn_file_actions_addclose(&fa, 0);
    if (closed(1)) posix_spawn_file_actions_addclose(&fa, 1);
    else posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    // The stderr pipe is created with O_CLOEXEC, so only its duplicate on descriptor 2 survives
    // into the gateway.
    if (closed(2)) posix_spawn_file_actions_addclose(&fa, 2);
    else if (stderr_pipe_[1] >= 0) posix_spawn_file_actions_adddup2(&fa, stderr_pipe_[1], 2);
    else posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = -1;
    // A spawn failure is reported as -1, the same value as "not started".
    if (posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

std::optional<int> GatewayProcess::RunToEnd(std::vector<std::string> args, int timeout_ms) {
    const int pid = Spawn(std::move(args));
    if (pid < 0) return std::nullopt;
    int st = 0;
    // On timeout the child is killed and reaped, so it never lingers.
    if (!WaitUntil([&] { return waitpid(pid, &st, WNOHANG) == pid; }, timeout_ms)) {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
        return std::nullopt;
    }
    // Exit status, or 128 plus the signal number: a SIGKILL gives 137.
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

void GatewayProcess::Start(std::vector<std::string> args, bool wait_ready) {
    if (args.empty()) args = {std::to_string(kHostHandle)};
    // The kernel's free port may be taken by another test's client before the gateway binds
    // it; the gateway then ends with status 1 at once, and we try another port.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Removing the file keeps an earlier failed attempt's messages out of stderr_text.
        std::filesystem::remove(dir_.path() / "stderr.txt");  // only the attempt that runs speaks
        pid_ = Spawn(args);
        // As a fatal gtest assertion, this returns from Start only; the calling test continues.
        ASSERT_GT(pid_, 0);
        // Wait caches the status, so a status left over from an earlier attempt would hide the new
        // process.
        status_.reset();
        // The announcement's LParam and PostMessage's target window both derive from this value:
        // pid 1234 gives 66770.
        gateway_handle_ = 0x10000 + pid_;
        if (!wait_ready) return;
        bool ready = false;
        if (args[0] == "DEBUG") {
            // Probing by connecting would take a slot: the kernel's table of listeners tells.
            ready = WaitUntil([&] { return ListensOn(pid_, port_) || Wait(0); }) && !Wait(0);
        } else {
            // A gateway whose port was taken meanwhile ends at once: no announcement to wait for.
            std::optional<LinkMessage> m;
            // Short 50 ms receives let the loop see early exit; whether a message arrived is read
            // from `m`, not from the return value.
            WaitUntil([&] { return (m = NextMessage(50)) || Wait(0); }, 10000);
            if (m) {
                EXPECT_EQ(m->message, WM_HOSTLINK);
                EXPECT_EQ(m->wparam, 0u);
                EXPECT_EQ(m->lparam, gateway_handle_);
                ready = true;
            }
        }
        if (ready) return;
        // Only exit status 1 (the port clash) earns another attempt on a new port. Any other
        // status, or a process still running after 1 s, ends the loop in failure, and the
        // destructor terminates it.
        if (Wait(1000) != 1) break;
        port_ = testing_support::free_loopback_port();
    }
    FAIL() << "the gateway did not start";
}

std::optional<int> GatewayProcess::Wait(int timeout_ms) {
    // The cached status stops a reaped pid from being waited on again; before Start this returns
    // nullopt.
    if (status_ || pid_ < 0) return status_;
    int st = 0;
    bool done = WaitUntil([&] { return waitpid(pid_, &st, WNOHANG) == pid_; }, timeout_ms);
    if (!done) return std::nullopt;
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return status_;
}

void GatewayProcess::Terminate() {
    if (pid_ < 0 || status_) return;
    kill(pid_, SIGTERM);
    // SIGTERM first with 10 s of grace, then SIGKILL; nothing is done before Start or after the
    // exit has been collected.
    if (!Wait(10000)) {
        kill(pid_, SIGKILL);
        Wait(5000);
    }
}

std::optional<LinkMessage> GatewayProcess::NextMessage(int timeout_ms) {
    pollfd p{host_fd_, POLLIN, 0};
    // After CloseHost, host_fd_ is -1, poll ignores the entry, and this returns nullopt after the
    // timeout.
    if (poll(&p, 1, timeout_ms) <= 0) return std::nullopt;
    const auto m = testing_support::receive_message(host_fd_);
    if (!m) return std::nullopt;
    return LinkMessage{m->message, m->wparam, m->lparam};
}

bool GatewayProcess::ExpectCode(int64_t code, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        auto m = NextMessage(static_cast<int>(left));
        // Messages that do not match are consumed, so later NextMessage calls never see them.
        if (m && m->message == WM_HOSTLINK && m->lparam == code) return true;
    }
}

void GatewayProcess::StderrToUnreadPipe() {
    // Nothing reads the pipe until DrainStderr, so the gateway's writes fill it.
    if (pipe2(stderr_pipe_, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe";
}

void GatewayProcess::StderrToUnreadSocket() {
    uint16_t port = 0;
    const int listener = testing_support::listen_on_loopback(1, port);
    int smallest = 1;  // the kernel raises it to its least
    // Set on the listener before the connection exists, so the accepted socket takes the small
    // receive buffer.
    setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest);  // the accepted end's
    const int writer = testing_support::connect_from_loopback(1, port);
    if (writer >= 0) setsockopt(writer, SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest);
    // The accepted end becomes the read side; the listener is only needed for this one connection.
    const int reader = listener >= 0 ? accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    if (listener >= 0) close(listener);
    if (writer < 0 || reader < 0) ADD_FAILURE() << "stderr socket";
    // The socket ends take the pipe's slots, so Spawn, DrainStderr and the destructor treat them
    // as a pipe.
    stderr_pipe_[0] = reader;
    stderr_pipe_[1] = writer;
}

std::string GatewayProcess::DrainStderr() {
    std::string all;
    if (stderr_pipe_[0] < 0) return all;
    char buf[65536];
    for (;;) {
        pollfd p{stderr_pipe_[0], POLLIN, 0};
        // A zero timeout reads only what is already waiting and never blocks on a writer that is
        // still alive.
        if (poll(&p, 1, 0) != 1) break;
        ssize_t n = read(stderr_pipe_[0], buf, sizeof buf);
        if (n <= 0) break;
        all.append(buf, static_cast<size_t>(n));
    }
    return all;
}

bool GatewayProcess::PostMessage(uint32_t message, int64_t lparam) {
    // The target window is derived from gateway_handle_, which is set by Start.
    return testing_support::post_to_window(host_fd_, WindowPath(link_dir(), gateway_handle_), message, lparam);
}

void GatewayProcess::CloseHost() {
    // Removing the name means the gateway's later posts to the host find no socket.
    std::filesystem::remove(WindowPath(link_dir(), kHostHandle));
    close(host_fd_);
    host_fd_ = -1;
}

bool GatewayProcess::PostCode(int64_t code) { return PostMessage(WM_HOSTLINK, code); }

void GatewayProcess::WriteTxt(const std::string& name, const std::string& bytes) const {
    // The name is taken as UTF-8, the file is replaced, and binary mode keeps CR LF bytes
    // unchanged.
    std::ofstream(txt() / std::filesystem::u8path(name), std::ios::binary) << bytes;
}

bool AwaitPayload(Terminal& t, const std::string& payload, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        // Each wait is capped at 100 ms so the deadline is checked often; frames with other
        // payloads are dropped.
        auto f = t.Next(100);
        if (f && f->payload == payload) return true;
    }
    return false;
}

std::vector<Terminal> ConnectSlots(GatewayProcess& gw, int count) {
    std::vector<Terminal> terms;
    // The terminal at 127.0.0.n expects code GW_CONNECTED_BASE + n - 1, so count 8 uses addresses
    // .2 to .9 and codes base + 1 to base + 8.
    for (int n = 2; n <= count + 1; ++n) {
        terms.push_back(gw.Connect(n));
        if (!gw.ExpectCode(GW_CONNECTED_BASE + n - 1)) {
            ADD_FAILURE() << "no connect code for 127.0.0." << n;
            // The unconfirmed terminal is dropped and no more are tried, so the vector holds only
            // confirmed slots.
            terms.pop_back();
            break;
        }
    }
    return terms;
}

namespace {

size_t ProcEntries(int pid, const char* folder) {
    std::error_code ec;
    size_t n = 0;
    // A process that has gone, or a folder that cannot be read, counts 0.
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/" + folder, ec);
         !ec && it != std::filesystem::directory_iterator(); ++it)
        ++n;
    return n;
}

}  // namespace

size_t OpenFdCount(int pid) { return ProcEntries(pid, "fd"); }
size_t ThreadCount(int pid) { return ProcEntries(pid, "task"); }

bool AllThreadsIn(int pid, char state) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    size_t seen = 0;
    for (auto it = std::filesystem::directory_iterator(tasks, ec); !ec && it != std::filesystem::directory_iterator();
         ++it, ++seen) {
        // The state is the letter after the ") " that ends the thread's name.
        const std::string stat = ReadFile(it->path() / "stat");
        // The last ')' is used because a thread name may itself contain ')'; in "12 (a) S 1 ..."
        // the letter at end + 2 is 'S'.
        const size_t end = stat.rfind(')');
        // A thread that vanishes during the walk reads as empty and makes the result false.
        if (end == std::string::npos || end + 2 >= stat.size() || stat[end + 2] != state) return false;
    }
    // With no threads seen (a process that has gone) the result is false.
    return !ec && seen > 0;
}

size_t RssKb(int pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string key = field;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stoul(line.substr(key.size()));
    return 0;
}

}  // namespace zentor::e2e
