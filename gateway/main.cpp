// Zentor: started by its host as `Zentor <host window handle>` or `Zentor DEBUG`.
#include <fcntl.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "gateway/files/exchange_files.h"
#include "gateway/host/host_link.h"
#include "gateway/host/host_poster.h"
#include "gateway/host/instance_lock.h"
#include "gateway/host/settings.h"
#include "gateway/host/status_report.h"
#include "gateway/log/daily_log.h"
#include "gateway/log/show_message.h"
#include "gateway/server/gateway.h"
#include "gateway/server/slot_table.h"
#include "gateway/text/gbk.h"
#include "gateway/text/text_util.h"

namespace {

int g_wake_fd = -1;

void OnTerminate(int) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(g_wake_fd, &one, sizeof one);
}

// A standard descriptor that whoever started us left closed would be taken by the first file
// or socket opened, and every stderr line would land there (the lock file, the host's socket).
bool HoldStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free descriptor is this one: the ones below it are open by now.
        if (open("/dev/null", O_RDWR) != fd) return false;
    }
    return true;
}

// The files the gateway writes in TXT/: only their temporary files are its own to remove.
std::vector<std::string> OwnFiles() {
    std::vector<std::string> files = {"CONN.txt", "DC_CONN.txt", "join"};
    for (int slot = 1; slot <= zentor::SlotTable::kSlots; ++slot) {
        files.push_back("T" + std::to_string(slot) + ".txt");
        files.push_back("C_CONN" + std::to_string(slot) + ".txt");
    }
    return files;
}

// The program file itself, its links resolved: TXT/ is looked for beside it, not beside a
// link through which it was started.
std::filesystem::path ExePath() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() / "Zentor" : exe;
}

// Why the exchange folder cannot serve, or "" when it is a folder: said before its lock file
// is tried, whose line would name only the lock file.
std::string ExchangeFolderFault(const std::filesystem::path& txt_dir, const std::filesystem::path& exe) {
    using zentor::Utf8ToGbk;
    std::error_code ec;
    const auto status = std::filesystem::status(txt_dir, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return "交换文件夹" + Utf8ToGbk(txt_dir.string()) + "不存在：它应在程序文件" + Utf8ToGbk(exe.string()) + "旁边";
    if (!ec && status.type() != std::filesystem::file_type::directory)
        return "交换文件夹" + Utf8ToGbk(txt_dir.string()) + "不是文件夹";
    return "";
}

// What a person can do about a port that will not open.
std::string PortFaultText(int error) {
    switch (error) {
        case EADDRINUSE: return "已被其他程序占用";
        case EACCES: return "没有使用这个端口的权限";
        default: return zentor::Utf8ToGbk(std::strerror(error));
    }
}

int Serve(int argc, char** argv) {
    using namespace zentor;
    OpenConverters();

    const auto link_dir = LinkDir();
    if (const std::string why = PrepareLinkDir(link_dir); !why.empty()) {
        ShowMessage(why);
        return 1;
    }
    InstanceLock lock(link_dir);
    switch (lock.outcome()) {
        case InstanceLock::Outcome::kHeld: break;
        case InstanceLock::Outcome::kTaken: return 0;  // another gateway serves this link: leave silently
        case InstanceLock::Outcome::kFailed: ShowMessage(lock.why()); return 1;
    }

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
    std::string refused;
    const auto settings = GatewaySettings::FromEnvironment(refused);
    if (!settings) {
        ShowMessage(refused);
        return 2;
    }

    GatewayContext ctx;
    const auto exe = ExePath();
    ctx.txt_dir = exe.parent_path() / "TXT";
    ctx.settings = *settings;
    if (const std::string fault = ExchangeFolderFault(ctx.txt_dir, exe); !fault.empty()) {
        ShowMessage(fault);
        return 1;
    }
    // The link lock keeps out gateways of the same link folder only: two link folders (another
    // XDG_RUNTIME_DIR) may meet in one TXT, where each would take the other's files. Taken
    // before anything in TXT is touched.
    InstanceLock exchange_lock(ctx.txt_dir);
    switch (exchange_lock.outcome()) {
        case InstanceLock::Outcome::kHeld: break;
        case InstanceLock::Outcome::kTaken:
            ShowMessage("交换文件夹" + Utf8ToGbk(ctx.txt_dir.string()) + "已由另一个网关使用");
            return 1;
        case InstanceLock::Outcome::kFailed: ShowMessage(exchange_lock.why()); return 1;
    }

    // Under the link lock no other gateway of this folder is alive: a gateway's window left
    // there was left by a kill.
    SweepStaleGatewayWindows(link_dir);
    const int64_t own = kFirstGatewayHandle + static_cast<int64_t>(getpid());
    HostLinkWindow window(link_dir, own);
    const int64_t host_wnd = debug ? own : host;

    // Under both locks, so no running gateway's file is taken; before serving, so no write of
    // this run has begun.
    for (const auto& line : RemoveLeftoverTemporaries(ctx.txt_dir, OwnFiles())) ShowMessage(line);
    HostPoster poster(WindowPath(link_dir, host_wnd));
    ctx.post_host = [&poster](int64_t code) { poster.Post(code); };
    // A status holds CONN.txt for the host from the moment its 97 has left.
    StatusReporter status(ctx.txt_dir, [&poster](int64_t code, std::function<void()> gone) {
        poster.Post(code, std::move(gone));
    });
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
    if (int error = 0; !gateway.Listen(&error)) {
        ShowMessage("端口" + std::to_string(ctx.settings.port) + "无法打开：" + PortFaultText(error));
        return 1;
    }
    if (!debug) poster.Post(own);
    gateway.Run(g_wake_fd);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!HoldStandardDescriptors()) return 1;  // nowhere to say it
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
