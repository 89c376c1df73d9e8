// The PD-VFD8C command set: clear, the value, the lamp, a code derived from the phase and the
// currency. "PD-VFD8C" gets it with a 100 ms pause before every command; the DIY-POS VFD8C and
// VFD8N take the same five commands without pauses.
#include "tollmere/frame/customer_display.h"

#include <array>
#include <cstdint>
#include <string>

#include "tollmere/base/printable_text.h"
#include "tollmere/base/text.h"
#include "tollmere/display/display_port.h"
#include "tollmere/frame/globals.h"

namespace tollmere {
namespace {

// Hosts pass a text and two integers; a NULL one is shown as nothing (an empty text, no
// digits), never as a NULL command that would drop the write.
std::string digits(const Nullable<std::int16_t>& value) {
    return value.is_null() ? std::string() : number_text(value.value());
}

std::string phase_code(const Nullable<std::int16_t>& ai_phase) {
    if (!ai_phase.is_null() && (ai_phase.value() == 3 || ai_phase.value() == 4)) return "30";
    if (!ai_phase.is_null() && ai_phase.value() == 2) return "10";
    return digits(ai_phase) + "0";
}

std::array<std::string, 5> vfd8c_commands(const Text& as_str, const Nullable<std::int16_t>& ai_phase,
                                          const Nullable<std::int16_t>& ai_currency) {
    return {"\x18", "\x1b\x51\x41" + printable(as_str.value_or("")) + "\x0d", "\x1b\x73" + digits(ai_phase),
            "\x1f\x5f" + phase_code(ai_phase), "\x1f\x73" + digits(ai_currency)};
}

constexpr std::int32_t kVfd8cPace = 100;

}  // namespace

void CustomerDisplay::of_displayer_diyvfd8c(const Text& as_str, const Nullable<std::int16_t>& ai_phase,
                                            const Nullable<std::int16_t>& ai_currency) {
    const DisplayCall call;
    const auto name = display_port_name(g_.var(), true);  // blanks around the setting are forgiven here
    if (!name) return;
    DisplayPort port(g_, *name);
    for (const std::string& command : vfd8c_commands(as_str, ai_phase, ai_currency)) {
        port.pause(kVfd8cPace);
        port.write(command);
    }
}

void CustomerDisplay::pos_f_custdisp_diyvfd8c(const Text& as_str, const Nullable<std::int16_t>& ai_phase,
                                              const Nullable<std::int16_t>& ai_currency) {
    const DisplayCall call;
    const auto name = display_port_name(g_.var());
    if (!name) return;
    DisplayPort port(g_, *name);
    for (const std::string& command : vfd8c_commands(as_str, ai_phase, ai_currency)) port.write(command);
}

}  // namespace tollmere
