// A port held for a run of writes that must not be split, such as a slip's header, lines and
// footer: the device is opened once and locked, after a wait of up to kPortWaitMs in which the
// desks that asked for it take turns first come, first served (port_queue.h), and while the
// reservation lives this process's own opens of the device share its one descriptor. So slips
// on a shared printer never interleave, a printer that takes one opener at a time still prints
// them, and a port held by another desk (its lock, a terminal's exclusive mode, a device's one
// opener) is waited for on any account; a port still held at the end of the wait is refused.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "tollmere/system/device_map.h"

namespace tollmere {

class PortReservation {
public:
    // Long enough for another front desk's slip, with its pauses between lines, to finish.
    static constexpr int kPortWaitMs = 20000;

    enum class Outcome { Held, NoDevice, Busy };
    // Reserves the device the port `name` maps to. NoDevice for a name that maps nowhere or a
    // device that cannot be opened for a reason other than being held (its own opens will fail
    // the same way); Busy when it was still held by another desk or program at the end of the
    // wait.
    static std::unique_ptr<PortReservation> take(const DeviceMap& map, const std::string& name, Outcome& outcome);
    ~PortReservation();
    PortReservation(const PortReservation&) = delete;
    PortReservation& operator=(const PortReservation&) = delete;

    // True when the file open on `fd` is a device this process holds a reservation of.
    static bool held_by_this_process(int fd);
    // A new descriptor on the open device this process holds a reservation of, the device or
    // file being the one `device` and `inode` name; -1 when it holds none.
    static int share(dev_t device, ino_t inode);

private:
    PortReservation(int fd, dev_t device, ino_t inode);
    int fd_;
    dev_t device_;
    ino_t inode_;
};

}  // namespace tollmere
