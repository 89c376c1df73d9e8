// The serial helper library: com_init opens the port "COM<n>" at a speed (8 data bits, no
// parity, 1 stop bit) and keeps it, exclusively, for com_send, which writes the first `lens`
// bytes of its buffer there as they are; com_rest releases the port. A second com_init
// releases the port the first one kept. The port stays the helper's until then, so the port
// routines cannot open the same port behind its back.
#pragma once

#include <cstdint>
#include <memory>

#include "tollmere/system/device_map.h"
#include "tollmere/system/event_tap.h"
#include "tollmere/system/device_port.h"

namespace tollmere {

class SerialHelper {
public:
    explicit SerialHelper(DeviceMap map, int write_timeout_ms = DevicePort::kDefaultWriteTimeoutMs,
                          EventTap* tap = nullptr);

    // True when the port is open at that speed. A number outside 1..8 or a speed the line
    // cannot take opens nothing and gives false.
    bool com_init(std::int16_t com, std::int16_t baud);
    // True when all `lens` bytes went out; false without an open port or for a negative length.
    bool com_send(const char* buf, std::int32_t lens);
    // Releases the port (true when one was open).
    bool com_rest();

    bool is_open() const { return port_ != nullptr; }

private:
    DeviceMap map_;
    int write_timeout_ms_;
    EventTap* tap_;
    std::unique_ptr<DevicePort> port_;
};

}  // namespace tollmere
