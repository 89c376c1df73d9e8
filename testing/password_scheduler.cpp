/*
 * Answers every request on a Unix socket with a fixed 401 Basic challenge, from a thread that
 * UnixSocketServer starts with run(). run() polls the stop descriptor, the listener and each
 * client. A client's bytes are gathered until a blank line ends its head; then the challenge is
 * sent once and the write side is shut, and later input is read and dropped until the client hangs
 * up. A stop signal ends the loop and closes the clients that remain.
 */
#include "testing/password_scheduler.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace testing_support {
namespace {

constexpr const char kChallenge[] =
    "HTTP/1.1 401 Unauthorized\r\n"
    "WWW-Authenticate: Basic realm=\"CUPS\"\r\n"
    "Content-Length: 0\r\n"
    "Connection: close\r\n\r\n";

// A client's request head as far as it came; once answered, the rest it sends is read and
// dropped until it hangs up (closing before would lose the answer to a reset).
struct Client {
    int fd;
    std::string head;
    bool answered = false;
};

}  // namespace

PasswordScheduler::PasswordScheduler(const std::filesystem::path& dir)
    : socket_((dir / "asking.sock").string()), server_(socket_) {
    server_.start([this] { run(); });
}

void PasswordScheduler::run() {
    std::vector<Client> clients;
    for (;;) {
        // Slot 0 is the stop descriptor and slot 1 the listener, and client i sits at slot i + 2,
        // so the set is rebuilt each pass to match clients.
        std::vector<pollfd> fds{{server_.stop_fd(), POLLIN, 0}, {server_.listen_fd(), POLLIN, 0}};
        for (const Client& c : clients) fds.push_back({c.fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents) break;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            if (!fds[i + 2].revents) continue;
            Client& c = clients[i];
            char buffer[4096];
            const ssize_t n = read(c.fd, buffer, sizeof buffer);
            // End of input or an error marks the client with fd -1 instead of erasing it, so the
            // slot numbers stay valid for the rest of this pass.
            if (n <= 0) {
                close(c.fd);
                c.fd = -1;
                continue;
            }
            if (c.answered) continue;
            c.head.append(buffer, std::size_t(n));
            if (c.head.find("\r\n\r\n") == std::string::npos) continue;
            c.answered = true;
            (void)!send(c.fd, kChallenge, sizeof kChallenge - 1, MSG_NOSIGNAL);
            shutdown(c.fd, SHUT_WR);
        }
        // Clients are removed only here, after the loop, so client i matches fds[i + 2] for the
        // whole loop above.
        std::erase_if(clients, [](const Client& c) { return c.fd < 0; });
        if (fds[1].revents) {
            const int fd = accept4(server_.listen_fd(), nullptr, nullptr, SOCK_CLOEXEC);
            // A new client is appended after the removal, so it joins the poll set on the next
            // pass.
            if (fd >= 0) clients.push_back({fd, {}});
        }
    }
    for (const Client& c : clients) close(c.fd);
}

}  // namespace testing_support
