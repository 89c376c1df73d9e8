#include "gateway/host/host_poster.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "gateway/host/host_link.h"
#include "gateway/log/show_message.h"

namespace zentor {

HostPoster::HostPoster(std::filesystem::path window_path) : path_(std::move(window_path)) {
    // Connected, so that poll() tells when the host's queue has room again.
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "host link socket");
    wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_fd_ < 0) {
        const int why = errno;
        close(fd_);
        throw std::system_error(why, std::generic_category(), "eventfd");
    }
    thread_ = std::thread([this] { Run(); });
}

HostPoster::~HostPoster() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wake_fd_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
    close(wake_fd_);
    close(fd_);
    // What the host had no room for by now never reaches it: say how much.
    if (!queue_.empty()) ShowMessage(std::to_string(queue_.size()) + "条发往主机的消息因网关退出未发送");
    for (auto& w : queue_)
        if (w.gone) w.gone();
}

void HostPoster::Post(int64_t code, std::function<void()> gone) {
    bool dropped = false;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Straight out when nothing waits before it: no thread hand-off on the relay path.
        if (queue_.empty() && TrySend(code) != Sent::kNoRoom) {
            lock.unlock();
            if (gone) gone();
            return;
        }
        // Already waiting: the host reads the file when that one arrives, and sees the latest.
        auto same = std::find_if(queue_.begin(), queue_.end(), [&](const Waiting& w) { return w.code == code; });
        if (same != queue_.end()) {
            if (gone) {
                same->gone = [first = std::move(same->gone), then = std::move(gone)] {
                    if (first) first();
                    then();
                };
            }
            return;
        }
        if (queue_.size() >= kCapacity) {
            dropped = true;
        } else {
            queue_.push_back({code, std::move(gone)});
        }
    }
    if (dropped) {
        ShowMessage("发往主机的消息过多，代码" + std::to_string(code) + "未发送");
        if (gone) gone();
        return;
    }
    cv_.notify_one();
}

bool HostPoster::Connect() {
    sockaddr_un addr;
    if (fd_ < 0 || !FillWindowAddress(path_, addr)) return false;
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    return connected_;
}

HostPoster::Sent HostPoster::TrySend(int64_t code) {
    const LinkMessage::Bytes buf = LinkMessage{WM_HOSTLINK, 0, code}.Pack();
    // A host that went away and came back has a new socket under the same name: one reconnect.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!connected_ && !Connect()) return Sent::kHostGone;
        ssize_t n;
        do {
            n = send(fd_, buf.data(), buf.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        if (n == static_cast<ssize_t>(buf.size())) return Sent::kYes;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Sent::kNoRoom;
        connected_ = false;  // refused or gone: the kernel has dropped the peer
    }
    return Sent::kHostGone;
}

void HostPoster::Run() {
    // A failure of one round says so and the loop starts again: the poster never ends while
    // the gateway runs, so no code is left waiting for a thread that is gone.
    for (;;) {
        try {
            std::unique_lock<std::mutex> lock(mutex_);
            for (;;) {
                cv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                while (!queue_.empty()) {
                    const Sent r = TrySend(queue_.front().code);
                    if (r != Sent::kNoRoom) {
                        const std::function<void()> gone = std::move(queue_.front().gone);
                        queue_.pop_front();
                        if (gone) {
                            lock.unlock();
                            gone();
                            lock.lock();
                        }
                        continue;
                    }
                    if (stop_) break;
                    // Wait for room in the host's queue without holding the lock.
                    lock.unlock();
                    pollfd p[2] = {{fd_, POLLOUT, 0}, {wake_fd_, POLLIN, 0}};
                    poll(p, 2, 100);
                    lock.lock();
                }
                if (stop_) return;
            }
        } catch (...) {
            ShowCaught("主机消息线程失败");
        }
    }
}

}  // namespace zentor
