// The tollmere executable: the library run as its own application. Exit status 0 after the
// window has closed (a pre-bill request: the pre-bill printed), 1 when a named start-up file
// could not be read or the database connection failed, 2 when a routine failed, the settings
// editor could not read the terminals table or its report could not be written, 3 when a
// pre-bill request printed nothing; the message of each failure is on stderr. `--help` prints
// how to call it and starts nothing.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "tollmere/base/charset.h"
#include "tollmere/base/entry_point.h"
#include "tollmere/bill/w_tollmere.h"
#include "tollmere/frame/application.h"
#include "tollmere/runtime/runtime.h"

#ifdef TOLLMERE_WITH_QT
#include "tollmere/qt/screen_check.h"
#include "tollmere/qt/terminal_printer_editor_view.h"
#endif

namespace {

// A standard descriptor that is closed at start would go to the next file opened (a port, the
// registry, a lock file) and the report or a message would be written into it: each closed one
// is held by /dev/null instead. True when standard output was one of them.
bool hold_closed_standard_descriptors() {
    bool stdout_closed = false;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        if (fd == STDOUT_FILENO) stdout_closed = true;
        const int held = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (held != fd && held >= 0) close(held);
    }
    return stdout_closed;
}

// Why what was written to standard output (errno set to 0 before) did not get there, or 0: a
// standard output closed at start is /dev/null, where every write succeeds and reaches nobody.
int stdout_failure(bool stdout_closed) {
    if (stdout_closed) return EBADF;
    if (std::cout) return 0;
    return errno != 0 ? errno : EIO;
}

// How to call the program, for `--help`.
const char* const kUsage =
    "用法: tollmere [桌号,工号,点菜机号]\n"
    "  不带参数            打开点菜机打印机设置窗口(没有屏幕时以文字显示)\n"
    "  桌号,工号,点菜机号  打印该餐桌的预打结账单,例如: tollmere A01,001,1\n"
    "在当前目录读取设置文件Ormbelv4.ini;注册表文件为$TOLLMERE_REGISTRY(默认/etc/tollmere/registry.ini),\n"
    "设备映射文件为$TOLLMERE_DEVICES。\n"
    "退出状态: 0 完成; 1 启动文件无法使用或无法连接数据库; 2 程序出错; 3 预打结账单没有打印\n";

int run(int argc, char** argv) {
    const bool stdout_closed = hold_closed_standard_descriptors();
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        errno = 0;
        std::cout << tollmere::gbk_to_utf8(kUsage) << std::flush;
        const int error = stdout_failure(stdout_closed);
        if (error == 0) return 0;
        std::cerr << tollmere::gbk_to_utf8("tollmere: 无法把用法写到标准输出: ") << std::strerror(error) << std::endl;
        return 2;
    }

    tollmere::Runtime runtime;

    std::string parameter;
    for (int i = 1; i < argc; ++i) parameter += (i > 1 ? " " : "") + tollmere::utf8_to_gbk(argv[i]);
    runtime.set_command_parm(parameter);
    // Without a comma the window is the settings editor, whatever the parameter says; a person
    // who meant a pre-bill (blanks for commas) is told, not left wondering why nothing printed.
    const bool pre_bill = tollmere::asks_for_pre_bill(parameter);
    if (!parameter.empty() && !pre_bill)
        std::cerr << "tollmere: "
                  << tollmere::gbk_to_utf8("参数\"" + parameter + "\"不是预打结账单的请求(桌号,工号,点菜机号,以逗号分隔),打开设置窗口")
                  << std::endl;

    // Inside the development environment the runtime reports no application handle.
    const char* development = std::getenv(tollmere::kDevelopmentEnvironmentVariable);
    const bool inside_development = development && std::string(development) == "1";
    runtime.set_handle(inside_development ? 0 : static_cast<long>(getpid()));

    // The settings editor is a window only where there is a screen; elsewhere (a console, a
    // test, the demo, a display that does not answer) it reports what it shows and closes, so
    // nothing waits for a person. A pre-bill shows nothing, so it never waits for a display.
    bool screen = false;
    std::string no_screen;
#ifdef TOLLMERE_WITH_QT
    if (!pre_bill) {
        const tollmere::ScreenCheck check = tollmere::check_screen();
        screen = check.available;
        no_screen = check.problem;
    }
#endif
    std::string pre_bill_failure;
    int report_error = 0;
    bool grid_unread = false;
    tollmere::Application app(runtime, tollmere::Registry::from_environment(), [&](tollmere::Globals& g) {
        tollmere::w_tollmere window(g);
#ifdef TOLLMERE_WITH_QT
        if (screen) window.set_view(tollmere::show_settings_editor);
#endif
        window.open();
        if (window.mode() == tollmere::w_tollmere::Mode::PreBill) {
            pre_bill_failure = window.pre_bill_result();
            return;
        }
        // The message box has said why the grid could not be read; no report of an empty one.
        if (!window.grid_read()) {
            grid_unread = true;
            return;
        }
        if (screen && window.mode() == tollmere::w_tollmere::Mode::SettingsEditor) return;
        if (!no_screen.empty()) std::cerr << "tollmere: " << tollmere::gbk_to_utf8(no_screen + "，设置以文字显示") << std::endl;
        errno = 0;
        std::cout << window.view_text() << std::flush;
        report_error = stdout_failure(stdout_closed);
    });

    int status = 2;
    tollmere::at_entry_point(runtime.messages(), app.name(), [&] { status = app.open(parameter) ? 0 : 1; });
    if (status == 0 && !pre_bill_failure.empty()) {
        std::cerr << tollmere::gbk_to_utf8(pre_bill_failure) << std::endl;
        status = 3;
    }
    if (status == 0 && grid_unread) status = 2;
    if (status == 0 && report_error != 0) {
        std::cerr << tollmere::gbk_to_utf8("tollmere: 无法把报告写到标准输出: ") << std::strerror(report_error)
                  << std::endl;
        status = 2;
    }
    tollmere::at_entry_point(runtime.messages(), app.name(), [&] { app.close(); });
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // What fails outside the two routines (start-up itself) ends the run as a failed routine
    // does, with its text on stderr, never as an abort.
    try {
        return run(argc, argv);
    } catch (...) {
        std::cerr << "tollmere: " << tollmere::gbk_to_utf8(tollmere::failure_text()) << std::endl;
        return 2;
    }
}
