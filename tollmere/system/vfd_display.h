// The VFD customer-display library: VOpenPort opens a port by name (as the device map knows
// it) at 9600 baud, 8 data bits, no parity, 1 stop bit, keeps it and returns a handle of 1 or
// more, or 0 when the port cannot be opened. Opening a port that one of its handles already
// holds releases that handle first, so a second start-up gets the port again instead of being
// refused by its own earlier open. VPrintString shows a text on the display of a handle by
// writing 0C (clear) followed by the text's bytes; an unknown handle writes nothing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "tollmere/system/device_map.h"
#include "tollmere/system/device_port.h"
#include "tollmere/system/event_tap.h"

namespace tollmere {

class VfdDisplay {
public:
    explicit VfdDisplay(DeviceMap map, EventTap* tap = nullptr);

    std::int16_t VOpenPort(const char* cport);
    void VPrintString(std::int16_t hcomm, const char* sstr);

private:
    struct OpenPort {
        std::unique_ptr<DevicePort> port;
        std::string name;  // upper-cased
    };
    DeviceMap map_;
    EventTap* tap_;
    std::map<std::int16_t, OpenPort> open_;
    std::int16_t next_ = 1;
};

}  // namespace tollmere
