// The IBM POS two-row display (rows of 20 columns, 50 ms between commands) and the VFD-202
// (initialise, clear, 100 ms, one ESC Q text line).
#include "tollmere/frame/customer_display.h"

#include <string>

#include "tollmere/base/printable_text.h"
#include "tollmere/base/text.h"
#include "tollmere/display/direct_command.h"
#include "tollmere/display/display_port.h"
#include "tollmere/frame/globals.h"

namespace tollmere {
namespace {

constexpr long kRowWidth = 20;
constexpr std::int32_t kRowPace = 50;
constexpr std::int32_t kVfd202Settle = 100;

// Exactly 20 columns: filled with blanks, or cut to whole characters with a blank in place of
// a character that would have been cut in half.
std::string row(const std::string& text) {
    std::string kept = left_whole(text, kRowWidth);
    return kept + blanks(kRowWidth - len(kept));
}

}  // namespace

void CustomerDisplay::of_displayer_ibmpos(const Text& as_row1, const Text& as_row2) {
    const DisplayCall call;
    if (as_row1.is_null() || as_row2.is_null()) return;
    const auto name = display_port_name(g_.var());
    if (!name) return;
    DisplayPort port(g_, *name);
    if (as_row2.value().empty()) {  // a raw command from the caller
        port.write(as_row1.value());
        port.pause(kRowPace);
        return;
    }
    port.write("\x11");
    port.pause(kRowPace);
    port.write("\x0d");
    port.write(as_row1.value().empty() ? std::string("\x0d") : row(printable(as_row1.value())));
    port.pause(kRowPace);
    port.write("\x10\x14");
    port.pause(kRowPace);
    port.write(row(printable(as_row2.value())));
    port.pause(kRowPace);
    port.write("\x0d");
}

void CustomerDisplay::pos_f_custdisp_vfd202(const Text& as_str, const Text& as_price) {
    const DisplayCall call;
    const auto name = display_port_name(g_.var());
    if (!name) return;
    DisplayPort port(g_, *name);
    port.write("\x1b\x40");
    port.write("\x0c");
    port.pause(kVfd202Settle);
    write_command(port, "\x1b\x51" + printable(as_str) + printable(as_price) + "\x0d");
}

}  // namespace tollmere
