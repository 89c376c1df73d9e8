// A printer port one context keeps across several calls, such as a receipt from its header to
// its footer: taken with PortReservation's bounded wait (another front desk's slip or receipt on
// it is waited for, in the order the desks asked, so none interleaves), and given up by end(),
// or by a watch of its own once no call has used it for kIdleMs, so a host that never prints
// its footer cannot keep the other desks from the printer. Only a call in progress holds off the
// watch.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tollmere/system/device_map.h"
#include "tollmere/system/port_reservation.h"

namespace tollmere {

class PortTurn {
public:
    // Half the time another desk waits for the printer, so a desk queued behind a receipt whose
    // host went quiet still gets its turn within its own wait; a receipt whose host pauses
    // longer between two calls lets others in there and queues again for the rest.
    static constexpr int kIdleMs = PortReservation::kPortWaitMs / 2;

    explicit PortTurn(int idle_ms = kIdleMs);
    ~PortTurn();
    PortTurn(const PortTurn&) = delete;
    PortTurn& operator=(const PortTurn&) = delete;

    // Starts a call on the port `name` (upper-cased) and keeps the port from now on: when it is
    // kept already it stays so (`kept_before` true); otherwise a port kept before is given up
    // and this one reserved, waiting as a reservation does. Held, or why not (NoDevice: the
    // port's own open will fail the same way). While a call that began Held runs, the watch
    // never gives the port up; its end_call counts as the port's last use.
    PortReservation::Outcome begin_call(const DeviceMap& map, const std::string& name, bool& kept_before);
    // Ends a call that began Held; `give_up` gives the port up as well.
    void end_call(bool give_up);
    // Gives the port up (nothing when none is kept).
    void end();
    // Whether the port `name` is kept now.
    bool holds(const std::string& name) const;

private:
    void watch();
    void stop_watch();

    const std::chrono::milliseconds idle_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::unique_ptr<PortReservation> held_;
    std::string name_;
    int uses_ = 0;
    std::chrono::steady_clock::time_point last_use_;
    bool stopping_ = false;
    std::thread watch_;
};

}  // namespace tollmere
