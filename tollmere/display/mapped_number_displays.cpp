// The 220S and HK-VC108 numeric displays. Both show a value as its digits, point and minus
// sign, every other byte as the blank digit 3B (so a double-byte character gives two); the
// HK-VC108 also takes three one-byte codes and a caller's initialisation string, and says in
// a message box when its port or its write fails.
#include "tollmere/frame/customer_display.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "tollmere/base/text.h"
#include "tollmere/display/display_port.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"

namespace tollmere {
namespace {

// The trimmed value with every byte the display cannot show as 3B; NULL counts as empty.
std::string mapped_number(const Text& value) {
    std::string mapped;
    for (char c : trim(value.value_or(""))) mapped += (c >= '0' && c <= '9') || c == '.' || c == '-' ? c : ';';
    return mapped;
}

// A code 0..9 travels as the byte of that value; any other value (NULL too) sends no command.
void write_code(DisplayPort& port, std::string_view prefix, const Nullable<std::int16_t>& code) {
    if (code.is_null() || code.value() < 0 || code.value() > 9) return;
    port.write(std::string(prefix) + static_cast<char>(code.value()));
}

constexpr std::int32_t kCodePause = 8;

void message(Globals& g, const char* text) { g.runtime().message_box(g.var().apptitle, text); }

}  // namespace

void CustomerDisplay::pos_f_custdisp_220s(const Text& outputstr) {
    const DisplayCall call;
    const auto name = display_port_name(g_.var());
    if (!name) return;
    const std::string command = mapped_number(outputstr) + "\x0d";
    DisplayPort port(g_, *name);
    port.write(command);
}

void CustomerDisplay::pos_f_custdisp_hkvc108(const Text& outputstr) {
    const DisplayCall call;
    const auto name = display_port_name(g_.var());
    if (!name) return;
    const std::string command = "\x1b\x51\x41" + mapped_number(outputstr) + "\x0d";
    DisplayPort port(g_, *name, FailedOpen::kReturn, kFileAttributeNormalFlag);
    if (!port.reaches_port()) return message(g_, "海信客显创建失败!");
    port.write("\x0c");
    if (!port.write(command)) message(g_, "海信客显显示失败!");
}

void CustomerDisplay::pos_f_custdisp_hkvc108_hz(const Nullable<std::int16_t>& ai_desc,
                                                const Nullable<std::int16_t>& ai_last,
                                                const Nullable<std::int16_t>& ai_coin) {
    const DisplayCall call;
    const auto name = display_port_name(g_.var());
    if (!name) return;
    DisplayPort port(g_, *name, FailedOpen::kReturn, kFileAttributeNormalFlag);
    write_code(port, "\x1b\x73", ai_desc);
    port.pause(kCodePause);  // taken whether or not the code before it went out
    write_code(port, "\x1f\x50", ai_last);
    port.pause(kCodePause);
    write_code(port, "\x1f\x73", ai_coin);
}

void CustomerDisplay::of_displayer_hkvc108_init(const Text& outputstr) {
    const DisplayCall call;
    const auto name = display_port_name(g_.var());
    if (!name) return;
    DisplayPort port(g_, *name, FailedOpen::kReturn, kFileAttributeNormalFlag);
    if (!port.reaches_port()) return message(g_, "海信客显初始化创建失败!");
    // A NULL string goes out as an empty one: one write of no bytes.
    if (!port.write(outputstr.value_or(""))) message(g_, "海信客显初始化失败!");
}

}  // namespace tollmere
