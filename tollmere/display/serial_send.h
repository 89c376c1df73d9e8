// The serial-library send of the display drivers that talk through the serial helper library,
// which keeps the port the display start-up opened with com_init. A display counts as
// configured when gvar.gs_custdisp, upper-cased and not trimmed, begins with "COM" (the port
// name goes nowhere: the gate only decides). Each frame is one gefunc.com_send of at least the
// driver's length: a shorter frame is followed by NUL bytes up to it, a longer one goes out
// whole with its own length, so no frame is ever cut. A failed send, where the driver reports
// it, shows "客显数据传送错误，建议重新启动。" titled gvar.apptitle, elsewhere one stderr line;
// nothing is retried.
#pragma once

#include <cstdint>
#include <string>

namespace tollmere {

class Globals;
class n_global;

// The port gate of the serial-library drivers.
bool serial_display_configured(const n_global& gvar);

enum class SendFailure { kSilent, kReport };

// Hands `frame` to com_send with the length max(length, frame's bytes); 0 or 1 for the frame's
// own count (1 makes an empty frame one NUL byte). The library's result.
bool send_display_frame(Globals& g, const std::string& frame, std::int32_t length, SendFailure on_failure);

}  // namespace tollmere
