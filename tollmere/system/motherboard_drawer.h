// The motherboard cash-drawer library (drawer types 1 to 4). A board's drawer has no port
// name, so the device map names its device under the key MBDRAWER; without that entry the
// library does nothing, as a board without a drawer would. Bytes written to the device, one
// short command per call (t is the drawer type as one byte):
//   initmbdrawer(t): 1B 49 t   ("ESC I t": prepare drawer type t)
//   openmbdrawer(t): 1B 4F t   ("ESC O t": pulse drawer type t)
// A type outside 1..4 writes nothing. Neither entry reports anything.
#pragma once

#include <cstdint>

#include "tollmere/system/device_map.h"

namespace tollmere {

class MotherboardDrawer {
public:
    explicit MotherboardDrawer(DeviceMap map);

    void initmbdrawer(std::int16_t itype);
    void openmbdrawer(std::int16_t itype);

private:
    void send(char command, std::int16_t itype);
    DeviceMap map_;
};

}  // namespace tollmere
