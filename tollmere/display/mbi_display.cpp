// The MBI-2406G text protocol: clear "~B~", cursor "~L<row><column>~" and text
// "~S<text>~", each one write on a port opened for the call. A "~" inside the text goes out as
// it is: the display's own protocol has no escape for it.
#include "tollmere/frame/customer_display.h"

#include <string>

#include "tollmere/base/printable_text.h"
#include "tollmere/base/text.h"
#include "tollmere/display/display_port.h"
#include "tollmere/frame/globals.h"

namespace tollmere {
namespace {

void write_one(Globals& g, const Text& command) {
    const auto name = display_port_name(g.var());
    if (!name) return;
    DisplayPort port(g, *name, FailedOpen::kKeepPace);
    if (!command.is_null()) port.write(command.value());
}

}  // namespace

void CustomerDisplay::pos_f_mbi_custdisp_init() { write_one(g_, Text(std::string("~B~"))); }

void CustomerDisplay::pos_f_custdisp_line(const Nullable<std::int16_t>& ai_row,
                                          const Nullable<std::int16_t>& ai_colum) {
    const DisplayCall call;
    Nullable<std::int16_t> row = ai_row, column = ai_colum;
    if (!row.is_null() && (row.value() > 1 || row.value() < 0)) row = std::int16_t(0);
    if (!column.is_null() && (column.value() > 14 || column.value() < 0)) column = std::int16_t(0);
    // A NULL row or column makes the whole command NULL: the port is opened and nothing sent.
    Text command;
    if (!row.is_null() && !column.is_null())
        command = "~L" + number_text(row.value()) + number_text(column.value()) + "~";
    write_one(g_, command);
}

void CustomerDisplay::pos_f_mbi_custdisp(const Text& outputstr) {
    const DisplayCall call;
    if (outputstr.is_null()) return;
    write_one(g_, Text("~S" + printable(outputstr.value()) + "~"));
}

}  // namespace tollmere
