// The PD-8000A and WD-202 two-line displays. Each routine has a raw form (the first text sent
// unchanged, for the commands a caller composes) and a two-line form, chosen by whether the
// second text is empty; the pauses of 100 ms are the displays' own pace.
#include "tollmere/frame/customer_display.h"

#include <string>

#include "tollmere/base/printable_text.h"
#include "tollmere/base/text.h"
#include "tollmere/display/direct_command.h"
#include "tollmere/display/display_port.h"
#include "tollmere/frame/globals.h"

namespace tollmere {
namespace {

constexpr std::int32_t kPace = 100;
constexpr long kPd8000aLine = 20;

bool is_empty(const Text& t) { return !t.is_null() && t.value().empty(); }

// At most 20 bytes of whole characters: a character that would be cut in half stays off the
// line, which is then a byte shorter (the line is not filled to a width).
Text pd8000a_line(const Text& line) {
    if (line.is_null()) return line;
    return Text(left_whole(line.value(), kPd8000aLine));
}

}  // namespace

void CustomerDisplay::pos_f_displayer_pd8000a(const Text& as_outstr, const Text& as_price) {
    const DisplayCall call;
    const auto name = display_port_name(g_.var());
    if (!name) return;
    DisplayPort port(g_, *name);
    if (is_empty(as_price)) {
        write_command(port, as_outstr);
        return;
    }
    port.write("\x1f");
    port.pause(kPace);
    write_command(port, pd8000a_line(printable(as_outstr)));
    port.pause(kPace);
    port.write("\x10");
    port.pause(kPace);
    port.write("\x14");
    port.pause(kPace);
    write_command(port, pd8000a_line(printable(as_price)));
}

void CustomerDisplay::pos_f_displayer_wd202(const Text& as_outstr1, const Text& as_outstr2) {
    const DisplayCall call;
    const auto name = display_port_name(g_.var());
    if (!name) return;
    // A NULL first text is not written; a NULL second one counts as empty.
    const bool two_lines = !as_outstr2.is_null() && !as_outstr2.value().empty();
    DisplayPort port(g_, *name);
    if (!as_outstr1.is_null() && !as_outstr1.value().empty())
        port.write(two_lines ? "\x1b\x51\x41" + printable(as_outstr1.value()) + "\x0d" : as_outstr1.value());
    port.pause(kPace);
    if (two_lines) {
        port.write("\x1b\x51\x42" + printable(as_outstr2.value()) + "\x0d");
        port.pause(kPace);
    }
}

}  // namespace tollmere
