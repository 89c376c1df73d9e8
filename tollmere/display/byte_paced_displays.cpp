// The WINCOR BA63 and the IBM 4610 customer display take their bytes one at a time: every
// command goes through the paced string output, which opens and closes the port once per
// command. The BA63 first sets its line up at 9600 baud.
#include "tollmere/frame/customer_display.h"

#include <string>

#include "tollmere/base/printable_text.h"
#include "tollmere/base/text.h"
#include "tollmere/display/display_port.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/port/port_setup.h"

namespace tollmere {
namespace {

constexpr long kColumns = 20;
// The BA63 runs at odd parity (its own mode line is 9600,o,8,1): the same when the port
// routine takes the line from these arguments.
constexpr std::int16_t kOddParity = 1;

// Right-aligned in exactly 20 columns: blanks in front of a short text; a long one keeps its
// last 20 bytes of whole characters, with a blank in front for a character cut in half.
Text right_aligned(const Text& text) {
    if (text.is_null()) return text;
    const std::string kept = right_whole(blanks(kColumns) + text.value(), kColumns);
    return Text(blanks(kColumns - len(kept)) + kept);
}

}  // namespace

void CustomerDisplay::pos_f_displayer_wincor_ba63(const Text& as_str) {
    const DisplayCall call;
    init_port(g_, Text(g_.var().gs_custdisp), 9600, 8, kOddParity, 1);
    of_custdisp_str(Text(std::string("\x1b\x5b\x32\x4a")));
    of_custdisp_str(Text(std::string("\x1b\x5b\x31\x3b\x31\x48")));
    of_custdisp_str(right_aligned(printable(as_str)));
}

void CustomerDisplay::pos_f_custdisp_ibm4610(const Text& outputstr) {
    const DisplayCall call;
    for (int i = 0; i < kColumns; ++i) of_custdisp_str(Text(std::string("\x08")));
    of_custdisp_str("\x10\x14" + right_aligned(printable(outputstr)));
}

}  // namespace tollmere
