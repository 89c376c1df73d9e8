/*
 * Builds each entry in memory, then appends it with one open, write and close under the mutex, so
 * entries from different threads never mix. Write and Note read the clock once, and that instant
 * both stamps the entry and names the day's file, so the stamp and the file always agree.
 */
#include "gateway/log/daily_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "gateway/log/log_masker.h"

namespace zentor {
namespace {

std::tm Local(std::chrono::system_clock::time_point t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm;
}

}  // namespace

std::filesystem::path DailyLog::FileFor(std::chrono::system_clock::time_point when, int slot) const {
    std::tm tm = Local(when);
    char name[64];
    // The slot follows the day with no separator: slot 3 gives a name ending in 3.TXT, and slot 12
    // one ending in 12.TXT.
    std::snprintf(name, sizeof name, "%04d-%02d-%02d%d.TXT", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, slot);
    return txt_dir_ / "LOG" / name;
}

std::string DailyLog::Stamp(std::chrono::system_clock::time_point when) {
    std::tm tm = Local(when);
    const int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d:%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    return stamp;
}

bool DailyLog::Write(const std::vector<std::string>& lines, Kind kind, int slot) {
    const auto now = clock_();
    std::string entry = Stamp(now) + (kind == kRequest ? "【T" : "【R") + std::to_string(slot) + "】\r\n";
    for (const auto& l : MaskPasswords(lines)) entry += l + "\r\n";
    if (kind == kReply) entry += "****************************\r\n\r\n";
    return Append(entry, now, slot);
}

bool DailyLog::Note(const std::string& text, int slot) {
    const auto now = clock_();
    return Append(Stamp(now) + " " + text + "\r\n", now, slot);
}

bool DailyLog::Append(const std::string& entry, std::chrono::system_clock::time_point now, int slot) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The logs carry card numbers and users: the folder and the files are the owner's only,
    // nothing planted in their place (a symlink, a FIFO, a device) is followed or waited on.
    const auto dir = txt_dir_ / "LOG";
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // O_NOFOLLOW makes a symlink in LOG's place fail here; openat then resolves the file name
    // inside the folder just opened.
    const int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir_fd < 0) return false;
    const int fd = openat(dir_fd, FileFor(now, slot).filename().c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    close(dir_fd);
    if (fd < 0) return false;
    struct stat st {};
    // O_NONBLOCK keeps a FIFO from blocking the open, and fstat then refuses anything but a
    // regular file.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    size_t done = 0;
    while (ok && done < entry.size()) {
        const ssize_t n = write(fd, entry.data() + done, entry.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes ends the loop as a failure rather than repeating forever.
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    if (close(fd) != 0) ok = false;
    return ok;
}

}  // namespace zentor
