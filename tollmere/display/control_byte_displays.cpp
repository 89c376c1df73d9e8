// The Posiflex and ABS displays: a clear command, then the caller's texts framed by a few
// control bytes, each row of the table one write, no pauses. One routine reads the rows; the
// texts go out whole, never trimmed, cut or padded.
#include "tollmere/frame/customer_display.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "tollmere/base/printable_text.h"
#include "tollmere/display/command_byte.h"
#include "tollmere/display/direct_command.h"
#include "tollmere/display/display_port.h"
#include "tollmere/frame/globals.h"

namespace tollmere {
namespace {

using namespace std::string_view_literals;

// One write: lead, the first argument, middle, the second argument, tail. Argument 0 is
// none; a NULL argument makes the whole write NULL, so it sends nothing.
struct WriteShape {
    std::string_view lead;
    int first = 0;
    std::string_view middle = {};
    int second = 0;
    std::string_view tail = {};
};

struct ControlByteModel {
    std::array<WriteShape, 3> writes;
    int count;
};

constexpr ControlByteModel kPosiflex2101{{{{"\x0e\x0c"sv}, {""sv, 1, "\x0d\x12\x0a"sv}, {""sv, 2}}}, 3};
constexpr ControlByteModel kPosiflex7000{{{{"\x15"sv}, {""sv, 1, "\x10\x16\x0a"sv}, {""sv, 2}}}, 3};
constexpr ControlByteModel kPosiflex100{
    {{{"\x15\x14\x02"sv}, {"\x15\x02"sv, 1, "\x0d\x15\x01"sv, 2, "\x01"sv}, {}}}, 2};
constexpr ControlByteModel kPosiflex2200{{{{"\x0e"sv}, {"\x16"sv}, {""sv, 1}}}, 3};
constexpr ControlByteModel kAbs{{{{"\x0e\x0c"sv}, {""sv, 1}, {}}}, 2};

Text argument(int which, const Text& a1, const Text& a2) {
    if (which == 0) return Text(std::string());
    return which == 1 ? a1 : a2;
}

void show(Globals& g, const ControlByteModel& model, const Text& a1, const Text& a2 = Text(std::string())) {
    const auto name = display_port_name(g.var());
    if (!name) return;
    DisplayPort port(g, *name);
    for (int i = 0; i < model.count; ++i) {
        const WriteShape& w = model.writes[i];
        write_command(port, std::string(w.lead) + argument(w.first, a1, a2) + std::string(w.middle) +
                                argument(w.second, a1, a2) + std::string(w.tail));
    }
}

// The status travels as one raw byte of its value (none outside 1..255); NULL makes its whole
// write NULL.
Text status_byte(const Nullable<std::int16_t>& as_stu) {
    return as_stu.is_null() ? Text() : Text(command_byte(as_stu));
}

}  // namespace

void CustomerDisplay::pos_f_custdisp_posiflex2101(const Text& as_str, const Text& as_price) {
    const DisplayCall call;
    show(g_, kPosiflex2101, printable(as_str), printable(as_price));
}

void CustomerDisplay::pos_f_custdisp_posiflex7000(const Text& as_str, const Text& as_price) {
    const DisplayCall call;
    show(g_, kPosiflex7000, printable(as_str), printable(as_price));
}

void CustomerDisplay::pos_f_custdisp_posiflex100(const Text& as_str, const Nullable<std::int16_t>& as_stu) {
    const DisplayCall call;
    show(g_, kPosiflex100, printable(as_str), status_byte(as_stu));
}

void CustomerDisplay::pos_f_custdisp_posiflex2200(const Text& outputstr) {
    const DisplayCall call;
    show(g_, kPosiflex2200, printable(outputstr));
}

void CustomerDisplay::pos_f_custdisp_abs(const Text& outputstr) { show(g_, kAbs, printable(outputstr)); }

}  // namespace tollmere
