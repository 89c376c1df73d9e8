#include "gateway/host/status_report.h"

#include <unistd.h>

#include <cerrno>

#include "gateway/files/exchange_files.h"
#include "gateway/files/file_bounds.h"
#include "gateway/host/host_link.h"
#include "gateway/log/drop_notice.h"

namespace zentor {

void StatusReporter::Report(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    int error = 0;
    std::string replaced;
    if (!WriteTextFile(txt_dir_ / "CONN.txt", {text}, &replaced, &error))
        return ShowDropped("", "状态“" + text + "”", "CONN.txt", "无法写入：" + FileErrorText(error));
    if (!replaced.empty()) {
        Keep(replaced);
        unlink(replaced.c_str());
    }
    own_ = text + "\r\n";
    post_(GW_STATUS);
}

void StatusReporter::Keep(const std::string& replaced) {
    std::string bytes;
    int error = 0;
    if (!ReadFileBytes(replaced, bytes, kMaxNoticeFileBytes, &error)) {
        // The host had put something there that holds no request (a folder, a file too large
        // for one): that is what it last wrote.
        kept_.reset();
        return;
    }
    // The gateway's own earlier line hides nothing: what was kept before it stays kept.
    if (bytes != own_) kept_ = std::move(bytes);
}

StatusReporter::Request StatusReporter::TakeRequest() {
    std::lock_guard<std::mutex> lock(mutex_);
    Request r;
    std::string bytes;
    int error = 0;
    if (!ReadFileBytes(txt_dir_ / "CONN.txt", bytes, kMaxNoticeFileBytes, &error)) {
        kept_.reset();  // the host has put something else there since
        r.missing = error == ENOENT;
        r.why = FileErrorText(error, kMaxNoticeFileBytes);
        return r;
    }
    if (own_.empty() || bytes != own_) {
        kept_.reset();  // the host's newest
        r.text = std::move(bytes);
    } else if (kept_) {
        r.text = kept_;
    } else {
        r.why = "只有网关写的状态，没有主机的请求";
    }
    return r;
}

}  // namespace zentor
