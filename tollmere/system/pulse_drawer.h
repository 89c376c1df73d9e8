// The pulse cash-drawer library: opend(t1, t2, port) pulses the drawer wired to the port at
// the I/O address `port` (the PC addresses: 0x378 = LPT1, 0x278 = LPT2, 0x3BC = LPT3,
// 0x3F8 = COM1, 0x2F8 = COM2, 0x3E8 = COM3, 0x2E8 = COM4), holding it t1 ms on and t2 ms off.
// Bytes written to that port: the drawer-pulse command 1B 70 00 n1 n2, where n1 and n2 are
// t1 and t2 in units of 2 ms, each held to 0..255. Result: 1 when the pulse was written,
// 0 for an unknown address or a port that cannot be opened.
#pragma once

#include <cstdint>

#include "tollmere/system/device_map.h"

namespace tollmere {

class PulseDrawer {
public:
    explicit PulseDrawer(DeviceMap map);

    std::int16_t opend(std::int32_t t1, std::int32_t t2, std::int32_t port);

private:
    DeviceMap map_;
};

}  // namespace tollmere
