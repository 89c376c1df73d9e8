// One port cycle of the receipt output, the drawer and the port set-up: the port named by a
// setting opened exclusively through the binding object, bytes written one per write call, the
// port closed when the cycle ends, on every way out. A port that failed to open is never written to, and a write that falls
// short ends the writing: the device is gone and the rest cannot reach it. ok() tells whether
// everything written so far reached the port.
#pragma once

#include <cstdint>
#include <string>

namespace tollmere {

class nvo_external_func;

class PortCycle {
public:
    // `port` is the upper-cased port name ("COM1", "LPT1", ...).
    PortCycle(nvo_external_func& gefunc, const std::string& port);
    ~PortCycle();
    PortCycle(const PortCycle&) = delete;
    PortCycle& operator=(const PortCycle&) = delete;

    bool ok() const { return ok_; }
    // Whether any byte reached the port: from then on the device may have put it on paper.
    bool any_written() const { return any_written_; }
    // The handle, for the port's settings; meaningful only when the open succeeded (ok()
    // before any write).
    std::uint32_t handle() const { return static_cast<std::uint32_t>(handle_); }
    // One write call of one byte; false (and nothing written) once the cycle has failed.
    bool write_byte(char byte);

private:
    nvo_external_func& gefunc_;
    std::int32_t handle_;
    bool ok_;
    bool any_written_ = false;
};

// True when the upper-cased name starts with "COM" or "LPT": a port the output may open.
bool is_port_name(const std::string& upper_name);

}  // namespace tollmere
