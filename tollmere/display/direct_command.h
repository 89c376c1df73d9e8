// The direct drivers' rule for a command built from a NULL text: the command is NULL, nothing
// is sent for it, and the commands after it still go out.
#pragma once

#include "tollmere/base/nullable.h"
#include "tollmere/display/display_port.h"

namespace tollmere {

inline void write_command(DisplayPort& port, const Text& command) {
    if (!command.is_null()) port.write(command.value());
}

}  // namespace tollmere
