#include "gateway/server/gateway.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <system_error>

#include "gateway/files/exchange_files.h"
#include "gateway/log/drop_notice.h"
#include "gateway/log/show_message.h"

namespace zentor {
namespace {

// Every event of the loop comes through a descriptor; it still looks around once a second.
constexpr int kLongestPollMs = 1000;

bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1;
}

}  // namespace

Gateway::Gateway(const GatewayContext& ctx, HostLinkWindow& window) : ctx_(ctx), window_(window) {}

Gateway::~Gateway() {
    // Told to stop before their connections are shut down, so what a thread then fails to write
    // is put down to the gateway's end, not to its terminal.
    for (int s = 1; s <= SlotTable::kSlots; ++s) {
        auto& p = slots_.at(s);
        if (p.rcv) p.rcv->Stop();
        if (p.snd) p.snd->Stop();
    }
    // Then shut down, so a send thread waiting on a terminal that does not read ends at once.
    for (auto& o : open_) o.conn->Shutdown();
    for (int s = 1; s <= SlotTable::kSlots; ++s) {
        auto& p = slots_.at(s);
        if (p.rcv) p.rcv->Join();
        if (p.snd) p.snd->Join();
    }
    if (listen_fd_ >= 0) close(listen_fd_);
}

bool Gateway::Listen(int* error) {
    auto failed = [error] {
        if (error) *error = errno;
        return false;
    };
    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) return failed();
    int one = 1;
    setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(ctx_.settings.port);
    // The kernel cuts the backlog to its own maximum (net.core.somaxconn): a connect storm
    // then waits in the kernel's queue, not in a terminal's retry timer.
    if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(listen_fd_, std::numeric_limits<int>::max()) != 0)
        return failed();
    return true;
}

void Gateway::Run(int wake_fd) {
    while (!closing_) {
        const bool resting = Clock::now() < accept_rest_until_;
        std::vector<pollfd> fds = {{wake_fd, POLLIN, 0},
                                   {listen_fd_, static_cast<short>(resting ? 0 : POLLIN), 0},
                                   {window_.fd(), POLLIN, 0}};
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
        int timeout = kLongestPollMs;
        if (paused) timeout = std::min(timeout, 10);
        if (resting) {
            const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(accept_rest_until_ - Clock::now());
            timeout = std::min(timeout, static_cast<int>(std::clamp<long long>(rest.count() + 1, 1, 1000)));
        }
        int n = poll(fds.data(), fds.size(), timeout);
        if (n < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category(), "poll");
        if (n < 0) continue;
        if (fds[0].revents) break;
        if ((fds[2].revents & POLLIN) && !TakeHostMessages(wake_fd)) break;
        // Connection events, newest first so closing one never shifts an index still to visit.
        const size_t known = fds.size() - 3;
        for (size_t i = known; i-- > 0;) {
            const short re = fds[i + 3].revents;
            if (!re || i >= open_.size()) continue;
            if (re & (POLLERR | POLLHUP | POLLNVAL)) Guarded("连接事件处理失败", [&] { CloseConnection(i); });
            else if (fds[i + 3].events & POLLIN) Guarded("连接事件处理失败", [&] { ReadFrom(i); });
            else if (re & POLLRDHUP) Guarded("连接事件处理失败", [&] { CloseConnection(i); });
        }
        if (fds[1].revents & POLLIN) Accept();
    }
}

bool Gateway::TakeHostMessages(int wake_fd) {
    // A bounded number per turn: a host posting without pause must not keep the loop from the
    // terminals. The stop is looked at between two messages, so a flood cannot hold it back.
    for (int turn = 0; turn < kHostMessagesPerTurn && !closing_; ++turn) {
        if (turn > 0 && Readable(wake_fd)) return false;
        auto m = window_.Receive();
        if (!m) break;
        if (m->message == WM_CLOSE_MSG) closing_ = true;
        else if (m->message == WM_HOSTLINK) Guarded("主机代码处理失败", [&] { HandleHostCode(m->lparam); });
    }
    return true;
}

void Gateway::Guarded(const char* what, const std::function<void()>& work) {
    try {
        work();
    } catch (...) {
        // A failure inside one host code or one connection event ends only that piece of
        // work; the loop goes on with the next.
        ShowCaught(what);
    }
}

void Gateway::Accept() {
    // A few per turn: a connect storm waits in the kernel's queue while the loop goes on
    // serving the terminals it has.
    for (int turn = 0; turn < kAcceptsPerTurn; ++turn) {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        int fd = accept4(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // The connection stays in the kernel's queue while accepting rests, instead of
                // the listening socket waking the loop on every turn.
                accept_rest_until_ = Clock::now() + kAcceptRest;
                if (!out_of_descriptors_) ShowMessage("描述符已用尽，暂停接受新连接");
                out_of_descriptors_ = true;
            }
            return;
        }
        out_of_descriptors_ = false;
        std::shared_ptr<Connection> conn;
        try {
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
            // Every write is one whole frame: none should wait for the previous one's ACK.
            int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            conn = std::make_shared<Connection>(fd, text, ntohs(a.sin_port), ctx_.settings.write_timeout);
            open_.push_back({conn});
            OnConnect();
        } catch (...) {
            // This connection is not served: closed, so its terminal connects again.
            ShowCaught("连接事件处理失败");
            if (!conn) close(fd);
            auto it = std::find_if(open_.begin(), open_.end(), [&](const Open& o) { return o.conn == conn; });
            if (conn && it != open_.end())
                Guarded("连接事件处理失败", [&] { CloseConnection(static_cast<size_t>(it - open_.begin())); });
        }
    }
}

void Gateway::OnConnect() {
    const std::shared_ptr<Connection> conn = open_.back().conn;
    const int slot = slots_.Bind(conn->address());
    // The threads first: the host is told of a slot only when it can be served.
    if (slot) MakeThreads(slot, conn->address());
    const bool served = slot && Announce(slot, *conn);
    if (served || !slot) CloseEarlierSameEnd(*conn);
    if (served) HandOver(slot, conn);
    else KeepUnserved();
}

void Gateway::MakeThreads(int slot, const std::string& address) {
    SlotTable::Pair& pair = slots_.at(slot);
    if (pair.snd) return;
    // Once per slot and run: later connections of the address reuse the two threads. Both or
    // neither: when the second cannot be made, the first ends with this event (which throws),
    // and the next connection of the address makes the pair again.
    auto snd = std::make_shared<SendThread>(slot, ctx_);
    pair.rcv = std::make_shared<ReceiveThread>(slot, address, snd, ctx_);
    pair.snd = std::move(snd);
}

bool Gateway::Announce(int slot, const Connection& conn) {
    const std::string name = "C_CONN" + std::to_string(slot) + ".txt";
    int error = 0;
    if (WriteTextFile(ctx_.txt_dir / name, {"connect" + conn.address()}, nullptr, &error)) {
        if (ctx_.post_host) ctx_.post_host(GW_CONNECTED_BASE + slot);
        return true;
    }
    // The connection stays unserved until its terminal connects again: say why.
    const std::string why = DroppedText("终端“" + conn.address() + "”", "连接通知", name,
                                        "无法写入：" + FileErrorText(error) + "，重新连接前不予服务");
    ShowMessage(why);
    if (ctx_.log) ctx_.log->Note(why, slot);
    return false;
}

void Gateway::CloseEarlierSameEnd(const Connection& conn) {
    // The same address and port reconnecting while its old connection is still open.
    for (size_t i = 0; i + 1 < open_.size(); ++i) {
        if (open_[i].conn->address() == conn.address() && open_[i].conn->port() == conn.port()) {
            CloseConnection(i);
            return;
        }
    }
}

void Gateway::HandOver(int slot, const std::shared_ptr<Connection>& conn) {
    SlotTable::Pair& pair = slots_.at(slot);
    // The old connection is shut down, so a write blocked on it ends at once; the main loop
    // then sees it close.
    if (pair.conn) pair.conn->Shutdown();
    pair.conn = conn;
    pair.snd->Serve(conn);
    pair.rcv->Serve(conn);
}

void Gateway::KeepUnserved() {
    // Not served (a ninth address, or a notice that could not be written): kept open but never
    // read; beyond the cap the newest is closed, so such connections cannot use up descriptors.
    open_.back().unserved = true;
    size_t unserved = 0;
    for (auto& o : open_) unserved += o.unserved;
    if (unserved > kMaxUnslotted) CloseConnection(open_.size() - 1);
}

void Gateway::CloseConnection(size_t index) {
    std::shared_ptr<Connection> conn = open_[index].conn;
    open_.erase(open_.begin() + static_cast<long>(index));
    conn->Shutdown();  // the slot's threads write nothing to it from now on
    const std::string peer = conn->address() + ":" + std::to_string(conn->port());
    int error = 0;
    if (!WriteTextFile(ctx_.txt_dir / "DC_CONN.txt", {"disconnect" + peer}, nullptr, &error))
        ShowDropped("终端“" + peer + "”", "断开通知", "DC_CONN.txt", "无法写入：" + FileErrorText(error));
}

bool Gateway::Served(const Connection& conn, std::shared_ptr<ReceiveThread>* rcv) {
    const int slot = slots_.SlotOf(conn.address());
    if (!slot) return false;
    auto& p = slots_.at(slot);
    if (!p.rcv || p.conn.get() != &conn) return false;
    if (rcv) *rcv = p.rcv;
    return true;
}

void Gateway::ReadFrom(size_t index) {
    std::shared_ptr<ReceiveThread> rcv;
    Connection& conn = *open_[index].conn;
    if (!Served(conn, &rcv) || !rcv->HasRoom()) return;
    // One buffer for every read of the run; only the bytes read travel on.
    if (!read_buf_) read_buf_ = std::make_unique<char[]>(ReceiveThread::kReadSize);
    const Connection::ReadResult read = conn.Read(read_buf_.get(), ReceiveThread::kReadSize);
    switch (read.got) {
        case Connection::ReadResult::Got::kNothingNow: return;
        case Connection::ReadResult::Got::kEnd:
        case Connection::ReadResult::Got::kError: return CloseConnection(index);
        case Connection::ReadResult::Got::kBytes: break;
    }
    // Only this thread fills the queue, and it had room before the read: a refusal would be a
    // fault of ours, and the bytes read are then lost, so it says so.
    if (!rcv->Enqueue(read_buf_.get(), read.size))
        ShowMessage("终端" + conn.address() + "的" + std::to_string(read.size) + "字节未能收下");
}

std::shared_ptr<SendThread> Gateway::SenderOf(const std::string& address) {
    const int slot = slots_.SlotOf(address);
    return slot ? slots_.at(slot).snd : nullptr;
}

}  // namespace zentor
