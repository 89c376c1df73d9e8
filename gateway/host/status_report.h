// TXT/CONN.txt, which both sides write: the host its requests (a download, log settings), the
// gateway its status lines, each followed by GW_STATUS (97). A status stays there for kHold
// after its 97 went to the host's window before another may replace it (one of the same text
// sooner, as it reads the same), so a host that reads CONN.txt at each 97 reads every status.
// Statuses wait their turn in order on the reporter's own thread; no caller ever waits. A status
// that cannot be written is not posted, and a stderr line says so. No status hides a request:
// codes 11 and 12 read what the host last wrote there, kept by the status write that replaced it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace zentor {

class StatusReporter {
public:
    using Clock = std::chrono::steady_clock;
    // How long a status stays in CONN.txt after its 97 went to the host: the host's time to
    // read it.
    static constexpr std::chrono::milliseconds kHold{1000};
    // Statuses waiting for their turn: far more than downloads, keys and settings a host has
    // any reason to have open at once; past it the newest is dropped with a line.
    static constexpr size_t kMaxWaiting = 4096;
    // At the gateway's end, how long the statuses still waiting may take to be told.
    static constexpr std::chrono::milliseconds kEndBound{3000};

    // Posts a code; `gone` runs once the code has gone to the host's window or was given up.
    using TellingPostFn = std::function<void(int64_t code, std::function<void()> gone)>;
    // Posts a code that counts as gone when the call returns.
    using PostFn = std::function<void(int64_t code)>;

    StatusReporter(std::filesystem::path txt_dir, TellingPostFn post);
    StatusReporter(std::filesystem::path txt_dir, PostFn post);
    // Tells what still waits, in turn, within kEndBound (each text's statuses together); what
    // is left then is counted in one line.
    ~StatusReporter();
    StatusReporter(const StatusReporter&) = delete;
    StatusReporter& operator=(const StatusReporter&) = delete;

    // Any thread, never waits. `text` is one line (GBK).
    void Report(const std::string& text);

    // The host's request for a code 11 or 12: CONN.txt as the host last wrote it.
    struct Request {
        std::optional<std::string> text;  // the file's bytes (GBK), when there is a request
        bool missing = false;             // no CONN.txt at all: the host wrote none
        std::string why;                  // otherwise, why there is none (GBK)
    };
    // Main thread. What the host wrote, when CONN.txt holds it; when it holds the gateway's own
    // status line, what that status (or one before it) replaced; else why not.
    Request TakeRequest();

private:
    // Shared with the 97s on their way, which may outlive the reporter.
    struct Turn {
        std::mutex mutex;
        std::condition_variable cv;
        bool out = true;                 // the last status's 97 has gone (or was given up)
        Clock::time_point held_until{};  // ... and the status stays until then
        uint64_t posted = 0;             // 97s posted so far: whose end a `gone` tells
    };

    void Run();
    // Under turn_->mutex, held by `lock`: whether the first waiting status may be written now,
    // else until when to wait (Clock::time_point::max(): until told).
    bool MayWrite(Clock::time_point& wait_until) const;
    // Writes the first waiting status and posts its 97; the lock is let go for the post.
    void WriteFirst(std::unique_lock<std::mutex>& lock);
    // Under turn_->mutex: what a status write took out of CONN.txt (left at `replaced`), kept
    // unless it is the gateway's own line.
    void Keep(const std::string& replaced);

    std::filesystem::path txt_dir_;
    TellingPostFn post_;
    std::shared_ptr<Turn> turn_ = std::make_shared<Turn>();
    // turn_->mutex:
    std::deque<std::string> waiting_;  // statuses not yet written, in order
    std::string own_;                  // the bytes of the status line last written
    std::optional<std::string> kept_;  // what the host last wrote, when a status replaced it
    bool ending_ = false;
    Clock::time_point end_by_{};
    std::thread thread_;
};

}  // namespace zentor
