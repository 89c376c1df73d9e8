// Whether this session has a screen to show a window on, asked before Qt starts: Qt ends the
// whole program when it cannot reach its display, so a display named but unreachable must be
// found here first, and so must a platform plug-in named by QT_QPA_PLATFORM that is not
// installed, or one that cannot show the window here (a frame buffer or EGL device that is not
// there, a display that does not answer, a platform of Vulkan surfaces only): such a platform is
// first started in a child process with the window made, bounded, so its abort or its endless
// wait ends only the child. The offscreen and minimal platforms show nothing to a person,
// whether named or reached by Qt going down the list from a plug-in that could not start.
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
