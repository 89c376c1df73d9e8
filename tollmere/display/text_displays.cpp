// Displays that take a whole text in one write: the four-line DSP-LK822, the 20-column
// IBM SureOne line with its receivable or change label, and the LanPos 6000, which gets the
// caller's bytes as they are. No pauses.
#include "tollmere/frame/customer_display.h"

#include <string>

#include "tollmere/base/printable_text.h"
#include "tollmere/base/text.h"
#include "tollmere/display/direct_command.h"
#include "tollmere/display/display_port.h"
#include "tollmere/frame/globals.h"

namespace tollmere {
namespace {

// The label a caption selects, with the ASCII or the full-width colon.
std::string label_for(const Text& as_desc) {
    const std::string caption = trim(as_desc.value_or(""));
    if (caption == "应收:" || caption == "应收：") return "TOT:";
    if (caption == "找零:" || caption == "找零：") return "CHG:";
    return "";
}

}  // namespace

void CustomerDisplay::pos_f_glky_lk822_custdisp(const Text& outputstr_1, const Text& outputstr_2,
                                                const Text& outputstr_3, const Text& outputstr_4) {
    const DisplayCall call;
    if (outputstr_1.is_null() || outputstr_2.is_null() || outputstr_3.is_null() || outputstr_4.is_null()) return;
    const auto name = display_port_name(g_.var());
    if (!name) return;
    DisplayPort port(g_, *name);
    port.write("\x0c");
    port.write("\x1b\x6c\x48");
    port.write(printable(outputstr_1.value()));
    port.write("\x1b\x6c\x01\x02");
    port.write(printable(outputstr_2.value()));
    port.write("\x1b\x6c\x01\x03");
    port.write(printable(outputstr_3.value()));
    port.write("\x1b\x6c\x01\x04");
    port.write(printable(outputstr_4.value()));
}

void CustomerDisplay::pos_f_custdisp(const Text& outputstr, const Text& as_desc, const Text& /*as_coin*/) {
    const DisplayCall call;
    if (outputstr.is_null()) return;
    const auto name = display_port_name(g_.var());
    if (!name) return;
    const std::string label = label_for(as_desc);
    // Padded, never cut: a longer text goes out whole.
    const Text shown = printable(outputstr);
    const Text line = label.empty() ? pos_f_xlen_str(shown, 20, 2) : label + pos_f_xlen_str(shown, 16, 3);
    DisplayPort port(g_, *name);
    port.write("\x1f");
    write_command(port, line);
}

void CustomerDisplay::pos_f_displayer_lanpos6000(const Text& as_outstring) {
    const DisplayCall call;
    const auto name = display_port_name(g_.var());
    if (!name) return;
    DisplayPort port(g_, *name);
    write_command(port, trim(as_outstring));
}

}  // namespace tollmere
