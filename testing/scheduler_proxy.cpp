#include "testing/scheduler_proxy.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace testing_support {
namespace {

sockaddr_un unix_address(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) throw std::runtime_error("socket path too long: " + path);
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    return addr;
}

// One client and its connection to the scheduler (-1 once held: nothing reaches it any more).
struct Link {
    int client;
    int scheduler;
};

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
        std::vector<pollfd> fds{{server_.stop_fd(), POLLIN, 0}, {server_.listen_fd(), POLLIN, 0}};
        for (const Link& link : links) {
            fds.push_back({link.client, POLLIN, 0});
            fds.push_back({link.scheduler, POLLIN, 0});  // a held link's -1 is passed over
        }
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents) break;
        if (fds[1].revents) {
            const int client = accept4(server_.listen_fd(), nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                Link link{client, -1};
                if (!everything) {
                    const sockaddr_un addr = unix_address(scheduler_);
                    link.scheduler = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    if (connect(link.scheduler, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
                        hold_link(link);
                }
                links.push_back(link);
            }
        }
        const std::size_t polled = (fds.size() - 2) / 2;  // a link accepted just now waits its turn
        std::vector<Link> open;
        for (std::size_t i = 0; i < links.size(); ++i) {
            Link& link = links[i];
            if (i >= polled) {
                open.push_back(link);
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
                } else if (link.scheduler >= 0) {
                    // A request's attributes go in one write, so the name is never split.
                    const std::string bytes(buf, std::size_t(n));
                    if (hold_ != Hold::Nothing && bytes.find(kDocumentAttribute) != std::string::npos) {
                        hold_link(link);
                        everything = hold_ == Hold::DocumentsThenEverything;
                    } else if (!write_all(link.scheduler, bytes.data(), bytes.size())) {
                        ended = true;
                    }
                }
            }
            if (!ended && link.scheduler >= 0 && from_scheduler.revents) {
                const ssize_t n = read(link.scheduler, buf, sizeof buf);
                if (n <= 0 || !write_all(link.client, buf, std::size_t(n))) ended = true;
            }
            if (ended) {
                close(link.client);
                if (link.scheduler >= 0) close(link.scheduler);
            } else {
                open.push_back(link);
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
