/*
 * Drives the customer display over one kept serial port. HSOpenDComm replaces that port; every
 * other entry records itself in the tap before writing its bytes through send, which fails while
 * no port is open.
 */
#include "tollmere/system/hs_display.h"

#include <cstring>
#include <string>

namespace tollmere {

HsDisplay::HsDisplay(DeviceMap map, EventTap* tap) : map_(std::move(map)), tap_(tap) {}

bool HsDisplay::HSOpenDComm(std::int16_t nport, std::int16_t nparity) {
    tap_record(tap_, "HSOpenDComm " + std::to_string(nport) + " " + std::to_string(nparity));
    // The old port is dropped first, even when the arguments are refused, so it cannot block an
    // exclusive reopen of the same COM port.
    port_.reset();
    if (nport < 1 || nport > 8 || nparity < 0 || nparity > 4) return false;
    SerialLine line;
    line.baud = 9600;
    line.data_bits = 8;
    line.parity = static_cast<Parity>(nparity);
    line.stop_bits = StopBits::kOne;
    auto port = DevicePort::open(map_, "COM" + std::to_string(nport), true);
    if (!port || !port->configure(line)) return false;
    port_ = std::move(port);
    return true;
}

bool HsDisplay::VG210A_Init() {
    tap_record(tap_, "VG210A_Init");
    return send("\x1b\x40");
}

bool HsDisplay::VG210A_Cls() {
    tap_record(tap_, "VG210A_Cls");
    return send("\x0c");
}

bool HsDisplay::VG210A_Display(std::int16_t nlines, const char* pstr, std::int16_t nlength) {
    std::string text = pstr == nullptr ? "" : pstr;
    tap_record(tap_, "VG210A_Display " + std::to_string(nlines) + " " + std::to_string(nlength) + ": " +
                         hex_bytes(text));
    if (nlength < 0) return false;
    // Truncates or pads with blanks: text "AB" with length 4 sends "AB  ".
    text.resize(static_cast<std::size_t>(nlength), ' ');
    return send(std::string{'\x1f', '\x24', '\x01', static_cast<char>(nlines)} + text);
}

bool HsDisplay::send(const std::string& bytes) { return port_ && port_->write(bytes); }

}  // namespace tollmere
