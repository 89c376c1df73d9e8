// The command runner library's RunWait: runs a command line and returns its exit code when it
// has ended. The library only ever hands it the "mode.com" line of the serial-port set-up, so
// that is the one command it knows, and it runs it in-process. Any other command line is
// refused with kRunRefused and nothing is started: a text composed from settings never
// reaches a shell or a program.
#pragma once

#include <cstdint>
#include <string>

#include "tollmere/system/device_map.h"
#include "tollmere/system/event_tap.h"

namespace tollmere {

constexpr std::uint16_t kRunRefused = 9009;  // the original's "not recognised as a command"

class CommandRunner {
public:
    explicit CommandRunner(DeviceMap map, EventTap* tap = nullptr);

    // `style` (the window style) means nothing without windows and is not looked at.
    std::uint16_t RunWait(const char* command, std::uint16_t style);

private:
    DeviceMap map_;
    EventTap* tap_;
};

}  // namespace tollmere
