// What the main thread and every slot thread share for the whole run: the exchange folder,
// the settings, the status report, the daily log and the way to post a code to the host.
// Everything here is safe to use from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "gateway/host/settings.h"
#include "gateway/host/status_report.h"
#include "gateway/log/daily_log.h"

namespace zentor {

struct GatewayContext {
    std::filesystem::path txt_dir;
    GatewaySettings settings;
    StatusReporter* status = nullptr;
    DailyLog* log = nullptr;
    std::function<void(int64_t code)> post_host;  // WM_HOSTLINK to HostWnd
};

}  // namespace zentor
