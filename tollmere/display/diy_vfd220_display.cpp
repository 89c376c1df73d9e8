// The DIY-POS PD-VFD220: STX set-up commands, a form-feed clear and ESC Q text lines, each
// command one write, no pauses. Texts go out as given, never trimmed, cut or filled.
#include "tollmere/frame/customer_display.h"

#include <string>

#include "tollmere/base/printable_text.h"
#include "tollmere/display/direct_command.h"
#include "tollmere/display/display_port.h"
#include "tollmere/frame/globals.h"

namespace tollmere {

void CustomerDisplay::pos_f_custdisp_init_diyvfd220() {
    const DisplayCall call;
    const auto name = display_port_name(g_.var());
    if (!name) return;
    DisplayPort port(g_, *name);
    port.write("\x02\x42\x30");
    port.write("\x02\x43\x31");
    port.write("\x0c");
}

void CustomerDisplay::pos_f_custdisp_diyvfd220(const Text& as_str, const Text& as_price) {
    const DisplayCall call;
    const auto name = display_port_name(g_.var());
    if (!name) return;
    DisplayPort port(g_, *name);
    port.write("\x0c");
    write_command(port, "\x1b\x51\x41" + printable(as_str) + "\x0d");
    // The price goes to line A as well: the display's second line letter was never settled.
    if (as_price.is_null() || !as_price.value().empty()) write_command(port, "\x1b\x51\x41" + printable(as_price) + "\x0d");
}

}  // namespace tollmere
