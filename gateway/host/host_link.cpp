/*
 * Gives the gateway its own receiving end of the host link: it chooses the link folder, checks
 * that only this user can reach it, turns a handle into a socket path, removes gateway sockets
 * nobody listens on, and binds and reads the gateway's window. The expected order is LinkDir, then
 * PrepareLinkDir, then SweepStaleGatewayWindows, then a HostLinkWindow for this process's handle.
 * Paths pass through FillWindowAddress wherever a socket address is needed, both here and by the
 * sweep.
 */
#include "gateway/host/host_link.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "gateway/files/exchange_files.h"
#include "gateway/text/gbk.h"
#include "gateway/text/text_util.h"

namespace zentor {

bool FillWindowAddress(const std::filesystem::path& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const std::string s = path.string();
    // The copy takes the terminating NUL too, so the path must be at least one byte shorter than
    // sun_path.
    if (s.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
    return true;
}

std::filesystem::path LinkDir() {
    std::filesystem::path dir;
    // An empty variable counts as unset, so the next choice is used.
    if (const char* d = std::getenv("ZENTOR_LINK_DIR"); d && *d) {
        dir = d;
    } else if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x) {
        dir = std::filesystem::path(x) / "zentor";
    } else {
        dir = "/tmp/zentor-" + std::to_string(getuid());
    }
    return dir;
}

std::string PrepareLinkDir(const std::filesystem::path& dir) {
    const std::string name = "主机链接文件夹" + Utf8ToGbk(dir.string());
    // EEXIST falls through, so a folder that already exists gets the same checks below as a new
    // one.
    if (mkdir(dir.c_str(), 0700) == 0) {
        // The umask may have taken more than the others' bits; the owner needs all three.
        if (chmod(dir.c_str(), 0700) != 0) return name + "无法设置权限：" + FileErrorText(errno);
    } else if (errno != EEXIST) {
        return name + "无法创建：" + FileErrorText(errno);
    }
    // Not followed: a link in a shared folder such as /tmp can be turned elsewhere by its owner.
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0) return name + "无法使用：" + FileErrorText(errno);
    if (S_ISLNK(st.st_mode)) return name + "是符号链接";
    if (!S_ISDIR(st.st_mode)) return name + "不是文件夹";
    if (st.st_uid != geteuid()) return name + "属于另一个用户（" + std::to_string(st.st_uid) + "）";
    // Any group or other bit refuses the folder; a mode of 0750 is reported as "0750".
    if (st.st_mode & 077) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return name + "允许其他用户访问（权限" + mode + "，应为0700）";
    }
    return "";
}

std::filesystem::path WindowPath(const std::filesystem::path& link_dir, int64_t handle) {
    return link_dir / ("wnd-" + std::to_string(handle));
}

void SweepStaleGatewayWindows(const std::filesystem::path& link_dir) {
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(link_dir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        long long handle = 0;
        // Names below kFirstGatewayHandle, such as wnd-13, are never touched, so host windows and
        // code-numbered sockets survive.
        if (name.rfind("wnd-", 0) != 0 || !ParseDecimal(name.substr(4), handle) || handle < kFirstGatewayHandle)
            continue;
        struct stat st {};
        if (lstat(it->path().c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        sockaddr_un addr;
        if (!FillWindowAddress(it->path(), addr)) continue;
        const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // Without a socket nothing can be probed, so the rest of the sweep is skipped.
        if (fd < 0) return;
        // Only a refusal means that no socket is bound there; any other answer leaves it be.
        const bool dead = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno == ECONNREFUSED;
        close(fd);
        if (dead) unlink(it->path().c_str());
    }
}

HostLinkWindow::HostLinkWindow(std::filesystem::path link_dir, int64_t handle)
    : dir_(std::move(link_dir)), handle_(handle) {
    sockaddr_un addr;
    const auto path = WindowPath(dir_, handle_);
    if (!FillWindowAddress(path, addr)) throw std::runtime_error("link path too long");
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::runtime_error("host link socket");
    // bind fails on an existing path, so a leftover file of the same name goes first.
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
        // A negative result includes the empty-queue case on this non-blocking socket; datagrams
        // that Unpack rejects are dropped and the loop reads on.
        if (n < 0) return std::nullopt;
        if (auto m = LinkMessage::Unpack(buf, static_cast<size_t>(n))) return m;
    }
}

}  // namespace zentor
