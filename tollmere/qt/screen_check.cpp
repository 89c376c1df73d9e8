#include "tollmere/qt/screen_check.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace tollmere {
namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

ScreenCheck check_screen() {
    ScreenCheck check;
    const std::string platform = variable("QT_QPA_PLATFORM");
    // Drawn where nobody sees it: a window there would wait for a person who never comes.
    if (platform.rfind("offscreen", 0) == 0 || platform.rfind("minimal", 0) == 0) return check;
    if (!platform.empty() && platform.rfind("xcb", 0) != 0) {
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
    if (!check.available) check.problem = "cannot reach the display \"" + display + "\"";
    return check;
}

}  // namespace tollmere
