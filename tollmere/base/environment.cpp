/*
 * Fills the environment record from the running machine and reads its members back by position, in
 * the same order as the record's fields.
 */
#include "tollmere/base/environment.h"

#include <sys/utsname.h>

#include <cstdio>

namespace tollmere {

std::int16_t Environment::member(int position) const {
    switch (position) {
        case 0: return cpu_bits;
        case 1: return os_type;
        case 2: return os_major;
        case 3: return os_minor;
        case 4: return os_patch;
        case 5: return port_mode_only;
        case 6: return serial_interface;
        default: return 0;
    }
}

int get_environment(Environment& env) {
    env = Environment{};
    env.cpu_bits = std::int16_t(sizeof(void*) * 8);
    env.os_type = 1;
    utsname u{};
    // When uname fails, the record keeps only the bit width and system type already set.
    if (uname(&u) != 0) return -1;
    int major = 0, minor = 0, patch = 0;
    // A release such as "5.15.0-91-generic" reads as 5, 15 and 0; parts sscanf cannot match stay
    // 0.
    std::sscanf(u.release, "%d.%d.%d", &major, &minor, &patch);
    env.os_major = std::int16_t(major);
    env.os_minor = std::int16_t(minor);
    env.os_patch = std::int16_t(patch);
    // Ports are opened and set in-process, with the mode line parsed by the port layer.
    env.port_mode_only = 0;
    env.serial_interface = 0;
    return 1;
}

}  // namespace tollmere
