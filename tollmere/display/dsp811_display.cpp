// The DSP-811 amount display: ESC Q A, eleven positions right-aligned (a decimal point
// is a byte of its own and takes no position), CR, in one write. The display shows only
// digits, the point and the minus sign; every other byte becomes its blank code 3B.
#include "tollmere/frame/customer_display.h"

#include <string>

#include "tollmere/base/printable_text.h"
#include "tollmere/base/text.h"
#include "tollmere/display/amount_gate.h"
#include "tollmere/display/display_port.h"
#include "tollmere/frame/globals.h"

namespace tollmere {
namespace {

constexpr char kBlank = 0x3B;

char display_code(char c) {
    if ((c >= '0' && c <= '9') || c == '.' || c == '-') return c;
    return kBlank;
}

}  // namespace

void CustomerDisplay::pos_f_glky_custdisp(const Text& outputstr) {
    const DisplayCall call;
    const auto name = display_port_name(g_.var());
    const Text amount = printable(outputstr);  // a control byte takes a blank's place, before the trim
    if (!name || !amount_fits_or_tell(amount)) return;
    std::string command = "\x1b\x51\x41";
    // A NULL amount has no positions at all: the display gets the bare command.
    if (!amount.is_null()) {
        const std::string s = trim(amount.value());
        if (s.empty()) {
            command += fill(kBlank, 11);
        } else {
            const bool has_point = s.find('.') != std::string::npos;
            command += fill(kBlank, (has_point ? 12 : 11) - len(s));
            for (const char c : s) command += display_code(c);
        }
    }
    command += '\x0d';
    DisplayPort port(g_, *name, FailedOpen::kKeepPace);
    port.write(command);
}

}  // namespace tollmere
