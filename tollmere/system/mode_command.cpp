/*
 * Parses a mode command word by word with next_word and hands the settings text to
 * parse_serial_line. The result is applied by opening the named port and configuring it, and the
 * port closes again when run_mode_command returns.
 */
#include "tollmere/system/mode_command.h"

#include <cctype>

#include "tollmere/system/device_port.h"

namespace tollmere {

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Splits off the first blank-separated word of `rest`.
std::string next_word(std::string& rest) {
    const auto start = rest.find_first_not_of(" \t");
    if (start == std::string::npos) {
        rest.clear();
        return "";
    }
    const auto end = rest.find_first_of(" \t", start);
    std::string word = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The rest keeps its leading blank: "  mode COM1: 9600" yields "mode" and leaves " COM1:
    // 9600".
    rest = end == std::string::npos ? "" : rest.substr(end);
    return word;
}

}  // namespace

std::optional<ModeCommand> parse_mode_command(const std::string& command) {
    std::string rest = command;
    // Lower-cased so "MODE.COM" also matches.
    const std::string program = lower(next_word(rest));
    if (program != "mode" && program != "mode.com") return std::nullopt;
    ModeCommand parsed;
    parsed.port = next_word(rest);
    // Only one trailing colon goes: "COM1:" becomes "COM1", and a lone ":" leaves an empty port,
    // which is refused.
    if (!parsed.port.empty() && parsed.port.back() == ':') parsed.port.pop_back();
    if (parsed.port.empty()) return std::nullopt;
    const auto line = parse_serial_line(rest);
    if (!line) return std::nullopt;
    parsed.line = *line;
    return parsed;
}

std::uint32_t run_mode_command(const DeviceMap& map, const ModeCommand& command) {
    // Only serial ports take line settings, as with the original command.
    if (lower(command.port).rfind("com", 0) != 0) return kModeFailed;
    const auto port = DevicePort::open(map, command.port, true);
    if (!port || !port->is_serial_line()) return kModeFailed;
    return port->configure(command.line) ? kModeOk : kModeFailed;
}

}  // namespace tollmere
