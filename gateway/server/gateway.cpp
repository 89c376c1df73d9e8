#include "gateway/server/gateway.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "gateway/files/exchange_files.h"
#include "gateway/log/show_message.h"

namespace zentor {

Gateway::Gateway(const GatewayContext& ctx, HostLinkWindow& window) : ctx_(ctx), window_(window) {}

Gateway::~Gateway() {
    for (auto& o : open_) o.conn->Shutdown();
    for (int s = 1; s <= SlotTable::kSlots; ++s) Retire(slots_.at(s));
    for (auto& p : retired_) {
        if (p.rcv) p.rcv->Join();
        if (p.snd) p.snd->Join();
    }
    if (listen_fd_ >= 0) close(listen_fd_);
}

bool Gateway::Listen() {
    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) return false;
    int one = 1;
    setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(ctx_.settings.port);
    // The kernel cuts the backlog to its own maximum (net.core.somaxconn): a connect storm
    // then waits in the kernel's queue, not in a terminal's retry timer.
    return bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
           listen(listen_fd_, std::numeric_limits<int>::max()) == 0;
}

void Gateway::Run(int wake_fd) {
    using Clock = std::chrono::steady_clock;
    auto next_tick = Clock::now() + std::chrono::seconds(1);
    while (!closing_) {
        std::vector<pollfd> fds = {{wake_fd, POLLIN, 0}, {listen_fd_, POLLIN, 0}, {window_.fd(), POLLIN, 0}};
        bool paused = false;
        for (auto& o : open_) {
            std::shared_ptr<ReceiveThread> rcv;
            short ev = POLLRDHUP;
            if (Served(*o.conn, &rcv)) {
                if (rcv->HasRoom()) {
                    ev = POLLIN | POLLRDHUP;
                } else {
                    ev = 0;  // not read until its receive thread has room
                    paused = true;
                }
            }
            fds.push_back({o.conn->fd(), ev, 0});
        }
        auto until_tick = std::chrono::duration_cast<std::chrono::milliseconds>(next_tick - Clock::now()).count();
        int timeout = static_cast<int>(std::clamp<long long>(until_tick, 0, 1000));
        if (paused || !retired_.empty()) timeout = std::min(timeout, 10);
        int n = poll(fds.data(), fds.size(), timeout);
        if (n < 0 && errno != EINTR) break;
        if (fds[0].revents) break;
        if (fds[2].revents & POLLIN) {
            while (auto m = window_.Receive()) {
                if (m->message == WM_CLOSE_MSG) closing_ = true;
                else if (m->message == WM_HOSTLINK) Guarded([&] { HandleHostCode(m->lparam); });
                if (closing_) break;
            }
        }
        // Connection events, newest first so closing one never shifts an index still to visit.
        const size_t known = fds.size() - 3;
        for (size_t i = known; i-- > 0;) {
            const short re = fds[i + 3].revents;
            if (!re || i >= open_.size()) continue;
            if (re & (POLLERR | POLLHUP | POLLNVAL)) Guarded([&] { CloseConnection(i); });
            else if (fds[i + 3].events & POLLIN) Guarded([&] { ReadFrom(i); });
            else if (re & POLLRDHUP) Guarded([&] { CloseConnection(i); });
        }
        if (fds[1].revents & POLLIN) Accept();
        if (Clock::now() >= next_tick) {
            RefreshTick();
            next_tick = Clock::now() + std::chrono::seconds(1);
        }
        ReapFinished();
    }
}

void Gateway::Guarded(const std::function<void()>& work) {
    try {
        work();
    } catch (...) {
        // A failure inside one host code or one connection event ends only that piece of
        // work; the loop goes on with the next.
    }
}

void Gateway::Accept() {
    for (;;) {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        int fd = accept4(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        std::shared_ptr<Connection> conn;
        try {
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
            // Every write is one whole frame: none should wait for the previous one's ACK.
            int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            conn = std::make_shared<Connection>(fd, text, ntohs(a.sin_port), ctx_.settings.write_timeout);
            open_.push_back({conn});
            OnConnect(conn);
        } catch (...) {
            // This connection is not served: closed, so its terminal connects again.
            if (!conn) close(fd);
            auto it = std::find_if(open_.begin(), open_.end(), [&](const Open& o) { return o.conn == conn; });
            if (conn && it != open_.end()) Guarded([&] { CloseConnection(static_cast<size_t>(it - open_.begin())); });
        }
    }
}

void Gateway::OnConnect(const std::shared_ptr<Connection>& conn) {
    const int slot = slots_.Bind(conn->address());
    if (slot) {
        const std::string name = "C_CONN" + std::to_string(slot) + ".txt";
        if (!WriteTextFile(ctx_.txt_dir / name, {"connect" + conn->address()})) {
            // The connection stays unserved until its terminal connects again: say why.
            const std::string why = "无法写入TXT/" + name + "，终端" + conn->address() + "重新连接前不予服务";
            ShowMessage(why);
            if (ctx_.log) ctx_.log->Note(why, slot);
            return;
        }
        if (ctx_.post_host) ctx_.post_host(GW_CONNECTED_BASE + slot);
    }
    // The same address and port reconnecting while its old connection is still open.
    for (size_t i = 0; i + 1 < open_.size(); ++i) {
        if (open_[i].conn->address() == conn->address() && open_[i].conn->port() == conn->port()) {
            CloseConnection(i);
            break;
        }
    }
    if (slot) {
        SlotTable::Pair& pair = slots_.at(slot);
        Retire(pair);
        auto snd = std::make_shared<SendThread>(conn, slot, ctx_);
        pair.rcv = std::make_shared<ReceiveThread>(conn, slot, snd, ctx_);
        pair.snd = std::move(snd);
        return;
    }
    // No slot: kept open but never read; beyond the cap the newest is closed.
    size_t unslotted = 0;
    for (auto& o : open_) unslotted += slots_.SlotOf(o.conn->address()) == 0;
    if (unslotted > kMaxUnslotted) CloseConnection(open_.size() - 1);
}

void Gateway::CloseConnection(size_t index) {
    std::shared_ptr<Connection> conn = open_[index].conn;
    open_.erase(open_.begin() + static_cast<long>(index));
    conn->Shutdown();  // the slot's threads write nothing to it from now on
    WriteTextFile(ctx_.txt_dir / "DC_CONN.txt",
                  {"disconnect" + conn->address() + ":" + std::to_string(conn->port())});
}

bool Gateway::Served(const Connection& conn, std::shared_ptr<ReceiveThread>* rcv) {
    const int slot = slots_.SlotOf(conn.address());
    if (!slot) return false;
    auto& r = slots_.at(slot).rcv;
    if (!r || r->connection().get() != &conn) return false;
    if (rcv) *rcv = r;
    return true;
}

void Gateway::ReadFrom(size_t index) {
    std::shared_ptr<ReceiveThread> rcv;
    Connection& conn = *open_[index].conn;
    if (!Served(conn, &rcv) || !rcv->HasRoom()) return;
    // One buffer for every read of the run; only the bytes read travel on.
    if (!read_buf_) read_buf_ = std::make_unique<char[]>(ReceiveThread::kReadSize);
    long n = conn.Read(read_buf_.get(), ReceiveThread::kReadSize);
    if (n == -1) return;
    if (n <= 0) {
        CloseConnection(index);
        return;
    }
    rcv->Enqueue(read_buf_.get(), static_cast<size_t>(n));
}

void Gateway::Retire(SlotTable::Pair& pair) {
    if (!pair.rcv && !pair.snd) return;
    // The connection the old threads served is shut down with them, so a send thread blocked
    // on a terminal that stopped reading ends at once; the main loop then sees it close.
    if (pair.rcv) pair.rcv->connection()->Shutdown();
    if (pair.rcv) pair.rcv->Stop();
    if (pair.snd) pair.snd->Stop();
    retired_.push_back(pair);
    pair = {};
}

void Gateway::ReapFinished() {
    for (size_t i = retired_.size(); i-- > 0;) {
        auto& p = retired_[i];
        const bool done = (!p.rcv || p.rcv->finished()) && (!p.snd || p.snd->finished());
        if (!done) continue;
        if (p.rcv) p.rcv->Join();
        if (p.snd) p.snd->Join();
        retired_.erase(retired_.begin() + static_cast<long>(i));
    }
}

void Gateway::RefreshTick() {
    if (refresh_flag_ != 1) return;
    refresh_flag_ = 0;
    for (int s = 1; s <= SlotTable::kSlots; ++s)
        if (auto& snd = slots_.at(s).snd) snd->Post({CMD_REFRESH, "", nullptr}, false);
}

std::shared_ptr<SendThread> Gateway::SenderOf(const std::string& address) {
    const int slot = slots_.SlotOf(address);
    return slot ? slots_.at(slot).snd : nullptr;
}

}  // namespace zentor
