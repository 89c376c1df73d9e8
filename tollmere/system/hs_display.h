// The VG210A customer-display library: HSOpenDComm opens "COM<nport>" at 9600 baud, 8 data
// bits, 1 stop bit and the parity `nparity` (0 none, 1 odd, 2 even, 3 mark, 4 space) and keeps
// it; the other entries write to that port and are false without it. Bytes written:
//   VG210A_Init():                 1B 40             (initialise)
//   VG210A_Cls():                  0C                (clear the screen)
//   VG210A_Display(n, text, len):  1F 24 01 n, then the first `len` bytes of the text, padded
//                                  with blanks when the text is shorter (cursor to column 1 of
//                                  line n, then the line)
// Each entry is true when its bytes went out.
#pragma once

#include <cstdint>
#include <memory>

#include "tollmere/system/device_map.h"
#include "tollmere/system/device_port.h"
#include "tollmere/system/event_tap.h"

namespace tollmere {

class HsDisplay {
public:
    explicit HsDisplay(DeviceMap map, EventTap* tap = nullptr);

    bool HSOpenDComm(std::int16_t nport, std::int16_t nparity);
    bool VG210A_Init();
    bool VG210A_Cls();
    bool VG210A_Display(std::int16_t nlines, const char* pstr, std::int16_t nlength);

private:
    bool send(const std::string& bytes);
    DeviceMap map_;
    EventTap* tap_;
    std::unique_ptr<DevicePort> port_;
};

}  // namespace tollmere
