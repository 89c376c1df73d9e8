/*
 * Sets up the base data window control with a fixed size, title, live scrolling and a lowered
 * border. The key override and the "ue_key" event by name both lead to ue_key, which by default
 * raises a "key" event on the window found above the control.
 */
#include "tollmere/grid/u_dw_base.h"

#include "tollmere/frame/globals.h"
#include "tollmere/grid/f_getparentwindow.h"

namespace tollmere {

u_dw_base::u_dw_base(Globals& globals)
    : DataWindowControl(globals.runtime().layouts(), globals.message), g_(globals) {
    width = 686;
    height = 392;
    title = "none";
    live_scroll = true;
    border_style = BorderStyle::Lowered;
}

long u_dw_base::ue_key(long key, unsigned long keyflags) {
    if (Window* lw_parent = f_getparentwindow(this))
        lw_parent->trigger_event("key", {Value(static_cast<long long>(key)), Value(static_cast<long long>(keyflags))});
    return default_event_result();
}

Nullable<long> u_dw_base::dispatch_event(const std::string& name, const std::vector<Value>& args) {
    if (name == "ue_key") {
        // A missing argument, or one with no long value, reads as 0, so "ue_key" triggered with no
        // arguments forwards key 0 with flags 0.
        auto number = [&](std::size_t i) { return i < args.size() ? long(args[i].as_long().value_or(0)) : 0L; };
        return ue_key(number(0), static_cast<unsigned long>(number(1)));
    }
    return DataWindowControl::dispatch_event(name, args);
}

}  // namespace tollmere
