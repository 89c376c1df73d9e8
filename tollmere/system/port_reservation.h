// A port held for a run of opens that must not be split, such as a slip's header, lines and
// footer: the device's lock is taken once, waiting up to kPortWaitMs for another process that
// holds it, and while the reservation lives this process's own opens of the device pass that
// lock. So slips on a shared printer take turns and never interleave, while a port that
// another program keeps locked still fails, once the wait is over.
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
    // device that cannot be opened (its own opens will fail the same way); Busy when another
    // process still held the lock at the end of the wait.
    static std::unique_ptr<PortReservation> take(const DeviceMap& map, const std::string& name, Outcome& outcome);
    ~PortReservation();
    PortReservation(const PortReservation&) = delete;
    PortReservation& operator=(const PortReservation&) = delete;

    // True when the file open on `fd` is a device this process holds a reservation of.
    static bool held_by_this_process(int fd);

private:
    PortReservation(int fd, dev_t device, ino_t inode);
    int fd_;
    dev_t device_;
    ino_t inode_;
};

}  // namespace tollmere
