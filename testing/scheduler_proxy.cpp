#include "testing/scheduler_proxy.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <stdexcept>
#include <utility>
#include <vector>

#include "testing/plain/monotonic_clock.h"

namespace testing_support {
namespace {

sockaddr_un unix_address(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) throw std::runtime_error("socket path too long: " + path);
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    return addr;
}

// One client and its connection to the scheduler (-1 once held: nothing reaches it any more),
// with the answers that wait for their time to go to the client.
struct Link {
    int client;
    int scheduler;
    std::deque<std::pair<long long, std::string>> answers;  // when due, the bytes
    bool scheduler_ended = false;  // the client is closed once the answers went
    bool mute = false;             // what the scheduler says is dropped
    long long body_not_before = 0;  // when the body of the last answer's head may leave
};

// Queues what the scheduler sent to leave `delay` after it came, in order; the body of an
// answer (what follows the blank line after its "HTTP/1.1 ..." head) no sooner than
// `head_to_body` after its head.
void queue_answer(Link& link, std::string bytes, long long delay, long long head_to_body) {
    const auto queue = [&link](long long due, std::string piece) {
        if (!link.answers.empty()) due = std::max(due, link.answers.back().first);
        link.answers.emplace_back(due, std::move(piece));
        return due;
    };
    const long long due = monotonic_ms() + delay;
    // A "100 Continue" head may come in one piece with the answer's own head after it.
    for (std::size_t head_end = bytes.find("\r\n\r\n");
         bytes.compare(0, 7, "HTTP/1.") == 0 && head_end != std::string::npos; head_end = bytes.find("\r\n\r\n")) {
        const long long head_left = queue(std::max(due, link.body_not_before), bytes.substr(0, head_end + 4));
        link.body_not_before = head_left + head_to_body;
        bytes.erase(0, head_end + 4);
    }
    if (!bytes.empty()) queue(std::max(due, link.body_not_before), std::move(bytes));
}

// The attribute only the request that sends a job's document carries.
constexpr const char* kDocumentAttribute = "last-document";

}  // namespace

SchedulerProxy::SchedulerProxy(const std::string& scheduler_socket, const std::filesystem::path& dir)
    : scheduler_(scheduler_socket), socket_((dir / "proxy.sock").string()), server_(socket_) {
    server_.start([this] { run(); });
}

void SchedulerProxy::run() {
    std::vector<Link> links;
    bool everything = false;
    auto hold_link = [](Link& link) {
        if (link.scheduler >= 0) close(link.scheduler);
        link.scheduler = -1;
    };
    for (;;) {
        // The next answer due decides how long the poll may sleep.
        const long long now = monotonic_ms();
        int timeout = -1;
        for (const Link& link : links)
            if (!link.answers.empty()) {
                const long long wait = std::max(0LL, link.answers.front().first - now);
                timeout = timeout < 0 ? int(wait) : std::min(timeout, int(wait));
            }
        std::vector<pollfd> fds{{server_.stop_fd(), POLLIN, 0}, {server_.listen_fd(), POLLIN, 0}};
        for (const Link& link : links) {
            fds.push_back({link.client, POLLIN, 0});
            fds.push_back({link.scheduler_ended ? -1 : link.scheduler, POLLIN, 0});  // -1 is passed over
        }
        if (poll(fds.data(), fds.size(), timeout) < 0) continue;
        if (fds[0].revents) break;
        if (fds[1].revents) {
            const int client = accept4(server_.listen_fd(), nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                Link link{client, -1, {}, false, false, 0};
                if (!everything) {
                    const sockaddr_un addr = unix_address(scheduler_);
                    link.scheduler = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    if (connect(link.scheduler, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
                        hold_link(link);
                }
                links.push_back(std::move(link));
            }
        }
        const std::size_t polled = (fds.size() - 2) / 2;  // a link accepted just now waits its turn
        std::vector<Link> open;
        for (std::size_t i = 0; i < links.size(); ++i) {
            Link& link = links[i];
            if (i >= polled) {
                open.push_back(std::move(link));
                continue;
            }
            const pollfd& from_client = fds[2 + 2 * i];
            const pollfd& from_scheduler = fds[3 + 2 * i];
            bool ended = false;
            char buf[16384];
            if (from_client.revents) {
                const ssize_t n = read(link.client, buf, sizeof buf);
                if (n <= 0) {
                    ended = true;
                } else if (link.scheduler >= 0 && !link.scheduler_ended) {
                    // A request's attributes go in one write, so the name is never split.
                    const std::string bytes(buf, std::size_t(n));
                    const bool document = bytes.find(kDocumentAttribute) != std::string::npos;
                    if (document && hold_ == Hold::AnswersToDocuments) link.mute = true;
                    if (document && hold_ != Hold::Nothing && hold_ != Hold::AnswersToDocuments) {
                        hold_link(link);
                        everything = hold_ == Hold::DocumentsThenEverything;
                    } else if (!write_all(link.scheduler, bytes.data(), bytes.size())) {
                        ended = true;
                    }
                }
            }
            if (!ended && link.scheduler >= 0 && !link.scheduler_ended && from_scheduler.revents) {
                const ssize_t n = read(link.scheduler, buf, sizeof buf);
                if (n <= 0)
                    link.scheduler_ended = true;
                else if (!link.mute)
                    queue_answer(link, std::string(buf, std::size_t(n)), delay_ms_, head_to_body_ms_);
            }
            while (!ended && !link.answers.empty() && link.answers.front().first <= monotonic_ms()) {
                const std::string& bytes = link.answers.front().second;
                if (!write_all(link.client, bytes.data(), bytes.size())) ended = true;
                link.answers.pop_front();
            }
            if (link.scheduler_ended && link.answers.empty()) ended = true;
            if (ended) {
                close(link.client);
                if (link.scheduler >= 0) close(link.scheduler);
            } else {
                open.push_back(std::move(link));
            }
        }
        links = std::move(open);
        if (everything)
            for (Link& link : links) hold_link(link);
    }
    for (const Link& link : links) {
        close(link.client);
        if (link.scheduler >= 0) close(link.scheduler);
    }
}

}  // namespace testing_support
