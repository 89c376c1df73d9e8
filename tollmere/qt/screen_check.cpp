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
#include <functional>
#include <string>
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

// Qt matches platform names in any letter case, so each test of a name here does too.
bool same_platform(const std::string& name, const char* platform) {
    return QString::fromStdString(name).compare(QLatin1String(platform), Qt::CaseInsensitive) == 0;
}

// The platform Qt starts on the display DISPLAY names when QT_QPA_PLATFORM names none.
constexpr const char* kDisplayPlatform = "xcb";

// How long a platform may take to start in the trial child before it counts as hanging.
constexpr std::chrono::seconds kPlatformTrialBound{10};
// How long an X display may take to answer a connection. A server answers at once; one that has
// said nothing by then (stopped, or a listener that never speaks) is taken for one that will not.
constexpr std::chrono::seconds kDisplayAnswerBound{5};
constexpr std::chrono::milliseconds kTrialPoll{20};

enum class Trial { Succeeded, Failed, Unanswered };

// Runs `trial` in a child process: Succeeded when the child ended by itself with status 0,
// Unanswered when it was still running at `bound` (it is then killed, so whatever it waits for,
// the caller does not), Failed otherwise (an abort too). Its output goes nowhere and an abort
// leaves no core behind.
Trial run_trial(const std::function<int()>& trial, std::chrono::seconds bound) {
    const pid_t child = fork();
    if (child < 0) return Trial::Failed;
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        _exit(trial());
    }
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Trial::Succeeded : Trial::Failed;
        if (done < 0 && errno != EINTR) return Trial::Failed;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(kTrialPoll);
    }
    kill(child, SIGKILL);
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return Trial::Unanswered;
}

// Starts the platforms of QT_QPA_PLATFORM in a child process, as the window would: Qt ends the
// program (abort) when a plug-in finds no device of its kind, and some wait for one for ever, so
// only a child that got its application up and ended by itself, within the bound, means the
// window can be shown here. Qt goes on along the list past a plug-in that finds no device
// ("xcb;offscreen" with no X server), so what counts is the platform that really started.
bool platform_starts() {
    const Trial trial = run_trial(
        [] {
            int argc = 1;
            char name[] = "tollmere";
            char* argv[] = {name, nullptr};
            QApplication application(argc, argv);
            if (unseen_platform(QGuiApplication::platformName())) return 1;
            if (QGuiApplication::screens().isEmpty()) return 1;
            // The editor's window made for real (not shown), as far as the platform takes it.
            QWidget window;
            (void)window.winId();
            if (window.windowHandle() == nullptr || window.windowHandle()->handle() == nullptr) return 1;
            QCoreApplication::processEvents();
            return 0;
        },
        kPlatformTrialBound);
    return trial == Trial::Succeeded;
}

// "" when the X display answers a connection, else the line's text. The connection is the one Qt
// would open: a display that refuses fails it at once, but one that accepts it and never answers
// would hold xcb_connect for ever, so it is made in a child and given up at the bound.
std::string display_problem(const std::string& display) {
    const Trial trial = run_trial(
        [&] {
            xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
            const int error = xcb_connection_has_error(connection);
            xcb_disconnect(connection);
            return error == 0 ? 0 : 1;
        },
        kDisplayAnswerBound);
    if (trial == Trial::Succeeded) return "";
    if (trial == Trial::Unanswered)
        return "显示器\"" + display + "\"在" + std::to_string(kDisplayAnswerBound.count()) + "秒内没有应答";
    return "无法连接显示器\"" + display + "\"";
}

}  // namespace

ScreenCheck check_screen() {
    ScreenCheck check;
    const std::string platforms = variable("QT_QPA_PLATFORM");
    const std::string display = variable("DISPLAY");
    // Named by nobody, the platform is Qt's own choice for a display: the X one.
    if (platforms.empty() && display.empty()) return check;
    const std::string named = platforms.empty() ? std::string(kDisplayPlatform) : platforms;
    // Qt ends the program when it finds none of the plug-ins named: say so and go on.
    const std::string platform = chosen_platform(named);
    if (platform.empty()) {
        check.problem = "Qt平台插件\"" + named + "\"未安装";
        return check;
    }
    if (unseen_platform(QString::fromStdString(platform))) return check;
    // A display that never answers would hold the X platform's start for ever; it is asked first,
    // bounded, and the text says which display it was.
    if (same_platform(platform, kDisplayPlatform) && !display.empty()) {
        check.problem = display_problem(display);
        if (!check.problem.empty()) return check;
    }
    if (platforms.empty()) {
        check.available = true;
        return check;
    }
    // It draws only windows of Vulkan surfaces, none of the editor's widgets, and the editor
    // would wait on it for a person who sees nothing.
    check.available = !same_platform(platform, "vkkhrdisplay") && platform_starts();
    if (!check.available) check.problem = "Qt平台\"" + platforms + "\"无法显示窗口";
    return check;
}

}  // namespace tollmere
