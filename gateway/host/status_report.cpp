#include "gateway/host/status_report.h"

#include "gateway/files/exchange_files.h"
#include "gateway/host/host_link.h"

namespace zentor {

void StatusReporter::Report(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!WriteTextFile(txt_dir_ / "CONN.txt", {text})) return;  // the status is lost
    post_(GW_STATUS);
}

}  // namespace zentor
