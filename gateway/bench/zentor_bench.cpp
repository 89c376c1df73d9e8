// Relay speed of the real Zentor on loopback, run by hand: `build/bin/zentor_bench [rounds]
// [flood codes]`.
// Medians of the request relay (terminal frame -> host notice) and of the reply relay (host code
// -> frame at the terminal), each beside floors measured in the same interleaved rounds: E the
// loopback TCP echo round trip, W the cheapest atomic replace of a small file in the same TXT/
// folder, R a small-file read. Then 8 terminals x 1000 requests against a host that answers at
// once. Last a host that floods one slot with reply codes (a million by default) while that
// slot's sender waits out a download's erase pause: the gateway's peak memory beside its memory
// before the flood, and another slot's slowest LINK answer beside E. It prints figures and never
// fails on time; it fails only when the relay is wrong.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "gateway/download/table_packager.h"
#include "gateway/frame/frame_codec.h"
#include "gateway/host/host_link.h"
#include "testing/plain/host_window.h"
#include "testing/plain/loopback.h"
#include "testing/plain/terminal_frame.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

double NowUs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

pid_t g_gateway = -1;
fs::path g_dir;  // removed on every way out

[[noreturn]] void Die(const std::string& why) {
    std::fprintf(stderr, "zentor_bench: %s\n", why.c_str());
    if (g_gateway > 0) kill(g_gateway, SIGTERM);
    std::error_code ec;
    if (!g_dir.empty()) fs::remove_all(g_dir, ec);
    std::exit(1);
}

void SendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) Die("send failed");
        done += static_cast<size_t>(n);
    }
}

// A terminal on loopback from 127.0.0.<n>, reading whole frames.
class Terminal {
public:
    Terminal(int n, uint16_t port) {
        fd_ = testing_support::connect_from_loopback(n, port);
        if (fd_ < 0) Die("terminal cannot connect");
        int one = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        timeval ten{10, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &ten, sizeof ten);
    }
    ~Terminal() { close(fd_); }
    void Send(const std::string& payload) { SendAll(fd_, *zentor::EncodeFrame(1, 0, payload)); }
    std::string NextPayload() {
        for (;;) {
            if (auto frame = testing_support::take_frame(buf_)) return frame->payload;
            char tmp[4096];
            ssize_t n = recv(fd_, tmp, sizeof tmp, 0);
            if (n <= 0) Die("no frame at a terminal for 10 s, or its connection lost");
            buf_.append(tmp, static_cast<size_t>(n));
        }
    }

private:
    int fd_ = -1;
    std::string buf_;
};

// The test host's window: receives the gateway's codes and posts its own.
class Host {
public:
    static constexpr int64_t kHandle = 4242;
    explicit Host(const fs::path& link) : link_(link) {
        fd_ = testing_support::open_window(zentor::WindowPath(link, kHandle));
        if (fd_ < 0) Die("host socket");
        timeval ten{10, 0};  // a gateway that ended or lost a code ends the run, not hangs it
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &ten, sizeof ten);
    }
    ~Host() { close(fd_); }
    int64_t NextCode() {
        const auto m = testing_support::receive_message(fd_);
        if (!m) Die("no message from the gateway for 10 s");
        return m->lparam;
    }
    void Post(int64_t code) {
        if (!testing_support::post_to_window(fd_, zentor::WindowPath(link_, gateway_), zentor::WM_HOSTLINK, code))
            Die("host post");
    }
    void set_gateway(int64_t handle) { gateway_ = handle; }

private:
    fs::path link_;
    int fd_ = -1;
    int64_t gateway_ = 0;
};

// The same replace the gateway does: temporary file, exchange of names, removal of the old one.
void ReplaceByExchange(const fs::path& dir, const std::string& name, const std::string& bytes) {
    const std::string tmp = (dir / ("." + name + ".tmp")).string(), file = (dir / name).string();
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) Die("write " + tmp);
    close(fd);
    if (renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE) == 0) unlink(tmp.c_str());
    else if (rename(tmp.c_str(), file.c_str()) != 0) Die("replace " + file);
}

void ReplaceByRename(const fs::path& dir, const std::string& name, const std::string& bytes) {
    const std::string tmp = (dir / ("." + name + ".tmp")).string(), file = (dir / name).string();
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) Die("write " + tmp);
    close(fd);
    if (rename(tmp.c_str(), file.c_str()) != 0) Die("rename " + file);
}

std::string ReadSmall(const fs::path& file) {
    char buf[4096];
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Die("open " + file.string());
    ssize_t n = read(fd, buf, sizeof buf);
    close(fd);
    return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

// A loopback TCP echo server: E, the floor of any relay over TCP.
class EchoServer {
public:
    EchoServer() {
        uint16_t port = 0;
        listen_ = testing_support::listen_on_loopback(1, port);
        if (listen_ < 0) Die("echo listener");
        thread_ = std::thread([this] {
            int c = accept(listen_, nullptr, nullptr);
            int one = 1;
            setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            char b[256];
            for (ssize_t n; (n = recv(c, b, sizeof b, 0)) > 0;) SendAll(c, std::string(b, static_cast<size_t>(n)));
            close(c);
        });
        client_ = testing_support::connect_from_loopback(1, port);
        if (client_ < 0) Die("echo connect");
        int one = 1;
        setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~EchoServer() {
        close(client_);
        thread_.join();
        close(listen_);
    }
    double RoundTripUs() {
        static const std::string frame = *zentor::EncodeFrame(1, 0, "LINK");
        const double t0 = NowUs();
        SendAll(client_, frame);
        size_t got = 0;
        char b[256];
        while (got < frame.size()) {
            ssize_t n = recv(client_, b, sizeof b, 0);
            if (n <= 0) Die("echo lost");
            got += static_cast<size_t>(n);
        }
        return NowUs() - t0;
    }

private:
    int listen_ = -1, client_ = -1;
    std::thread thread_;
};

std::string CpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown";
}

constexpr int kTerminals = 8, kRequests = 1000;

std::string User(int terminal, int i) {
    char user[8];
    std::snprintf(user, sizeof user, "%c%03d", 'A' + terminal, i % 1000);
    return user;
}

// A line of /proc/<pid>/status in KB ("VmRSS:", "VmHWM:").
long StatusKb(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    const std::string key = field;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    return 0;
}

struct Flood {
    long before_kb = 0, peak_kb = 0;
    double seconds = 0, slowest_link_us = 0;
};

// Slot 1's sender starts a download and waits out its erase pause (the bench's gateway pauses an
// hour), while the host posts `codes` reply codes for slot 1 as fast as the gateway takes them
// and slot 2's terminal sends LINK every 20 ms.
Flood RunFlood(const fs::path& txt, Host& host, Terminal& busy, Terminal& probe, pid_t gateway, int codes) {
    auto write = [](const fs::path& file, const std::string& lines) { std::ofstream(file, std::ios::binary) << lines << "\r\n"; };
    write(zentor::CategoryFile(txt), "CAT00000000001");
    write(zentor::DishFile(txt), std::string(50, 'D'));
    write(zentor::UserFile(txt), "shop\r\ntel\r\nx\r\naddr");
    write(zentor::PasswordFile(txt), "0001");
    ReplaceByExchange(txt, "CONN.txt", R"({"IPAddr":"127.0.0.2"})" "\r\n");
    host.Post(zentor::HOST_DOWNLOAD);
    busy.NextPayload();  // the header: the erase pause begins
    Flood f;
    f.before_kb = StatusKb(gateway, "VmRSS:");
    std::atomic<bool> flooding{true};
    const double t0 = NowUs();
    std::thread flood([&] {
        for (int i = 0; i < codes; ++i) host.Post(1);
        flooding = false;
    });
    while (flooding) {
        const double sent = NowUs();
        probe.Send("LINK");
        if (probe.NextPayload() != "LINK") Die("flood: another slot got no LINK");
        f.slowest_link_us = std::max(f.slowest_link_us, NowUs() - sent);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    flood.join();
    f.seconds = (NowUs() - t0) / 1e6;
    f.peak_kb = StatusKb(gateway, "VmHWM:");
    return f;
}

struct Throughput {
    double seconds = 0;
    int wrong = 0;
};

// Every terminal sends kRequests "DC  " requests, one after the other's reply; the host thread
// hands each request code to `answer`. `expected` gives the reply terminal n must see for its i-th.
template <typename Answer, typename Expected>
Throughput RunThroughput(std::vector<std::unique_ptr<Terminal>>& terms, Host& host, Answer answer,
                         Expected expected) {
    std::atomic<int> wrong{0};
    std::thread answering([&] {
        for (int left = kTerminals * kRequests; left > 0;) {
            const int64_t code = host.NextCode();
            if (code < 1 || code > kTerminals) continue;
            answer(code);
            --left;
        }
    });
    const double t0 = NowUs();
    std::vector<std::thread> clients;
    for (int n = 0; n < kTerminals; ++n) {
        clients.emplace_back([&, n] {
            for (int i = 0; i < kRequests; ++i) {
                terms[n]->Send("DC  " + User(n, i));
                if (terms[n]->NextPayload() != expected(n, i)) ++wrong;
            }
        });
    }
    for (auto& c : clients) c.join();
    Throughput r{(NowUs() - t0) / 1e6, wrong.load()};
    answering.join();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
    const int flood_codes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000000;
    std::error_code ec;
    const fs::path exe_dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
    const fs::path zentor = exe_dir / "Zentor";
    if (!fs::exists(zentor)) Die("no Zentor beside the bench: " + zentor.string());

    char tmpl[] = "/tmp/zentor-bench-XXXXXX";
    if (!mkdtemp(tmpl)) Die("mkdtemp");
    const fs::path dir = tmpl, txt = dir / "TXT", link = dir / "link";
    g_dir = dir;
    fs::create_directories(txt);
    fs::create_directories(link);
    fs::permissions(link, fs::perms::owner_all, fs::perm_options::replace);  // the gateway refuses an open one
    fs::copy_file(zentor, dir / "Zentor");

    Host host(link);
    const uint16_t port = testing_support::free_loopback_port();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ZENTOR_", 7) != 0) env.push_back(*e);
    env.push_back("ZENTOR_LINK_DIR=" + link.string());
    env.push_back("ZENTOR_PORT=" + std::to_string(port));
    env.push_back("ZENTOR_ERASE_DELAY_MS=3600000");  // a download's sender stays busy: the flood's scene
    std::vector<char*> envp, args;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string exe = (dir / "Zentor").string(), handle = std::to_string(Host::kHandle);
    args = {exe.data(), handle.data(), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, args.data(), envp.data()) != 0) Die("spawn");
    g_gateway = pid;
    host.set_gateway(host.NextCode());  // the announcement carries the gateway's handle

    std::vector<double> e_us, w_us, w_rename_us, r_us, req_us, rep_us;
    {
        EchoServer echo;
        Terminal t(2, port);
        while (host.NextCode() != 81) {
        }
        const std::string reply = R"({"LXM":"DC","IP":"127.0.0.2","Content":"ok"})" "\r\n";
        ReplaceByExchange(txt, "R1.txt", reply);
        ReplaceByExchange(txt, "W.txt", reply);
        for (int i = -100; i < rounds; ++i) {  // the first hundred warm up and are not kept
            const double e = echo.RoundTripUs();
            double t0 = NowUs();
            ReplaceByExchange(txt, "W.txt", reply);
            const double w = NowUs() - t0;
            t0 = NowUs();
            ReplaceByRename(txt, "V.txt", reply);
            const double wr = NowUs() - t0;
            t0 = NowUs();
            if (ReadSmall(txt / "R1.txt").empty()) Die("empty read");
            const double r = NowUs() - t0;
            t0 = NowUs();
            t.Send("DC  0002");
            if (host.NextCode() != 1) Die("request relay: wrong code");
            const double req = NowUs() - t0;
            t0 = NowUs();
            host.Post(1);
            if (t.NextPayload() != "DC  ok") Die("reply relay: wrong payload");
            const double rep = NowUs() - t0;
            if (i < 0) continue;
            e_us.push_back(e);
            w_us.push_back(w);
            w_rename_us.push_back(wr);
            r_us.push_back(r);
            req_us.push_back(req);
            rep_us.push_back(rep);
        }
    }

    // Throughput: eight terminals, each sending its next request when its reply came.
    std::vector<std::unique_ptr<Terminal>> terms;
    for (int n = 0; n < kTerminals; ++n) terms.push_back(std::make_unique<Terminal>(2 + n, port));
    int connected = 0;
    while (connected < kTerminals) connected += host.NextCode() > 80;
    // An immediate host: each slot's reply file names that slot's terminal and is written once.
    for (int n = 0; n < kTerminals; ++n)
        ReplaceByExchange(txt, "R" + std::to_string(n + 1) + ".txt",
                          R"({"LXM":"DC","IP":"x","Content":"T)" + std::to_string(n) + R"("})" "\r\n");
    const Throughput immediate = RunThroughput(terms, host, [&](int64_t code) { host.Post(code); },
                                               [](int n, int) { return "DC  T" + std::to_string(n); });
    // A host that reads each request and writes its own reply, carrying the request's user.
    const Throughput answering = RunThroughput(
        terms, host,
        [&](int64_t code) {
            const std::string req = ReadSmall(txt / ("T" + std::to_string(code) + ".txt"));
            const size_t at = req.find("\"USER\":\"");
            const std::string user = at == std::string::npos ? "?" : req.substr(at + 8, 4);
            ReplaceByExchange(txt, "R" + std::to_string(code) + ".txt",
                              R"({"LXM":"DC","IP":"x","Content":")" + user + R"("})" "\r\n");
            host.Post(code);
        },
        [](int n, int i) { return "DC  " + User(n, i); });
    const Flood flood = RunFlood(txt, host, *terms[0], *terms[1], pid, flood_codes);

    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    fs::remove_all(dir, ec);

    const double E = Median(e_us), W = Median(w_us), Wr = Median(w_rename_us), R = Median(r_us);
    const double req = Median(req_us), rep = Median(rep_us);
    std::printf("machine: %u CPUs, %s\n", std::thread::hardware_concurrency(), CpuModel().c_str());
    std::printf("medians over %d interleaved rounds (us):\n", rounds);
    std::printf("  floors: E (loopback TCP echo) %.1f   W (replace by exchange) %.1f   R (small read) %.1f\n", E, W, R);
    std::printf("          (replace by rename over the old file: %.1f)\n", Wr);
    std::printf("  request relay, terminal -> host notice: %.1f   goal <= 2(E+W) = %.1f\n", req, 2 * (E + W));
    std::printf("  reply relay, host code -> terminal:     %.1f   goal <= 2(E+R) = %.1f\n", rep, 2 * (E + R));
    std::printf("throughput, %d terminals x %d requests, each reply checked at the terminal that asked:\n",
                kTerminals, kRequests);
    std::printf("  immediate host:               %.2f s (goal < 1.5 s), %d replies wrong\n", immediate.seconds,
                immediate.wrong);
    std::printf("  host reading and writing files: %.2f s, %d replies wrong\n", answering.seconds, answering.wrong);
    std::printf("host flood, %d reply codes for a slot whose sender is busy, in %.1f s:\n", flood_codes, flood.seconds);
    std::printf("  peak memory %ld KB (goal < 65536)   floor: before the flood %ld KB\n", flood.peak_kb,
                flood.before_kb);
    std::printf("  another slot's slowest LINK answer %.1f us   floor: E %.1f\n", flood.slowest_link_us, E);
    return immediate.wrong || answering.wrong ? 1 : 0;
}
