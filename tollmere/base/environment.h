// The environment record the runtime fills on request. The serial-port set-up reads the
// members at positions 5 and 6 (counted from 0) to choose how a port's speed is set:
// 5 = 0 and 6 = 4: the serial helper library; 5 = 0 otherwise: the mode line applied
// in-process; 5 not 0: the mode line alone, without opening the port.
#pragma once

#include <cstdint>

namespace tollmere {

struct Environment {
    std::int16_t cpu_bits = 0;          // 0: 64 on this platform
    std::int16_t os_type = 0;           // 1: 1 = Linux
    std::int16_t os_major = 0;          // 2: kernel version
    std::int16_t os_minor = 0;          // 3
    std::int16_t os_patch = 0;          // 4
    std::int16_t port_mode_only = 0;    // 5: not 0 = a port is set up by the mode line alone
    std::int16_t serial_interface = 0;  // 6: 4 = the serial helper library sets the speed

    // The member at a position counted from 0; 0 outside the record.
    std::int16_t member(int position) const;
};

// Fills `env` with this machine's facts; 1 on success, -1 on failure.
int get_environment(Environment& env);

}  // namespace tollmere
