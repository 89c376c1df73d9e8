#include "gateway/log/daily_log.h"

#include <cstdio>
#include <ctime>
#include <fstream>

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
    std::error_code ec;
    if (!std::filesystem::is_directory(txt_dir_, ec)) return false;
    std::filesystem::create_directory(txt_dir_ / "LOG", ec);
    std::ofstream out(FileFor(now, slot), std::ios::binary | std::ios::app);
    if (!out) return false;
    out.write(entry.data(), static_cast<std::streamsize>(entry.size()));
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace zentor
