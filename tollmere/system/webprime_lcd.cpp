/*
 * Keeps at most one DevicePort in port_, from ConnectLCD until DisConnectLCD. SetBL and
 * SendDataToLCD write to it and return 0 when it is absent. Each entry records itself to the tap
 * before touching the device.
 */
#include "tollmere/system/webprime_lcd.h"

#include <string>

namespace tollmere {

WebPrimeLcd::WebPrimeLcd(DeviceMap map, EventTap* tap) : map_(std::move(map)), tap_(tap) {}

std::int32_t WebPrimeLcd::ConnectLCD() {
    tap_record(tap_, "ConnectLCD");
    // The old port is dropped first, so a failed reconnect leaves the object disconnected rather
    // than holding the previous device.
    port_.reset();
    const auto device = map_.library_device("WEBPRIME");
    if (!device) return 0;
    auto port = DevicePort::open_path(*device, true);
    // The port is kept only if the initialise bytes were written.
    if (!port || !port->write("\x1b\x40")) return 0;
    port_ = std::move(port);
    return 1;
}

std::int32_t WebPrimeLcd::DisConnectLCD() {
    tap_record(tap_, "DisConnectLCD");
    if (!port_) return 0;
    const bool ok = port_->write("\x0c");
    // The port is released even when the clear write failed, and then 0 is returned.
    port_.reset();
    return ok ? 1 : 0;
}

std::int32_t WebPrimeLcd::SetBL(std::int16_t val) {
    tap_record(tap_, "SetBL " + std::to_string(val));
    if (!port_) return 0;
    // Only the low byte of val is sent, so 256 goes out as 00 and turns the backlight off.
    return port_->write(std::string{'\x1b', 'B', static_cast<char>(val)}) ? 1 : 0;
}

std::int32_t WebPrimeLcd::SendDataToLCD(const char* l1, const char* l2, const char* l3, const char* l4,
                                        const char* l5, const char* l6) {
    const char* lines[] = {l1, l2, l3, l4, l5, l6};
    // The hex dump of the six lines is built only when a tap exists.
    if (tap_ != nullptr) {
        std::string call = "SendDataToLCD:";
        for (const char* line : lines) call += " [" + hex_bytes(line == nullptr ? "" : line) + "]";
        tap_->record(call);
    }
    if (!port_) return 0;
    std::string bytes = "\x0c";
    for (int i = 0; i < 6; ++i) {
        // Row i + 1 is selected before each line; for i = 0 the bytes are 1F 24 01 01. A null line
        // still gets its cursor command but adds no bytes.
        bytes += std::string{'\x1f', '\x24', '\x01', static_cast<char>(i + 1)};
        bytes += lines[i] == nullptr ? "" : lines[i];
    }
    return port_->write(bytes) ? 1 : 0;
}

}  // namespace tollmere
