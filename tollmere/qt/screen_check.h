// Whether this session has a screen to show a window on, asked before Qt starts: Qt ends the
// whole program when it cannot reach its display, so a display named but unreachable must be
// found here first, and so must a platform plug-in named by QT_QPA_PLATFORM that is not
// installed. A platform other than xcb (a VNC server, a frame buffer) needs no display; the
// offscreen and minimal ones show nothing to a person.
#pragma once

#include <string>

namespace tollmere {

struct ScreenCheck {
    bool available = false;
    // Why not, for one line on stderr; "" when no display was named at all (a console).
    std::string problem;
};

ScreenCheck check_screen();

}  // namespace tollmere
