// The numeric LED displays with indicator lamps. The flag picks the mode: a lamp code 0..4
// shows the text as a number and lights that lamp, 5 sends the text raw (the greeting's
// command strings). The models differ only in the order of their commands, their pauses and
// how they read the flag, so each is a row of the table below and one routine reads it.
#include "tollmere/frame/customer_display.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "tollmere/base/printable_text.h"
#include "tollmere/base/text.h"
#include "tollmere/display/display_port.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"

namespace tollmere {
namespace {

enum class Step {
    Clear,       // 0C
    LampZero,    // the lamp command with code 0
    Lamp,        // the lamp command with the flag's code, when the flag is a code 0..4
    PausedLamp,  // the pause and then Lamp, both only when the flag is a code 0..4
    Number,      // 1B 51 41, the text, 0D
    Raw,         // the text unchanged
    Pause,
    End,
};

struct LampModel {
    std::array<Step, 4> number_mode;
    std::array<Step, 3> raw_mode;   // flag 5 (and above)
    std::array<Step, 3> null_flag;  // a NULL flag
    bool clamps_flag;               // below 0 counts as 0, above 5 as 5
    bool trims_and_checks_number;   // raw text trimmed; number mode only for a number
    std::int32_t pause_ms;
};

using S = Step;

constexpr LampModel kCxd8{{S::Number, S::PausedLamp, S::End, S::End}, {S::Raw, S::End, S::End},
                          {S::Number, S::End, S::End}, false, true, 100};
constexpr LampModel kZq8dl{{S::Clear, S::LampZero, S::Lamp, S::Number}, {S::Raw, S::End, S::End},
                           {S::Raw, S::End, S::End}, true, false, 0};
constexpr LampModel kLed8n{{S::Number, S::PausedLamp, S::End, S::End}, {S::Raw, S::End, S::End},
                           {S::Raw, S::End, S::End}, true, false, 100};
constexpr LampModel kGy1008l{{S::Number, S::Lamp, S::End, S::End}, {S::Raw, S::End, S::End},
                             {S::Raw, S::End, S::End}, true, false, 0};
// Asked for as half a second of a clock that counts whole seconds: a full second it is, so
// the display has settled before the next command whatever the clock's phase.
constexpr LampModel kZq8dlii{{S::Lamp, S::Pause, S::Number, S::End}, {S::Clear, S::Pause, S::Raw},
                             {S::Pause, S::Raw, S::End}, true, false, 1000};

std::string lamp_command(int code) { return std::string("\x1b\x73") + static_cast<char>('0' + code); }

void show(Globals& g, const LampModel& model, const Text& as_outstring, const Nullable<std::int16_t>& flag_in) {
    const auto name = display_port_name(g.var());
    if (!name) return;
    // Callers pass a text; a NULL one is shown as empty.
    std::string text = as_outstring.value_or("");
    std::optional<int> flag;
    if (!flag_in.is_null()) flag = flag_in.value();
    if (flag && model.clamps_flag) flag = *flag < 0 ? 0 : (*flag > 5 ? 5 : *flag);

    std::span<const Step> steps = model.null_flag;
    if (flag) steps = *flag > 4 ? std::span<const Step>(model.raw_mode) : std::span<const Step>(model.number_mode);
    const bool shows_number = std::ranges::find(steps, S::Number) != steps.end();
    // The number is a host's text, whose control bytes show as blanks; the raw mode carries the
    // caller's own commands and keeps them.
    if (shows_number) text = printable(text);
    if (model.trims_and_checks_number) {
        text = trim(text);
        // A value that is no number is not shown at all: the port is not even opened.
        if (shows_number && !is_number(text)) {
            tell_display_dark("客显" + g.var().gs_custdisp_type + "的金额\"" + text + "\"不是数字,未显示");
            return;
        }
    }
    const bool lamp = flag && *flag >= 0 && *flag <= 4;

    DisplayPort port(g, *name);
    for (Step step : steps) {
        switch (step) {
            case S::Clear: port.write("\x0c"); break;
            case S::LampZero: port.write(lamp_command(0)); break;
            case S::Lamp:
                if (lamp) port.write(lamp_command(*flag));
                break;
            case S::PausedLamp:
                if (lamp) {
                    port.pause(model.pause_ms);
                    port.write(lamp_command(*flag));
                }
                break;
            case S::Number: port.write("\x1b\x51\x41" + text + "\x0d"); break;
            case S::Raw: port.write(text); break;
            case S::Pause: port.pause(model.pause_ms); break;
            case S::End: break;
        }
    }
}

}  // namespace

void CustomerDisplay::pos_f_displayer_cxd8(const Text& as_outstring, const Nullable<std::int16_t>& ai_opttype) {
    const DisplayCall call;
    show(g_, kCxd8, as_outstring, ai_opttype);
}

void CustomerDisplay::pos_f_displayer_zq8dl(const Text& as_outstring, const Nullable<std::int16_t>& ai_flag) {
    const DisplayCall call;
    show(g_, kZq8dl, as_outstring, ai_flag);
}

void CustomerDisplay::pos_f_displayer_led8n(const Text& as_outstring, const Nullable<std::int16_t>& ai_flag) {
    const DisplayCall call;
    show(g_, kLed8n, as_outstring, ai_flag);
}

void CustomerDisplay::pos_f_displayer_gy1008l(const Text& as_outstring, const Nullable<std::int16_t>& ai_flag) {
    const DisplayCall call;
    show(g_, kGy1008l, as_outstring, ai_flag);
}

void CustomerDisplay::of_displayer_zq8dlii(const Text& as_outstring, const Nullable<std::int16_t>& ai_flag) {
    const DisplayCall call;
    show(g_, kZq8dlii, as_outstring, ai_flag);
}

}  // namespace tollmere
