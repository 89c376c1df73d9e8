// The system's "mode" command for serial ports, parsed and applied in-process: no shell and no
// outside program ever runs. "mode.com COM1 9600,n,8,1" (or "mode COM1: baud=9600 parity=n
// data=8 stop=1") opens the mapped port exclusively, changes what the line names and leaves
// the rest of the port's settings as they were.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tollmere/system/device_map.h"
#include "tollmere/system/serial_line.h"

namespace tollmere {

struct ModeCommand {
    std::string port;  // as written, without a trailing colon
    SerialLine line;
};

// Nothing unless the text is a mode command for one port with settings that parse.
std::optional<ModeCommand> parse_mode_command(const std::string& command);

// Exit codes of the command, as a command runner reports them.
constexpr std::uint32_t kModeOk = 0;
constexpr std::uint32_t kModeFailed = 1;

// Runs a parsed command on the port `map` names: kModeFailed when the port is unknown, held
// by someone else, not a serial line, or refuses the settings.
std::uint32_t run_mode_command(const DeviceMap& map, const ModeCommand& command);

}  // namespace tollmere
