// The LCD library of the WebPrime device. Its LCD has no port name, so the device map names
// its device under the key WEBPRIME. Results are 1 for success and 0 for failure. Bytes
// written to the device:
//   ConnectLCD():            opens the device, writes 1B 40 (initialise)
//   SetBL(v):                1B 42 v       (backlight: v = 0 off, other values on, as one byte)
//   SendDataToLCD(l1..l6):   0C, then for each line i = 1..6: 1F 24 01 i and the line's bytes
//   DisConnectLCD():         0C, then releases the device
// Every entry but ConnectLCD gives 0 while the device is not connected.
#pragma once

#include <cstdint>
#include <memory>

#include "tollmere/system/device_map.h"
#include "tollmere/system/device_port.h"
#include "tollmere/system/event_tap.h"

namespace tollmere {

class WebPrimeLcd {
public:
    explicit WebPrimeLcd(DeviceMap map, EventTap* tap = nullptr);

    std::int32_t ConnectLCD();
    std::int32_t DisConnectLCD();
    std::int32_t SetBL(std::int16_t val);
    std::int32_t SendDataToLCD(const char* l1, const char* l2, const char* l3, const char* l4,
                               const char* l5, const char* l6);

private:
    DeviceMap map_;
    EventTap* tap_;
    std::unique_ptr<DevicePort> port_;
};

}  // namespace tollmere
