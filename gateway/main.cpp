// Zentor: started by its host as `Zentor <host window handle>` or `Zentor DEBUG`.
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

#include "gateway/host/host_link.h"
#include "gateway/host/host_poster.h"
#include "gateway/host/instance_lock.h"
#include "gateway/host/settings.h"
#include "gateway/host/status_report.h"
#include "gateway/log/daily_log.h"
#include "gateway/log/show_message.h"
#include "gateway/server/gateway.h"
#include "gateway/text/gbk.h"
#include "gateway/text/text_util.h"

namespace {

int g_wake_fd = -1;

void OnTerminate(int) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(g_wake_fd, &one, sizeof one);
}

std::filesystem::path ExeDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

int Serve(int argc, char** argv) {
    using namespace zentor;
    OpenConverters();

    const auto link_dir = LinkDir();
    InstanceLock lock(link_dir);
    if (!lock.acquired()) return 0;  // another gateway serves this link: leave silently

    if (argc < 2) {
        ShowMessage("没有参数");
        return 1;
    }
    const std::string param = argv[1];
    const bool debug = param == "DEBUG";
    long long host = 0;
    if (!debug) {
        // Only a plain decimal handle in range; anything else would address a random window.
        if (param.empty() || param[0] == '-' || !ParseDecimal(param, host) || host < 1) {
            ShowMessage("\"" + Utf8ToGbk(param) + "\"不是有效的窗口句柄");
            return 2;
        }
    }

    const int64_t own = 0x10000 + static_cast<int64_t>(getpid());
    HostLinkWindow window(link_dir, own);
    const int64_t host_wnd = debug ? own : host;

    GatewayContext ctx;
    ctx.txt_dir = ExeDir() / "TXT";
    ctx.settings = GatewaySettings::FromEnvironment();
    HostPoster poster(WindowPath(link_dir, host_wnd));
    ctx.post_host = [&poster](int64_t code) { poster.Post(code); };
    StatusReporter status(ctx.txt_dir, ctx.post_host);
    DailyLog log(ctx.txt_dir);
    ctx.status = &status;
    ctx.log = &log;

    g_wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (g_wake_fd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    struct sigaction sa {};
    sa.sa_handler = OnTerminate;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);

    Gateway gateway(ctx, window);
    if (!gateway.Listen()) {
        ShowMessage("端口" + std::to_string(ctx.settings.port) + "无法打开");
        return 1;
    }
    if (!debug) poster.Post(own);
    gateway.Run(g_wake_fd);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    // Whatever escapes the work of a thread or an event (which each catch their own) ends the
    // gateway with a line for a person and a status, never with an abort.
    try {
        return Serve(argc, argv);
    } catch (...) {
        zentor::ShowCaught("运行失败");
    }
    return 1;
}
