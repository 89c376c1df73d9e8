// The VFD customer-display library: VOpenPort opens a port by name (as the device map knows
// it) at 9600 baud, 8 data bits, no parity, 1 stop bit, keeps it and returns a handle of 1 or
// more, or 0 when the port cannot be opened. VPrintString shows a text on the display of a
// handle by writing 0C (clear) followed by the text's bytes; an unknown handle writes nothing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "tollmere/system/device_map.h"
#include "tollmere/system/device_port.h"

namespace tollmere {

class VfdDisplay {
public:
    explicit VfdDisplay(DeviceMap map);

    std::int16_t VOpenPort(const char* cport);
    void VPrintString(std::int16_t hcomm, const char* sstr);

private:
    DeviceMap map_;
    std::map<std::int16_t, std::unique_ptr<DevicePort>> open_;
    std::int16_t next_ = 1;
};

}  // namespace tollmere
