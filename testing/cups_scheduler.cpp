#include "testing/cups_scheduler.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "testing/plain/loopback.h"
#include "testing/plain/process_runner.h"

namespace testing_support {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The sbin folders are searched after PATH. Empty entries are skipped, and the result is the first
// executable match, or empty when there is none.
std::string find_program(const std::string& name) {
    std::string path = getenv("PATH") ? getenv("PATH") : "";
    path += ":/usr/sbin:/sbin:/usr/local/sbin";
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string dir = path.substr(start, end - start);
        if (!dir.empty()) {
            std::string candidate = dir + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return {};
}

// Starts a program that is stopped when the thread that started it ends, so a test killed by a
// timeout leaves no scheduler behind.
pid_t spawn_tied(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The parent's pid is taken before fork. If the parent is already gone by the time prctl runs,
    // no death signal would ever arrive, so the child exits instead.
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // -1 when fork fails. A failed exec shows up as the child exiting with 127, which the
    // constructor's waitpid sees.
    return pid;
}

void write_file(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// The connect succeeds only once cupsd is listening on the path.
bool socket_answers(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

}  // namespace

std::string CupsScheduler::unavailable_reason() {
    if (find_program("cupsd").empty()) return "cupsd is not installed (package cups)";
    if (find_program("lpadmin").empty()) return "lpadmin is not installed (package cups-client)";
    return {};
}

// The steps are ordered: folders and modes, configuration, start, wait for the socket,
// environment, and only then the listener.
CupsScheduler::CupsScheduler(const fs::path& dir) : root_(dir / "cups") {
    // Backends run as the unprivileged print user, which must reach the spool below the
    // test's private folder.
    fs::permissions(dir, fs::perms(0755));
    for (const char* sub : {"etc", "spool/tmp", "cache", "state", "log"}) fs::create_directories(root_ / sub);
    fs::permissions(root_, fs::perms(0755));
    // As root, the subfolders get group lp (gid 0 when no such group exists), so the print user's
    // group can reach them.
    if (geteuid() == 0) {
        gid_t lp = 0;
        if (group* g = getgrnam("lp")) lp = g->gr_gid;
        for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log"})
            if (chown((root_ / sub).c_str(), 0, lp) != 0) throw std::runtime_error("chown failed");
    }
    // The spool can be entered but not listed by its group. spool/tmp is group-writable with the
    // sticky bit set.
    chmod((root_ / "spool").c_str(), 0710);
    chmod((root_ / "spool/tmp").c_str(), 01770);
    chmod((root_ / "cache").c_str(), 0770);
    chmod((root_ / "log").c_str(), 0775);
    socket_ = (root_ / "cups.sock").string();
    // A longer path would be cut short and the scheduler never found: say so at once.
    if (socket_.size() >= sizeof(sockaddr_un{}.sun_path))
        throw std::runtime_error("socket path too long for a Unix socket (shorten TMPDIR): " + socket_);

    const std::string r = root_.string();
    write_file(root_ / "etc/cups-files.conf",
               "ServerRoot " + r + "/etc\n"
               "RequestRoot " + r + "/spool\n"
               "TempDir " + r + "/spool/tmp\n"
               "CacheDir " + r + "/cache\n"
               "StateDir " + r + "/state\n"
               "ErrorLog " + r + "/log/error_log\n"
               "AccessLog " + r + "/log/access_log\n"
               "PageLog " + r + "/log/page_log\n"
               // Its default is the machine's own list of queues, shared by every scheduler.
               "Printcap " + r + "/state/printcap\n"
               "SystemGroup root\n"
               "PeerCred on\n"
               "FileDevice Yes\n");
    write_file(root_ / "etc/cupsd.conf",
               "Listen " + socket_ + "\n"
               "LogLevel info\n"
               "Browsing Off\n"
               "WebInterface No\n"
               "DefaultAuthType None\n"
               "PreserveJobHistory Yes\n"
               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");

    // -f keeps cupsd in the foreground, so pid_ is the scheduler itself and can be waited on. -c
    // and -s select the private configuration.
    pid_ = spawn_tied(find_program("cupsd"),
                      {"-f", "-c", (root_ / "etc/cupsd.conf").string(), "-s", (root_ / "etc/cups-files.conf").string()});
    if (pid_ < 0) throw std::runtime_error("cannot start cupsd");
    // Checks every 20 ms for up to 30 s. Either failure carries the error log in its message.
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!socket_answers(socket_)) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("cupsd ended at start:\n" + error_log());
        }
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("cupsd did not answer:\n" + error_log());
        }
        std::this_thread::sleep_for(20ms);
    }

    // The CUPS_SERVER environment entry, held until the destructor resets it, serves child
    // programs. cupsSetServer serves this process's own CUPS calls.
    server_env_.emplace("CUPS_SERVER", socket_);
    cupsSetServer(socket_.c_str());
    start_listener();
}

// Writing to the stop pipe wakes the listener's poll, so the join cannot hang while it waits for a
// connection.
CupsScheduler::~CupsScheduler() {
    if (listen_fd_ >= 0) {
        char b = 1;
        (void)!write(stop_pipe_[1], &b, 1);
        if (listener_.joinable()) listener_.join();
        close(listen_fd_);
        close(stop_pipe_[0]);
        close(stop_pipe_[1]);
    }
    if (pid_ > 0) {
        // A stopped process leaves SIGTERM pending, so it is resumed first in case a test stopped
        // it through signal().
        kill(pid_, SIGCONT);
        kill(pid_, SIGTERM);
        auto deadline = std::chrono::steady_clock::now() + 10s;
        int status = 0;
        // Up to 10 s for a clean exit, then SIGKILL and a blocking wait, so the child is always
        // reaped.
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
    }
    server_env_.reset();
    cupsSetServer(nullptr);
}

// -h names the private socket explicitly. A nonzero exit throws with the collected error output.
void CupsScheduler::lpadmin(const std::vector<std::string>& args) const {
    std::vector<std::string> all = {"-h", socket_};
    all.insert(all.end(), args.begin(), args.end());
    const ProcessResult result = Process(find_program("lpadmin"), all, root_, {}, "lpadmin", {}).wait();
    if (result.status != 0) throw std::runtime_error("lpadmin failed:\n" + result.err);
}

void CupsScheduler::add_listener_queue(const std::string& name) {
    // -E enables the queue and lets it accept jobs. Printed bytes arrive at the listener thread.
    lpadmin({"-p", name, "-v", "socket://127.0.0.1:" + std::to_string(listen_port_), "-E"});
}

void CupsScheduler::add_null_queue(const std::string& name) { lpadmin({"-p", name, "-v", "file:/dev/null", "-E"}); }

void CupsScheduler::set_default(const std::string& name) { lpadmin({"-d", name}); }

// cupsd writes this file as configured by ErrorLog.
std::string CupsScheduler::error_log() const { return TempDir::read(root_ / "log/error_log"); }

void CupsScheduler::start_listener() {
    std::uint16_t port = 0;
    listen_fd_ = listen_on_loopback(8, port);
    // Throws when either the listening socket or the stop pipe cannot be opened. O_CLOEXEC keeps
    // the pipe out of spawned programs.
    if (listen_fd_ < 0 || pipe2(stop_pipe_, O_CLOEXEC) != 0) throw std::runtime_error("cannot open the loopback listener");
    listen_port_ = port;
    listener_ = std::thread([this] { listen_loop(); });
}

// Serves one connection at a time, and each connection is one job: all bytes up to the peer's
// close or a read error. A stop request during a read drops that partial job.
void CupsScheduler::listen_loop() {
    for (;;) {
        pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
        // A failed poll, such as one cut short by a signal, is simply retried.
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
        int conn = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0) continue;
        std::string bytes;
        for (;;) {
            pollfd cf[2] = {{conn, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
            if (poll(cf, 2, -1) < 0) continue;
            if (cf[1].revents) {
                close(conn);
                return;
            }
            char buf[4096];
            ssize_t n = read(conn, buf, sizeof buf);
            if (n <= 0) break;
            bytes.append(buf, static_cast<size_t>(n));
        }
        close(conn);
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(bytes));
        }
        // Wakes every waiter in next_job, and each one re-checks the queue under the lock.
        arrived_.notify_all();
    }
}

std::optional<std::string> CupsScheduler::next_job(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate covers jobs that arrived before the call and spurious wakeups. Returns nullopt
    // when nothing comes within the timeout.
    if (!arrived_.wait_for(lock, timeout, [this] { return !jobs_.empty(); })) return std::nullopt;
    std::string bytes = std::move(jobs_.front());
    jobs_.pop_front();
    return bytes;
}

// Opens a new connection for each call. An empty map means the connection failed, there was no
// response, or the status was above OK_CONFLICTING.
std::map<std::string, std::string> CupsScheduler::job_attributes(int job_id) const {
    std::map<std::string, std::string> out;
    http_t* http = httpConnect2(socket_.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 30000, nullptr);
    if (!http) return out;
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    std::string uri = "ipp://localhost/jobs/" + std::to_string(job_id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
    // cupsDoRequest frees the request, so only the response is deleted here.
    if (ipp_t* response = cupsDoRequest(http, request, "/")) {
        if (ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING) {
            for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
                // Separator entries between attribute groups carry no name and are skipped. A
                // value longer than the buffer is truncated by ippAttributeString.
                if (!ippGetName(a)) continue;
                char value[2048];
                ippAttributeString(a, value, sizeof value);
                out[ippGetName(a)] = value;
            }
        }
        ippDelete(response);
    }
    httpClose(http);
    return out;
}

// Returns "completed", "aborted" or "canceled", or an empty string when the deadline passes. A
// failed query has no job-state, so polling simply continues.
std::string CupsScheduler::wait_job_done(int job_id, std::chrono::milliseconds timeout) const {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto attrs = job_attributes(job_id);
        auto it = attrs.find("job-state");
        if (it != attrs.end() && (it->second == "completed" || it->second == "aborted" || it->second == "canceled"))
            return it->second;
        if (std::chrono::steady_clock::now() > deadline) return {};
        std::this_thread::sleep_for(50ms);
    }
}

void CupsScheduler::signal(int number) const {
    // Does nothing when no scheduler process is recorded.
    if (pid_ > 0 && kill(pid_, number) != 0) throw std::runtime_error("cannot signal cupsd");
}

void CupsSchedulerTest::SetUp() {
    std::string reason = CupsScheduler::unavailable_reason();
    // Skips the test on machines without CUPS, rather than failing it.
    if (!reason.empty()) GTEST_SKIP() << reason;
    cups_ = std::make_unique<CupsScheduler>(temp_.path());
}

// Stops the scheduler before the fixture's members, temp_ among them, are destroyed.
void CupsSchedulerTest::TearDown() { cups_.reset(); }

void FrontDeskSchedulerTest::SetUp() {
    CupsSchedulerTest::SetUp();
    // The base SetUp may have skipped, leaving cups_ unset.
    if (IsSkipped()) return;
    // Queue names cross to the scheduler as UTF-8.
    cups_->add_listener_queue(reinterpret_cast<const char*>(u8"前台"));
    cups_->add_null_queue("sink");
    // Jobs that name no queue go to the discarding queue, not to the listener.
    cups_->set_default("sink");
}

}  // namespace testing_support
