// The host link, our stand-in for window messages: a window is a Unix datagram socket at
// <linkdir>/wnd-<handle>, and a message one LinkMessage datagram. This is the gateway's own
// window; posting to the host is HostPoster's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "gateway/host/link_message.h"

struct sockaddr_un;

namespace zentor {

constexpr uint32_t WM_HOSTLINK = 0x500;
constexpr uint32_t WM_CLOSE_MSG = 0x0010;

// Codes in LParam, gateway to host.
constexpr int64_t GW_CONNECTED_BASE = 80;  // + slot
constexpr int64_t GW_STATUS = 97;
constexpr int64_t GW_ASK_KEY = 13;
constexpr int64_t GW_ASK_DATA = 14;
// Codes in LParam, host to gateway.
constexpr int64_t HOST_DOWNLOAD = 11;
constexpr int64_t HOST_LOGSET = 12;
constexpr int64_t HOST_KEY = 13;

// $ZENTOR_LINK_DIR, else $XDG_RUNTIME_DIR/zentor, else /tmp/zentor-<uid>.
std::filesystem::path LinkDir();
// Makes the link folder (mode 0700) when it is missing. "" when it is a folder of this user
// that nobody else can enter, else the line that says why not (GBK): anyone who can reach
// into the folder could bind a window of the host's or the gateway's name there.
std::string PrepareLinkDir(const std::filesystem::path& dir);

// A gateway's own handle is this plus its process id, so it is never mistaken for a code.
constexpr int64_t kFirstGatewayHandle = 0x10000;

std::filesystem::path WindowPath(const std::filesystem::path& link_dir, int64_t handle);
// Removes the window sockets of gateway handles in `link_dir` that nobody listens on any more
// (a gateway that was killed leaves its own behind). A window that takes a connection is alive,
// whoever holds it, and is never removed.
void SweepStaleGatewayWindows(const std::filesystem::path& link_dir);
// The socket address of the window socket at `path`; false when the path is too long for one.
bool FillWindowAddress(const std::filesystem::path& path, sockaddr_un& addr);

class HostLinkWindow {
public:
    // Binds the window socket of `handle` (replacing a stale socket file). Throws on failure.
    HostLinkWindow(std::filesystem::path link_dir, int64_t handle);
    ~HostLinkWindow();
    HostLinkWindow(const HostLinkWindow&) = delete;
    HostLinkWindow& operator=(const HostLinkWindow&) = delete;

    int fd() const { return fd_; }
    int64_t handle() const { return handle_; }

    // The next 16-byte message waiting on the socket; other datagrams are skipped.
    std::optional<LinkMessage> Receive() const;

private:
    std::filesystem::path dir_;
    int64_t handle_;
    int fd_ = -1;
};

}  // namespace zentor
