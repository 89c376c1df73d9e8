/*
 * Records each command line on the tap before parsing, so refused lines are recorded too; only a
 * line that parses as a mode command is run, in-process against the device map.
 */
#include "tollmere/system/command_runner.h"

#include "tollmere/system/mode_command.h"

namespace tollmere {

CommandRunner::CommandRunner(DeviceMap map, EventTap* tap) : map_(std::move(map)), tap_(tap) {}

std::uint16_t CommandRunner::RunWait(const char* command, std::uint16_t /*style*/) {
    if (command == nullptr) return kRunRefused;
    tap_record(tap_, std::string("RunWait ") + command);
    const auto mode = parse_mode_command(command);
    if (!mode) return kRunRefused;
    return static_cast<std::uint16_t>(run_mode_command(map_, *mode));
}

}  // namespace tollmere
