#include "gateway/host/status_report.h"

#include "gateway/files/exchange_files.h"
#include "gateway/host/host_link.h"
#include "gateway/log/drop_notice.h"

namespace zentor {

void StatusReporter::Report(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    int error = 0;
    if (!WriteTextFile(txt_dir_ / "CONN.txt", {text}, nullptr, &error))
        return ShowDropped("", "状态“" + text + "”", "CONN.txt", "无法写入：" + FileErrorText(error));
    post_(GW_STATUS);
}

}  // namespace zentor
