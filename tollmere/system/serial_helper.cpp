/*
 * Opens COM1 to COM8 at a given baud as 8N1, keeping the port for com_send until com_rest or the
 * next com_init; each call is recorded on the event tap.
 */
#include "tollmere/system/serial_helper.h"

#include <termios.h>

#include <string>

namespace tollmere {

SerialHelper::SerialHelper(DeviceMap map, int write_timeout_ms, EventTap* tap)
    : map_(std::move(map)), write_timeout_ms_(write_timeout_ms), tap_(tap) {}

bool SerialHelper::com_init(std::int16_t com, std::int16_t baud) {
    tap_record(tap_, "com_init " + std::to_string(com) + " " + std::to_string(baud));
    // Closing first means a failed init leaves no port open, so sends then fail.
    port_.reset();
    if (com < 1 || com > 8 || baud <= 0) return false;
    SerialLine line;
    line.baud = static_cast<std::uint32_t>(baud);
    line.data_bits = 8;
    line.parity = Parity::kNone;
    line.stop_bits = StopBits::kOne;
    termios probe{};
    // Tried on a scratch termios first, so a refused setting fails before any device opens.
    if (!apply_serial_line(line, probe)) return false;
    auto port = DevicePort::open(map_, "COM" + std::to_string(com), true, write_timeout_ms_);
    if (!port || !port->configure(line)) return false;
    port_ = std::move(port);
    return true;
}

bool SerialHelper::com_send(const char* buf, std::int32_t lens) {
    // Records only consistent arguments, so the copy never reads a null buffer or a negative
    // length.
    if (tap_ != nullptr && lens >= 0 && (buf != nullptr || lens == 0))
        tap_->record("com_send " + std::to_string(lens) + ": " +
                     hex_bytes(lens == 0 ? std::string() : std::string(buf, static_cast<std::size_t>(lens))));
    if (!port_ || lens < 0 || (buf == nullptr && lens > 0)) return false;
    std::size_t written = 0;
    return port_->write(buf, static_cast<std::size_t>(lens), written);
}

bool SerialHelper::com_rest() {
    tap_record(tap_, "com_rest");
    // Reports whether a port was open, so a second call returns false.
    const bool was_open = port_ != nullptr;
    port_.reset();
    return was_open;
}

}  // namespace tollmere
