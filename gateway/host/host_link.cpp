#include "gateway/host/host_link.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace zentor {

bool FillWindowAddress(const std::filesystem::path& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const std::string s = path.string();
    if (s.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
    return true;
}

std::filesystem::path LinkDir() {
    std::filesystem::path dir;
    if (const char* d = std::getenv("ZENTOR_LINK_DIR"); d && *d) {
        dir = d;
    } else if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x) {
        dir = std::filesystem::path(x) / "zentor";
    } else {
        dir = "/tmp/zentor-" + std::to_string(getuid());
    }
    mkdir(dir.c_str(), 0700);
    return dir;
}

std::filesystem::path WindowPath(const std::filesystem::path& link_dir, int64_t handle) {
    return link_dir / ("wnd-" + std::to_string(handle));
}

HostLinkWindow::HostLinkWindow(std::filesystem::path link_dir, int64_t handle)
    : dir_(std::move(link_dir)), handle_(handle) {
    sockaddr_un addr;
    const auto path = WindowPath(dir_, handle_);
    if (!FillWindowAddress(path, addr)) throw std::runtime_error("link path too long");
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::runtime_error("host link socket");
    unlink(path.c_str());
    if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd_);
        throw std::runtime_error("cannot bind " + path.string());
    }
}

HostLinkWindow::~HostLinkWindow() {
    close(fd_);
    unlink(WindowPath(dir_, handle_).c_str());
}

std::optional<LinkMessage> HostLinkWindow::Receive() const {
    for (;;) {
        // Larger than a message, so a longer datagram arrives cut but still longer: skipped.
        unsigned char buf[64];
        ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
        if (n < 0) return std::nullopt;
        if (auto m = LinkMessage::Unpack(buf, static_cast<size_t>(n))) return m;
    }
}

}  // namespace zentor
