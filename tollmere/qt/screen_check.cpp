#include "tollmere/qt/screen_check.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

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
    // Drawn where nobody sees it: a window there would wait for a person who never comes.
    if (platform == "offscreen" || platform == "minimal") return check;
    if (!platform.empty() && platform != "xcb") {
        check.available = true;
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
