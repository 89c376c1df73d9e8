// One open device behind a mapped port name: opened exclusively (a second open anywhere fails
// while this one lives; a terminal is also put in exclusive mode against other programs), or,
// while this process holds the port reserved (port_reservation.h), through the reservation's
// own open; never anyone's controlling terminal, a serial line in raw mode (no output
// post-processing: 0x0A leaves as 0x0A), and written with a deadline so a dead device cannot
// hang the caller; what a failed write left queued is discarded at the close. A file named in
// the device map is appended to (and made when missing, outside /dev only), which is how a
// printer captured to disk keeps every port cycle of a slip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "tollmere/system/device_map.h"
#include "tollmere/system/serial_line.h"

namespace tollmere {

class DevicePort {
public:
    static constexpr int kDefaultWriteTimeoutMs = 2000;

    // Opens the device `name` maps to. On failure returns null and sets the thread's last
    // error: kErrorFileNotFound for a name that maps nowhere or a missing device,
    // kErrorAccessDenied when another handle holds the port.
    static std::unique_ptr<DevicePort> open(const DeviceMap& map, const std::string& name,
                                            bool want_read,
                                            int write_timeout_ms = kDefaultWriteTimeoutMs);
    // The same for a device path named directly (an outside library's own device).
    static std::unique_ptr<DevicePort> open_path(const std::string& path, bool want_read,
                                                 int write_timeout_ms = kDefaultWriteTimeoutMs);
    ~DevicePort();
    DevicePort(const DevicePort&) = delete;
    DevicePort& operator=(const DevicePort&) = delete;

    // Writes every byte or gives up at the deadline. `written` counts what went out. Once a
    // write has timed out the device counts as dead and later writes fail at once.
    bool write(const void* bytes, std::size_t count, std::size_t& written);
    bool write(const std::string& bytes);

    // Sets what `line` names on a serial line; true when applied. A file has no line and
    // takes any settings.
    bool configure(const SerialLine& line);

    int fd() const { return fd_; }
    bool is_serial_line() const { return serial_; }

private:
    DevicePort(int fd, bool serial, int write_timeout_ms);
    int fd_;
    bool serial_;
    int write_timeout_ms_;
    bool dead_ = false;
    bool failed_ = false;  // a write failed: what it left queued is dropped at the close
};

}  // namespace tollmere
