// The amount displays behind the serial helper library: the DIY-POS twelve-position LED
// (digit codes, 3A filler, the digit before the point marked by +11, then the total flag),
// and the ESC Q A / ESC Q B lines of the 商基客显, PD and PD-7220 displays.
#include "tollmere/frame/customer_display.h"

#include <string>

#include "tollmere/base/printable_text.h"
#include "tollmere/base/text.h"
#include "tollmere/display/amount_gate.h"
#include "tollmere/display/display_port.h"
#include "tollmere/display/serial_send.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"

namespace tollmere {
namespace {

constexpr char kLedFiller = 0x3A;
constexpr char kMarkedZero = '0' + 11;  // 3B: a 0 lit with its point
constexpr std::int32_t kLineLength = 11;

// The twelve LED positions of an amount. The point lights with the digit before it (its code
// plus 11) and is not sent; with no digit before it, a 0 is lit with the point in its place,
// so ".5" shows as 0.5 and "-.5" as -0.5 rather than a shifted sign.
std::string led_positions(const std::string& amount) {
    std::string s = trim(amount);
    if (s.empty()) return fill(kLedFiller, 12);
    if (const auto point = s.find('.'); point != std::string::npos) {
        const std::string after = s.substr(point + 1);
        std::string before = s.substr(0, point);
        if (!before.empty() && before.back() >= '0' && before.back() <= '9')
            before.back() = static_cast<char>(before.back() + 11);
        else
            before += kMarkedZero;
        s = before + after;
    }
    return right(fill(kLedFiller, 12) + s, 12);
}

std::string esc_q(char line, const std::string& text) { return std::string("\x1b\x51") + line + text + "\x0d"; }

}  // namespace

void CustomerDisplay::pos_f_diy_custdisp(const Text& outputstr, const Nullable<bool>& ab_total) {
    const DisplayCall call;
    const Text amount = printable(outputstr);
    if (!serial_display_configured(g_.var()) || !amount_fits_or_tell(amount)) return;
    const std::string frame = led_positions(amount.value_or("")) + (is_true(ab_total) ? "\xff\x01" : "\x01\xff");
    pos_f_delay(20);
    send_display_frame(g_, frame, 14, SendFailure::kReport);
}

void CustomerDisplay::pos_f_sunkey_custdisp(const Text& outputstr) {
    const DisplayCall call;
    if (!serial_display_configured(g_.var()) || !amount_fits_or_tell(outputstr)) return;
    send_display_frame(g_, esc_q('A', printable(outputstr.value_or(""))), kLineLength, SendFailure::kSilent);
}

void CustomerDisplay::pos_f_custdisp_pd(const Text& as_info) {
    const DisplayCall call;
    if (!serial_display_configured(g_.var()) || !amount_fits_or_tell(as_info)) return;
    send_display_frame(g_, esc_q('A', printable(as_info.value_or(""))), kLineLength, SendFailure::kReport);
}

void CustomerDisplay::pos_f_custdisp_pd7220(const Nullable<std::int16_t>& ai_mode, const Text& as_info) {
    const DisplayCall call;
    if (!serial_display_configured(g_.var()) || ai_mode.is_null()) return;
    static const char* const kLabels[] = {"Price:", "Sum:", "Cash:", "Change:"};
    const std::int16_t mode = ai_mode.value();
    if (mode < 1 || mode > 4) return;
    send_display_frame(g_, esc_q('A', kLabels[mode - 1]), kLineLength, SendFailure::kReport);
    // The label stays on the display when the value is too long for it.
    if (!amount_fits_or_tell(as_info)) return;
    send_display_frame(g_, esc_q('B', printable(as_info.value_or(""))), kLineLength, SendFailure::kReport);
}

}  // namespace tollmere
