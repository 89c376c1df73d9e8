// The lamp and text displays behind the serial helper library: the PD-VFD8C lamp and
// line, the 314LED line, the five-lamp companion of the 商基客显, the LANPOS IC-851 (lamps or
// an 11-position amount) and the 拍档CD7110 (clear, lamp, line).
#include "tollmere/frame/customer_display.h"

#include <string>

#include "tollmere/base/printable_text.h"
#include "tollmere/base/text.h"
#include "tollmere/display/command_byte.h"
#include "tollmere/display/display_port.h"
#include "tollmere/display/serial_send.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"

namespace tollmere {
namespace {

constexpr std::int32_t kOwnLength = 0;
constexpr std::int32_t kLineLength = 11;
const std::string kEscFormFeed = "\x1b\x0c";
const std::string kLamp = "\x1b\x73";

std::string esc_q_a(const std::string& text) { return "\x1b\x51\x41" + text + "\x0d"; }

}  // namespace

void CustomerDisplay::pos_f_vfd8c_chinese(const Nullable<std::int16_t>& ai_mode) {
    const DisplayCall call;
    send_display_frame(g_, kLamp + "0", kOwnLength, SendFailure::kSilent);
    // A NULL lamp number makes the second frame NULL: nothing is sent for it.
    if (!ai_mode.is_null())
        send_display_frame(g_, kLamp + number_text(ai_mode.value()), kOwnLength, SendFailure::kSilent);
}

void CustomerDisplay::pos_f_custdisp_vfd8c(const Text& as_str) {
    const DisplayCall call;
    send_display_frame(g_, esc_q_a(printable(as_str.value_or(""))), kOwnLength, SendFailure::kSilent);
}

void CustomerDisplay::pos_f_displayer_314led(const Text& outputstr) {
    const DisplayCall call;
    if (!serial_display_configured(g_.var())) return;
    send_display_frame(g_, esc_q_a(trim(printable(outputstr.value_or("")))), kOwnLength, SendFailure::kReport);
}

void CustomerDisplay::pos_f_sunkey_chinese(const Nullable<std::int16_t>& ai_mode,
                                           const Nullable<std::int16_t>& ai_status) {
    const DisplayCall call;
    if (!serial_display_configured(g_.var())) return;
    for (std::int16_t lamp = 1; lamp <= 5; ++lamp) {
        send_display_frame(g_, kEscFormFeed, kLineLength, SendFailure::kSilent);
        send_display_frame(g_, kLamp + command_byte(lamp), kLineLength, SendFailure::kSilent);
    }
    send_display_frame(g_, kEscFormFeed, kLineLength, SendFailure::kSilent);
    send_display_frame(g_, kLamp + command_byte(ai_mode) + command_byte(ai_status), kLineLength,
                       SendFailure::kSilent);
}

void CustomerDisplay::of_displayer_ic851(const Text& as_output, const Nullable<std::int16_t>& ai_light) {
    const DisplayCall call;
    if (!serial_display_configured(g_.var())) return;
    if (!ai_light.is_null() && ai_light.value() > 0) {
        for (std::int16_t lamp = 1; lamp <= 5; ++lamp) {
            send_display_frame(g_, kEscFormFeed, kOwnLength, SendFailure::kSilent);
            send_display_frame(g_, kLamp + command_byte(lamp), kOwnLength, SendFailure::kSilent);
            send_display_frame(g_, "", 1, SendFailure::kSilent);  // the lamp's off state, one 00
        }
        send_display_frame(g_, kEscFormFeed, kOwnLength, SendFailure::kSilent);
        send_display_frame(g_, kLamp + command_byte(ai_light) + "\x01", kOwnLength, SendFailure::kSilent);
        return;
    }
    // Right-aligned in 11 positions; a longer amount keeps its end, and half a double-byte
    // character at the cut gives way to a blank.
    const std::string tail = right_whole(blanks(11) + trim(printable(as_output.value_or(""))), 11);
    send_display_frame(g_, esc_q_a(blanks(11 - len(tail)) + tail), kOwnLength, SendFailure::kSilent);
}

void CustomerDisplay::of_displayer_pdcd7110(const Nullable<std::int16_t>& ai_status, const Text& as_info) {
    const DisplayCall call;
    if (!serial_display_configured(g_.var())) return;
    send_display_frame(g_, "\x0c", kLineLength, SendFailure::kReport);
    if (!ai_status.is_null() && ai_status.value() >= 1 && ai_status.value() <= 5)
        send_display_frame(g_, kLamp + command_byte(ai_status) + "\x01", kLineLength, SendFailure::kReport);
    send_display_frame(g_, esc_q_a(printable(as_info.value_or(""))), kLineLength, SendFailure::kReport);
}

}  // namespace tollmere
