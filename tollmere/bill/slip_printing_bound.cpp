/*
 * Estimates the longest time handing a slip to its printer can take, adding the port route's waits
 * and pauses to the driver route's scheduler bounds.
 */
#include "tollmere/bill/slip_printing_bound.h"

#include "tollmere/bill/slip_dispatch.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/setting_limits.h"
#include "tollmere/printing/cups_client.h"
#include "tollmere/system/device_port.h"
#include "tollmere/system/port_reservation.h"

namespace tollmere {

namespace {
constexpr long long kPortCycles = 3;  // header, lines, footer: each writes within its own bound
}  // namespace

std::chrono::seconds slip_printing_bound(Globals& g, const DataStore& slip) {
    n_global& gvar = g.var();
    long long bytes = 0;
    const std::vector<std::string> lines = slip_lines(slip, gvar.gi_prt_len);
    for (const std::string& line : lines) bytes += static_cast<long long>(line.size()) + 1;
    const long long port_ms = PortReservation::kPortWaitMs + kPortCycles * DevicePort::kDefaultWriteTimeoutMs +
                              static_cast<long long>(lines.size() + 1) * line_pause_setting(gvar) +
                              bytes * byte_pause_setting(gvar);
    // Two scheduler waits: one for the question before the job, one for the cancel after it.
    const long long driver_ms = cups::kSchedulerWaitMs + cups::kJobWaitMs + cups::kSchedulerWaitMs;
    // Division drops the remainder and one second is added, so 2500 ms gives 3 s and 3000 ms gives
    // 4 s.
    return std::chrono::seconds((port_ms + driver_ms) / 1000 + 1);
}

}  // namespace tollmere
