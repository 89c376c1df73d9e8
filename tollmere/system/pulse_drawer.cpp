/*
 * Finds the port name for an I/O address in a fixed table, opens that port through the device map
 * on each call and writes the pulse; nothing stays open between calls.
 */
#include "tollmere/system/pulse_drawer.h"

#include <algorithm>
#include <string>

#include "tollmere/system/device_port.h"

namespace tollmere {

namespace {

struct PortAddress {
    std::int32_t address;
    const char* port;
};

constexpr PortAddress kAddresses[] = {
    {0x378, "LPT1"}, {0x278, "LPT2"}, {0x3BC, "LPT3"}, {0x3F8, "COM1"},
    {0x2F8, "COM2"}, {0x3E8, "COM3"}, {0x2E8, "COM4"},
};

// Halves with truncation, then clamps: 101 ms gives 50, 600 ms gives 255, a negative time gives 0.
char pulse_units(std::int32_t ms) { return static_cast<char>(std::clamp(ms / 2, 0, 255)); }

}  // namespace

PulseDrawer::PulseDrawer(DeviceMap map) : map_(std::move(map)) {}

std::int16_t PulseDrawer::opend(std::int32_t t1, std::int32_t t2, std::int32_t port) {
    const auto row = std::find_if(std::begin(kAddresses), std::end(kAddresses),
                                  [&](const PortAddress& a) { return a.address == port; });
    if (row == std::end(kAddresses)) return 0;
    auto device = DevicePort::open(map_, row->port, false);
    if (!device) return 0;
    // Built from a character list so the NUL byte stays in the five-byte command.
    const std::string pulse{'\x1b', 'p', '\0', pulse_units(t1), pulse_units(t2)};
    return device->write(pulse) ? 1 : 0;
}

}  // namespace tollmere
