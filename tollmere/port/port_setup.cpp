// The serial-port set-up of the receipt printer (of_init_port) and its display twin
// (pos_f_init_port): one routine reads the differences between the two from a row of settings.
// The speed is set through the serial helper library or the mode line (which the binding runs
// in-process, never through a shell), then the port's settings block is written; the port is
// closed before returning.
#include "tollmere/port/port_setup.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "tollmere/base/text.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/nvo_external_func.h"
#include "tollmere/layouts/retail_s_dcb.h"
#include "tollmere/port/port_cycle.h"
#include "tollmere/port/port_number.h"

namespace tollmere {
namespace {

using namespace std::string_view_literals;

// How the two routines differ; everything else they do alike.
struct PortSetupVariant {
    bool knows_pt1110;           // the motherboard label that gives "NONE"
    bool any_lpt_is_ready;       // every "LPT..." name, not only LPT1 and LPT2
    bool only_com_goes_on;       // other names give "NONE" at once
    bool speed_from_argument;    // the helper library and the mode line use `baudrate`, not 9600
    bool mode_only_uses_helper;  // the mode-only path runs com_init/com_rest before the mode line
};

constexpr PortSetupVariant kInitPort{true, false, false, false, false};
constexpr PortSetupVariant kPosInitPort{false, true, true, true, true};

struct DrawerLabel {
    std::string_view label;
    std::int16_t init_code;  // initmbdrawer code; 0: nothing to initialise
    bool ready;              // the result is the name (else "NONE")
};

// The code-4 drawer goes by the long label here and by a shorter one in the openers.
constexpr std::array kDrawerLabels{
    DrawerLabel{"海信370"sv, 1, true},
    DrawerLabel{"海信9575"sv, 2, true},
    DrawerLabel{"海信460/560"sv, 3, true},
    DrawerLabel{"海信563/564/760/761/85610/6921"sv, 4, true},
    DrawerLabel{"桑达CR3001/CR3001A"sv, 0, true},
    DrawerLabel{"钱箱驱动文件"sv, 0, true},
    DrawerLabel{"拍档PT-1110主板驱动"sv, 0, false},
};
constexpr std::string_view kPt1110 = "拍档PT-1110主板驱动";

const Text kNone = Text(std::string("NONE"));

bool starts_with(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

Text set_up_port(Globals& g, const PortSetupVariant& v, const Text& port, std::int16_t baudrate,
                 std::int16_t bytesize, std::int16_t parity, std::int16_t stopbits) {
    if (port.is_null()) return kNone;
    const n_global& gvar = g.var();
    nvo_external_func& gefunc = g.efunc();
    const std::string name = upper(port.value());

    for (const DrawerLabel& drawer : kDrawerLabels) {
        if (drawer.label != name || (drawer.label == kPt1110 && !v.knows_pt1110)) continue;
        if (drawer.init_code != 0) gefunc.initmbdrawer(drawer.init_code);
        return drawer.ready ? Text(name) : kNone;
    }
    if (v.any_lpt_is_ready ? starts_with(name, "LPT") : (name == "LPT1" || name == "LPT2")) return Text(name);
    if (v.only_com_goes_on && !starts_with(name, "COM")) return kNone;

    const std::int16_t speed = v.speed_from_argument ? baudrate : std::int16_t(9600);
    const std::int16_t port_number = com_port_number(port.value());
    const std::string mode_line = "mode.com " + port.value() + " " + number_text(speed) + ",n,8,1";
    const std::int16_t helper_path = gvar.sysenv.member(5);
    const std::int16_t helper_kind = gvar.sysenv.member(6);
    if (helper_path == 0 && helper_kind == 4) {
        gefunc.com_init(port_number, speed);
    } else if (helper_path == 0) {
        gefunc.runwait(mode_line, 0);
    } else if (starts_with(name, "COM")) {
        // The mode line alone sets the port up: it is not opened here.
        if (v.mode_only_uses_helper && gefunc.com_init(port_number, speed)) gefunc.com_rest();
        gefunc.runwait(mode_line, 0);
        return Text(name);
    }

    const PortCycle cycle(gefunc, name);  // closed again on every way out
    if (!cycle.ok()) return kNone;
    const std::uint32_t handle = cycle.handle();
    retail_s_dcb dcb;
    Text result = kNone;
    if (gvar.gs_custdisp_type == "WINCOR BA63") {
        std::string definition = "9600,o,8,1";
        if (!gefunc.buildcommdcba(definition, dcb)) {
            g.runtime().message_box(gvar.apptitle, "无法创建lst_dcb #" + number_text(gefunc.getlasterror()),
                                    Icon::StopSign);
        } else {
            gefunc.setcommstate(handle, dcb);  // the display works at these settings whatever it answers
            result = Text(name);
        }
    } else if (gefunc.getcommstate(handle, dcb)) {
        dcb.baudrate = static_cast<std::uint32_t>(static_cast<std::int32_t>(baudrate));
        dcb.bytesize = bytesize;
        dcb.parity = parity;
        dcb.stopbits = stopbits;
        if (gefunc.setcommstate(handle, dcb)) result = Text(name);
    }
    return result;
}

}  // namespace

Text init_port(Globals& g, const Text& port, std::int16_t baudrate, std::int16_t bytesize, std::int16_t parity,
               std::int16_t stopbits) {
    return set_up_port(g, kInitPort, port, baudrate, bytesize, parity, stopbits);
}

Text pos_init_port(Globals& g, const Text& port, std::int16_t baudrate, std::int16_t bytesize,
                   std::int16_t parity, std::int16_t stopbits) {
    return set_up_port(g, kPosInitPort, port, baudrate, bytesize, parity, stopbits);
}

}  // namespace tollmere
