// ReportStatus: one status line in TXT/CONN.txt, then GW_STATUS to the host. Writing the file
// and posting is one serialised step, so each post follows its own file content. A status
// that cannot be written is not posted; a stderr line says so.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

namespace zentor {

class StatusReporter {
public:
    using PostFn = std::function<void(int64_t code)>;
    StatusReporter(std::filesystem::path txt_dir, PostFn post)
        : txt_dir_(std::move(txt_dir)), post_(std::move(post)) {}

    void Report(const std::string& text);

private:
    std::filesystem::path txt_dir_;
    PostFn post_;
    std::mutex mutex_;
};

}  // namespace zentor
