/*
 * Wraps one port's open, its one-byte writes and its close around the binding object's file calls.
 */
#include "tollmere/port/port_cycle.h"

#include "tollmere/frame/nvo_external_func.h"
#include "tollmere/layouts/retail_s_overlapped.h"
#include "tollmere/system/win32.h"

namespace tollmere {

PortCycle::PortCycle(nvo_external_func& gefunc, const std::string& port) : gefunc_(gefunc) {
    std::string name = port;
    handle_ = gefunc_.createfilea(name, static_cast<std::int32_t>(kGenericWrite), 0, 0,
                                  static_cast<std::int32_t>(kOpenExisting),
                                  static_cast<std::int32_t>(kFileAttributeNormal), 0);
    // A negative handle means the open failed, and ok_ then refuses every write.
    ok_ = handle_ >= 0;
}

PortCycle::~PortCycle() {
    if (handle_ >= 0) gefunc_.closehandle(handle_);
}

bool PortCycle::write_byte(char byte) {
    if (!ok_) return false;
    std::string buffer(1, byte);
    std::uint32_t written = 0;
    retail_s_overlapped overlapped;
    // A zero return or a short count clears ok_ for good, so later bytes are refused without a
    // call.
    if (gefunc_.writefile(static_cast<std::uint32_t>(handle_), buffer, 1, written, overlapped) == 0 || written != 1)
        ok_ = false;
    else
        any_written_ = true;
    return ok_;
}

bool is_port_name(const std::string& upper_name) {
    // A name under three characters gives a shorter prefix, which never matches.
    const std::string prefix = upper_name.substr(0, 3);
    return prefix == "COM" || prefix == "LPT";
}

}  // namespace tollmere
