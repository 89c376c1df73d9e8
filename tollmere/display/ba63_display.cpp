// The WINCOR BA63 text display: every call sets the port up again (9600, odd parity,
// through the display port set-up), then sends clear, home and the text right-aligned in 20
// columns (control bytes as blanks), each piece one byte per write with the "print_time" pause.
#include "tollmere/frame/customer_display.h"

#include <string>

#include "tollmere/base/printable_text.h"
#include "tollmere/base/text.h"
#include "tollmere/display/display_port.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/port/port_setup.h"

namespace tollmere {

void CustomerDisplay::pos_f_custdisp_ba63(const Text& outputstr) {
    const DisplayCall call;
    pos_init_port(g_, Text(g_.var().gs_custdisp), 9600, 8, 8, 1);
    of_custdisp_str(Text(std::string("\x1b[2J")));
    of_custdisp_str(Text(std::string("\x1b[1;1H")));
    // A longer text keeps its end; a double-byte character the cut would halve gives way to
    // a blank, so the display never gets half a character and the width stays 20.
    // The text is a host's: its control bytes show as blanks and command nothing.
    const std::string tail = right_whole(blanks(20) + printable(outputstr.value_or("")), 20);
    of_custdisp_str(Text(blanks(20 - len(tail)) + tail));
}

}  // namespace tollmere
