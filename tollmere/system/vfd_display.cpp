/*
 * Implements the VFD display entries. VOpenPort opens a port at 9600 baud, 8N1, and files it in
 * open_ under a new handle together with its upper-cased name. VPrintString looks up that handle
 * and writes a clear byte followed by the text.
 */
#include "tollmere/system/vfd_display.h"

#include <string>

#include "tollmere/base/text.h"

namespace tollmere {

VfdDisplay::VfdDisplay(DeviceMap map, EventTap* tap) : map_(std::move(map)), tap_(tap) {}

std::int16_t VfdDisplay::VOpenPort(const char* cport) {
    if (cport == nullptr) return 0;
    tap_record(tap_, std::string("VOpenPort ") + cport);
    // The names are compared upper-cased, so "com1" and "COM1" refer to the same entry, and both
    // are dropped before reopening.
    const std::string name = upper(cport);
    for (auto it = open_.begin(); it != open_.end();) {
        if (it->second.name == name)
            it = open_.erase(it);
        else
            ++it;
    }
    SerialLine line;
    line.baud = 9600;
    line.data_bits = 8;
    line.parity = Parity::kNone;
    line.stop_bits = StopBits::kOne;
    auto port = DevicePort::open(map_, cport, true);
    if (!port || !port->configure(line)) return 0;
    // next_ only increases, so handles are never reused within one VfdDisplay.
    const std::int16_t handle = next_++;
    open_.emplace(handle, OpenPort{std::move(port), name});
    return handle;
}

void VfdDisplay::VPrintString(std::int16_t hcomm, const char* sstr) {
    // A null text counts as empty, so only the clear byte 0C is written.
    const std::string text = sstr == nullptr ? "" : sstr;
    tap_record(tap_, "VPrintString " + std::to_string(hcomm) + ": " + hex_bytes(text));
    const auto it = open_.find(hcomm);
    // An unknown handle is still recorded by the tap but writes nothing.
    if (it == open_.end()) return;
    it->second.port->write("\x0c" + text);
}

}  // namespace tollmere
