// TXT/CONN.txt, which both sides write: the host its requests (a download, log settings), the
// gateway its status lines, each followed by GW_STATUS (97). Writing a status and posting is
// one serialised step, so each post follows its own file content; a status that cannot be
// written is not posted, and a stderr line says so. No status hides a request: codes 11 and 12
// read what the host last wrote there, kept by the status write that replaced it.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace zentor {

class StatusReporter {
public:
    using PostFn = std::function<void(int64_t code)>;
    StatusReporter(std::filesystem::path txt_dir, PostFn post)
        : txt_dir_(std::move(txt_dir)), post_(std::move(post)) {}

    // Any thread. `text` is one line (GBK).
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
    // Under mutex_: what a status write took out of CONN.txt (left at `replaced`), kept unless
    // it is the gateway's own line.
    void Keep(const std::string& replaced);

    std::filesystem::path txt_dir_;
    PostFn post_;
    std::mutex mutex_;                 // CONN.txt and the two below
    std::string own_;                  // the bytes of the status line last written
    std::optional<std::string> kept_;  // what the host last wrote, when a status replaced it
};

}  // namespace zentor
