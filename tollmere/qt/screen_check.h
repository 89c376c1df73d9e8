// Whether this session has a screen to show a window on, asked before Qt starts and never longer
// than its bounds: Qt ends the whole program when it cannot reach its display and waits for ever
// on one that accepts the connection and never answers, so the display is first asked in a child
// process, bounded, and so is the platform plug-in Qt will start (the one QT_QPA_PLATFORM names, in
// any letter case, else the X one for DISPLAY): one not installed, or one that cannot show the
// window here (a frame buffer or EGL device that is not there, a platform of Vulkan surfaces only)
// is found before Qt meets it. The offscreen and minimal platforms show nothing to a person,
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
