// Posts WM_HOSTLINK codes to the host's window in the order given, and never makes the caller
// wait: a code goes out at once when the host's queue has room and no earlier code is still
// waiting; otherwise it joins a queue that the poster's own thread sends as soon as the host
// takes messages again. A code already waiting is not queued twice: each names a file that
// holds only its latest content, so one terminal cannot crowd out another's code, and the
// queue holds at most a few dozen codes; past kCapacity (a last guard) the newest is dropped
// with a line. The thread survives any failure of its own with a line. A host that is gone
// (no socket, or refusing) costs one failed send per code. Whoever needs to know when a code
// has left (the status report, which holds CONN.txt for the host from then on) is told, on
// whichever thread sends or gives it up, never under the poster's lock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

namespace zentor {

class HostPoster {
public:
    static constexpr size_t kCapacity = 4096;

    // Throws when its socket or wake-up descriptor cannot be made.
    HostPoster(std::filesystem::path window_path);
    // Codes still waiting go out as far as the host takes them at once; the rest are lost and
    // counted in one line.
    ~HostPoster();
    HostPoster(const HostPoster&) = delete;
    HostPoster& operator=(const HostPoster&) = delete;

    // Any thread, never waits.
    void Post(int64_t code) { Post(code, {}); }
    // The same; `gone` (when given) runs once the code has gone to the host's window or is given
    // up: the host gone, the guard passed, or the gateway ending. A code merged into the same one
    // already waiting is gone when that one is.
    void Post(int64_t code, std::function<void()> gone);

private:
    enum class Sent { kYes, kNoRoom, kHostGone };
    struct Waiting {
        int64_t code;
        std::function<void()> gone;
    };
    Sent TrySend(int64_t code);  // non-blocking; mutex_ held
    bool Connect();              // mutex_ held
    void Run();

    const std::filesystem::path path_;
    int fd_ = -1;
    bool connected_ = false;
    int wake_fd_ = -1;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Waiting> queue_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace zentor
