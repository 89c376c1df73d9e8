// The per-slot daily logs in TXT/LOG/: one file per slot and day ("yyyy-mm-dd<slot>.TXT"),
// only ever extended. An entry is a time header, the masked lines of a request or reply file
// and, for a reply, a rule of asterisks and an empty line. Entries never interleave. Files
// are created readable by the owner only; a symlink, FIFO or device in a log's place is refused.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace zentor {

class DailyLog {
public:
    enum Kind { kRequest = 1, kReply = 2 };
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    explicit DailyLog(std::filesystem::path txt_dir, Clock clock = std::chrono::system_clock::now)
        : txt_dir_(std::move(txt_dir)), clock_(std::move(clock)) {}

    bool enabled() const { return save_log_.load() == 1; }
    void SetSaveLog(long long mark) { save_log_.store(mark == 1 ? 1 : 0); }
    void SetSaveDuration(long long days) { save_duration_.store(days); }

    // Appends one entry; false when the file could not be written (the entry is lost).
    bool Write(const std::vector<std::string>& lines, Kind kind, int slot);
    // One line after the time, for why a terminal went silent; written with logging off too.
    bool Note(const std::string& text, int slot);

    std::filesystem::path FileFor(std::chrono::system_clock::time_point when, int slot) const;

private:
    static std::string Stamp(std::chrono::system_clock::time_point when);
    bool Append(const std::string& entry, std::chrono::system_clock::time_point when, int slot);

    std::filesystem::path txt_dir_;
    Clock clock_;
    std::mutex mutex_;
    std::atomic<int> save_log_{0};
    std::atomic<long long> save_duration_{0};  // kept; no log is ever removed
};

}  // namespace zentor
