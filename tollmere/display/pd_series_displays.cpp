// The PD series (PD-5111, PD-5220, PD-100C): EOT-framed command and text records. The
// initialiser leaves its port open in gvar.gl_cust_handle for the rest of the run; the drivers
// send each record a byte at a time, 10 ms apart, and while the initialiser holds their port
// they write through its handle instead of failing to open their own.
#include "tollmere/frame/customer_display.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "tollmere/base/printable_text.h"
#include "tollmere/base/text.h"
#include "tollmere/display/amount_gate.h"
#include "tollmere/display/direct_command.h"
#include "tollmere/display/display_port.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/nvo_external_func.h"
#include "tollmere/layouts/retail_s_overlapped.h"
#include "tollmere/system/win32.h"

namespace tollmere {
namespace {

using namespace std::string_view_literals;

constexpr std::int32_t kBytePace = 10;
constexpr long kPd100cRoom = 18;  // name and price share 18 bytes, plus the blank between

constexpr auto kB1 = "\x04\x01\x42\x31\x17"sv;
constexpr auto kC1Semicolon = "\x04\x01\x43\x31\x3b\x17"sv;
constexpr auto kC1X = "\x04\x01\x43\x31\x58\x17"sv;
constexpr auto kC1C = "\x04\x01\x43\x31\x43\x17"sv;
constexpr auto kPE = "\x04\x01\x50\x45\x17"sv;

struct PdModel {
    std::string_view name;  // compared as stored: no case folding, no trimming
    std::string_view frame;
};
constexpr PdModel kPdModels[] = {
    {"亚仿PD-5111"sv, kC1Semicolon},
    {"亚仿PD-5220"sv, kC1X},
    {"亚仿PD-100C"sv, kC1C},
};

Text record(std::string_view frame) { return Text(std::string(frame)); }
Text text_record(const Text& text) { return "\x04\x02" + text + "\x17"; }

void send(Globals& g, std::initializer_list<Text> records) {
    const auto name = display_port_name(g.var());
    if (!name) return;
    DisplayPort port(g, *name, FailedOpen::kUseHeldHandle);
    for (const Text& r : records)
        if (!r.is_null()) port.write_each_byte(r.value(), kBytePace);
}

}  // namespace

void CustomerDisplay::pos_f_custdisp_init_pd() {
    const DisplayCall call;
    n_global& gvar = g_.var();
    const auto name = display_port_name(gvar);
    if (!name) return;
    nvo_external_func& gefunc = g_.efunc();
    // A repeated initialisation gives up the port its earlier one kept, so the new open can
    // have it and no handle is left behind unreachable.
    if (!gefunc.platform().ports.port_name(gvar.gl_cust_handle).empty()) gefunc.closehandle(gvar.gl_cust_handle);
    std::string asked = *name;
    gvar.gl_cust_handle = gefunc.createfilea(asked, static_cast<std::int32_t>(kGenericWrite), 0, 0,
                                             static_cast<std::int32_t>(kOpenExisting), kFileFlagOverlapped, 0);
    if (gvar.gl_cust_handle < 0) return tell_display_dark("客显端口" + *name + "无法打开,未显示");

    std::string_view model_frame = kB1;
    for (const PdModel& model : kPdModels)
        if (gvar.gs_custdisp_type == model.name) {
            model_frame = model.frame;
            break;
        }
    for (std::string_view frame : {kB1, model_frame}) {
        std::string buffer(frame);
        std::uint32_t written = 0;
        retail_s_overlapped overlapped{};
        if (gefunc.writefile(static_cast<std::uint32_t>(gvar.gl_cust_handle), buffer,
                             static_cast<std::uint32_t>(buffer.size()), written, overlapped) == 0)
            tell_display_dark("客显端口" + *name + "写入失败,未显示");
        pos_f_delay(kBytePace);
    }
}

void CustomerDisplay::pos_f_custdisp_pd5111(const Text& outputstr) {
    const DisplayCall call;
    const Text t = trim(printable(outputstr));
    if (!display_port_name(g_.var()) || !amount_fits_or_tell(t)) return;
    send(g_, {record(kC1Semicolon), text_record(t)});
}

void CustomerDisplay::pos_f_custdisp_pd5220(const Text& as_str, const Text& as_price) {
    const DisplayCall call;
    send(g_, {record(kC1X), text_record(trim(printable(as_str))), record(kPE),
              text_record("   " + trim(printable(as_price)))});
}

void CustomerDisplay::pos_f_custdisp_pd100c(const Text& as_itemname, const Text& as_price) {
    const DisplayCall call;
    const Text price = trim(printable(as_price));
    Text line;
    if (!price.is_null() && !as_itemname.is_null()) {
        // The name gives way to the price, and never by half a character.
        const long room = kPd100cRoom - len(price.value());
        const std::string item = room > 0 ? left_whole(trim(printable(as_itemname.value())), room) : std::string();
        line = Text(item + " " + price.value());
    }
    send(g_, {record(kC1C), text_record(line)});
}

}  // namespace tollmere
