/*
 * Reads the pause afresh from the INI file on each call and replaces an unusable value with a
 * fixed one.
 */
#include "tollmere/receipt/byte_pause.h"

#include "tollmere/runtime/ini_file.h"

namespace tollmere {

std::int32_t print_time_pause(const std::string& initfile) {
    const long ms = profile_int(initfile, "pos", "print_time", 0);
    // Example: print_time 12 gives 12 ms, while 40 or -3 gives 8 ms.
    return (ms < 0 || ms >= 40) ? 8 : static_cast<std::int32_t>(ms);
}

}  // namespace tollmere
