/*
 * Pads each frame with NUL bytes up to the driver's length, hands it to com_send in one call, and
 * reports or logs a failure as the caller chose.
 */
#include "tollmere/display/serial_send.h"

#include <algorithm>

#include "tollmere/base/text.h"
#include "tollmere/display/display_port.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/nvo_external_func.h"

namespace tollmere {

bool serial_display_configured(const n_global& gvar) { return upper(gvar.gs_custdisp).rfind("COM", 0) == 0; }

bool send_display_frame(Globals& g, const std::string& frame, std::int32_t length, SendFailure on_failure) {
    // A 3-byte frame at length 11 goes out as 11 bytes, eight of them NUL; a 14-byte frame at
    // length 11 goes out as 14.
    const auto lens = std::max<std::int32_t>(length, static_cast<std::int32_t>(frame.size()));
    std::string buffer = frame;
    buffer.resize(static_cast<std::size_t>(lens), '\0');
    const bool sent = g.efunc().com_send(buffer, lens);
    if (!sent && on_failure == SendFailure::kReport)
        g.runtime().message_box(g.var().apptitle, "客显数据传送错误，建议重新启动。");
    else if (!sent)
        tell_display_dark("客显端口" + g.var().gs_custdisp + "的串口库未送出数据,未显示");
    return sent;
}

}  // namespace tollmere
