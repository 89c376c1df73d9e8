#include "tollmere/qt/screen_check.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QStringList>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace tollmere {
namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The folders Qt looks in for its platform plug-ins.
QStringList platform_folders() {
    QStringList folders;
    const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!own.isEmpty()) folders << own;
    for (const QString& path : QCoreApplication::libraryPaths()) folders << path + "/platforms";
    return folders;
}

// Whether a plug-in for the platform `name` is installed. The keys a plug-in serves are in its
// metadata, which Qt reads without loading the plug-in, so nothing of it runs here.
bool platform_installed(const std::string& name) {
    const QString key = QString::fromStdString(name);
    for (const QString& folder : platform_folders()) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList({"*.so"}, QDir::Files)) {
            const QJsonObject meta = QPluginLoader(dir.filePath(file)).metaData().value("MetaData").toObject();
            for (const auto& served : meta.value("Keys").toArray()) {
                if (served.toString().compare(key, Qt::CaseInsensitive) == 0) return true;
            }
        }
    }
    return false;
}

// The platform Qt will start: the first of QT_QPA_PLATFORM's list ("a;b", each with its options
// after ':') whose plug-in is installed; "" when none is.
std::string chosen_platform(const std::string& platforms) {
    std::size_t start = 0;
    while (start <= platforms.size()) {
        const std::size_t end = std::min(platforms.find(';', start), platforms.size());
        const std::string item = platforms.substr(start, end - start);
        const std::string name = item.substr(0, item.find(':'));
        if (!name.empty() && platform_installed(name)) return name;
        start = end + 1;
    }
    return "";
}

// Whether Qt's platform draws where nobody sees it: a window there would wait for a person who
// never comes.
bool unseen_platform(const QString& name) {
    return name.compare("offscreen", Qt::CaseInsensitive) == 0 || name.compare("minimal", Qt::CaseInsensitive) == 0;
}

// How long a platform may take to start in the trial child before it counts as hanging.
constexpr std::chrono::seconds kPlatformTrialBound{10};
constexpr std::chrono::milliseconds kPlatformTrialPoll{20};

// Starts the platforms of QT_QPA_PLATFORM in a child process, as the window would: Qt ends the
// program (abort) when a plug-in finds no device of its kind, and some wait for one for ever, so
// only a child that got its application up and ended by itself, within the bound, means the
// window can be shown here. Qt goes on along the list past a plug-in that finds no device
// ("xcb;offscreen" with no X server), so what counts is the platform that really started.
bool platform_starts() {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // Qt's own complaints would be lines beside ours; an abort leaves no core behind.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        int argc = 1;
        char name[] = "tollmere";
        char* argv[] = {name, nullptr};
        QApplication trial(argc, argv);
        if (unseen_platform(QGuiApplication::platformName())) _exit(1);
        if (QGuiApplication::screens().isEmpty()) _exit(1);
        // The editor's window made for real (not shown), as far as the platform takes it.
        QWidget window;
        (void)window.winId();
        if (window.windowHandle() == nullptr || window.windowHandle()->handle() == nullptr) _exit(1);
        QCoreApplication::processEvents();
        _exit(0);
    }
    const auto deadline = std::chrono::steady_clock::now() + kPlatformTrialBound;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0 && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(kPlatformTrialPoll);
    }
    kill(child, SIGKILL);
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return false;
}

}  // namespace

ScreenCheck check_screen() {
    ScreenCheck check;
    const std::string platforms = variable("QT_QPA_PLATFORM");
    std::string platform;
    if (!platforms.empty()) {
        // Qt ends the program when it finds none of the plug-ins named: say so and go on.
        platform = chosen_platform(platforms);
        if (platform.empty()) {
            check.problem = "Qt平台插件\"" + platforms + "\"未安装";
            return check;
        }
    }
    if (unseen_platform(QString::fromStdString(platform))) return check;
    if (!platform.empty()) {
        // It draws only windows of Vulkan surfaces, none of the editor's widgets, and the editor
        // would wait on it for a person who sees nothing.
        check.available = platform != "vkkhrdisplay" && platform_starts();
        if (!check.available) check.problem = "Qt平台\"" + platforms + "\"无法显示窗口";
        return check;
    }
    const std::string display = variable("DISPLAY");
    if (display.empty()) return check;
    // The same connection Qt would open; it fails at once, without waiting, when nothing
    // answers there.
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    check.available = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!check.available) check.problem = "无法连接显示器\"" + display + "\"";
    return check;
}

}  // namespace tollmere
