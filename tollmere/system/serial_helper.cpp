#include "tollmere/system/serial_helper.h"

#include <termios.h>

#include <string>

namespace tollmere {

SerialHelper::SerialHelper(DeviceMap map, int write_timeout_ms)
    : map_(std::move(map)), write_timeout_ms_(write_timeout_ms) {}

bool SerialHelper::com_init(std::int16_t com, std::int16_t baud) {
    port_.reset();
    if (com < 1 || com > 8 || baud <= 0) return false;
    SerialLine line;
    line.baud = static_cast<std::uint32_t>(baud);
    line.data_bits = 8;
    line.parity = Parity::kNone;
    line.stop_bits = StopBits::kOne;
    termios probe{};
    if (!apply_serial_line(line, probe)) return false;
    auto port = DevicePort::open(map_, "COM" + std::to_string(com), true, write_timeout_ms_);
    if (!port || !port->configure(line)) return false;
    port_ = std::move(port);
    return true;
}

bool SerialHelper::com_send(const char* buf, std::int32_t lens) {
    if (!port_ || lens < 0 || (buf == nullptr && lens > 0)) return false;
    std::size_t written = 0;
    return port_->write(buf, static_cast<std::size_t>(lens), written);
}

bool SerialHelper::com_rest() {
    const bool was_open = port_ != nullptr;
    port_.reset();
    return was_open;
}

}  // namespace tollmere
