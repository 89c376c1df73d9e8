#include "testing/database_relay.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace testing_support {
namespace {

constexpr const char* kSocketName = ".s.PGSQL.5432";

int connect_to(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return -1;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
    std::uint32_t n = 0;
    for (std::size_t i = 0; i < 4; ++i) n = (n << 8) | static_cast<unsigned char>(bytes[at + i]);
    return n;
}

// One client, its connection to the server, and the client's messages read so far, to find
// where a COMMIT ends. The first message (the start-up packet) has no type byte.
struct Link {
    int client = -1;
    int server = -1;
    std::string pending;
    bool started = false;
    bool wrote = false;  // since the last COMMIT or ROLLBACK
    bool held = false;   // the server's answers are kept back from the client
    std::string round;   // an extended query's messages up to its Sync, while a round trip may be kept
    std::string kept;    // the client's messages kept back from the server until released
    bool keeping = false;

    // The length of the client's next whole message in `pending`, 0 when it is not all there.
    std::size_t next_message() const {
        const std::size_t head = started ? 1 : 0;
        if (pending.size() < head + 4) return 0;
        const std::size_t size = head + big_endian(pending, head);
        return pending.size() >= size ? size : 0;
    }
};

// A simple query that begins with `word`.
bool is_query(const std::string& message, const char* word) {
    return message.size() > 5 && message[0] == 'Q' && message.compare(5, std::string(word).size(), word) == 0;
}

// A message of an extended query before its Sync: parse, bind, describe, execute, close.
bool inside_round_trip(const std::string& message) {
    return !message.empty() && std::string("PBDEC").find(message[0]) != std::string::npos;
}

// A statement (a simple query, or the parse of an extended one) that writes.
bool writes(const std::string& message) {
    if (message.empty() || (message[0] != 'Q' && message[0] != 'P')) return false;
    std::string text = message.substr(1);
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"insert ", "update ", "delete "})
        if (text.find(word) != std::string::npos) return true;
    return false;
}

}  // namespace

DatabaseRelay::DatabaseRelay(const std::string& server_socket_dir, const std::filesystem::path& dir)
    : server_((std::filesystem::path(server_socket_dir) / kSocketName).string()),
      dir_(dir.string()),
      listener_((dir / kSocketName).string()) {
    listener_.start([this] { run(); });
}

void DatabaseRelay::run() {
    std::vector<Link> links;
    for (;;) {
        std::vector<pollfd> fds{{listener_.stop_fd(), POLLIN, 0}, {listener_.listen_fd(), POLLIN, 0}};
        for (const Link& link : links) {
            fds.push_back({link.client, POLLIN, 0});  // a cut client's -1 is passed over
            fds.push_back({link.server, POLLIN, 0});
        }
        // A kept round trip is released by the test's thread: it is looked for now and then.
        const bool kept_back = keep_armed_ || keeping_;
        if (poll(fds.data(), fds.size(), kept_back ? 20 : -1) < 0) continue;
        if (fds[0].revents) break;
        if (keeping_ && release_.exchange(false)) {
            for (Link& link : links) {
                if (!link.keeping) continue;
                link.keeping = false;
                // A server that went meanwhile shows up as the link's end at its next read.
                (void)write_all(link.server, link.kept.data(), link.kept.size());
                if (writes(link.kept)) link.wrote = true;
                link.kept.clear();
            }
            keeping_ = false;
        }
        const std::size_t polled = links.size();
        if (fds[1].revents) {
            const int client = accept4(listener_.listen_fd(), nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                const int server = connect_to(server_);
                if (server < 0)
                    close(client);
                else {
                    Link link;
                    link.client = client;
                    link.server = server;
                    links.push_back(std::move(link));
                }
            }
        }
        std::vector<Link> open;
        for (std::size_t i = 0; i < links.size(); ++i) {
            Link& link = links[i];
            bool ended = false;
            char buf[16384];
            if (i < polled && link.client >= 0 && fds[2 + 2 * i].revents) {
                const ssize_t n = read(link.client, buf, sizeof buf);
                if (n <= 0) {
                    ended = true;
                } else {
                    link.pending.append(buf, std::size_t(n));
                    // Whole messages go on one by one, so a cut falls right after its COMMIT.
                    while (!ended && link.client >= 0) {
                        const std::size_t size = link.next_message();
                        if (size == 0) break;
                        std::string message = link.pending.substr(0, size);
                        link.pending.erase(0, size);
                        const bool startup = !link.started;
                        link.started = true;
                        if (link.keeping) {
                            link.kept += message;
                            continue;
                        }
                        // While a round trip may be kept, an extended query goes on whole at
                        // its Sync, once it is known whether it holds the text.
                        if ((keep_armed_ && !startup) || !link.round.empty()) {
                            if (inside_round_trip(message)) {
                                link.round += message;
                                continue;
                            }
                            const std::string round = link.round + message;
                            link.round.clear();
                            if (keep_armed_ && round.find(keep_text_) != std::string::npos) {
                                keep_armed_ = false;
                                link.keeping = true;
                                link.kept = round;
                                keeping_ = true;
                                continue;
                            }
                            message = round;
                        }
                        if (!write_all(link.server, message.data(), message.size())) ended = true;
                        if (writes(message)) link.wrote = true;
                        if (hold_armed_ && !holding_ && message.find(hold_after_) != std::string::npos) {
                            link.held = true;
                            holding_ = true;
                        }
                        const bool commit = is_query(message, "COMMIT");
                        if (commit && link.wrote && cut_.exchange(false)) {
                            ++cuts_;
                            close(link.client);
                            link.client = -1;
                        }
                        if (commit || (is_query(message, "ROLLBACK") && !is_query(message, "ROLLBACK TO"))) link.wrote = false;
                    }
                }
            }
            if (!ended && i < polled && fds[3 + 2 * i].revents) {
                const ssize_t n = read(link.server, buf, sizeof buf);
                // A cut link waits for the server's answer (the COMMIT is done then) and drops it.
                if (n <= 0 || link.client < 0) ended = true;
                else if (!link.held && !write_all(link.client, buf, std::size_t(n))) ended = true;
            }
            if (ended) {
                if (link.client >= 0) close(link.client);
                close(link.server);
            } else {
                open.push_back(std::move(link));
            }
        }
        links = std::move(open);
    }
    for (const Link& link : links) {
        if (link.client >= 0) close(link.client);
        close(link.server);
    }
}

}  // namespace testing_support
