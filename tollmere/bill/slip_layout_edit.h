// A layout edit on a bill slip (the line's width, the logo, the paper size, the zoom) that the
// layout refuses leaves the slip as it was and says so in one line on stderr, naming the
// statement and the layout's error: these edits come from the settings, and a logo name or a
// zoom there never stops a slip.
#pragma once

#include <string>

namespace tollmere {

class DataStore;

void edit_slip_layout(DataStore& slip, const std::string& statement);

}  // namespace tollmere
