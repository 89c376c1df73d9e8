#include "tollmere/system/vfd_display.h"

#include <string>

namespace tollmere {

VfdDisplay::VfdDisplay(DeviceMap map) : map_(std::move(map)) {}

std::int16_t VfdDisplay::VOpenPort(const char* cport) {
    if (cport == nullptr) return 0;
    SerialLine line;
    line.baud = 9600;
    line.data_bits = 8;
    line.parity = Parity::kNone;
    line.stop_bits = StopBits::kOne;
    auto port = DevicePort::open(map_, cport, true);
    if (!port || !port->configure(line)) return 0;
    const std::int16_t handle = next_++;
    open_.emplace(handle, std::move(port));
    return handle;
}

void VfdDisplay::VPrintString(std::int16_t hcomm, const char* sstr) {
    const auto it = open_.find(hcomm);
    if (it == open_.end()) return;
    it->second->write("\x0c" + std::string(sstr == nullptr ? "" : sstr));
}

}  // namespace tollmere
