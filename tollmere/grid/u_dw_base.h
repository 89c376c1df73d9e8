// u_dw_base, the library's base class for the data window controls the host's windows place:
// every key typed into the control is handed, unchanged and at once, to the window that holds
// it (through tab pages and user objects), so the window's own key handling sees grid keys.
// The grid classes of this folder: u_dw_base and f_getparentwindow here, u_dw_grid (colours,
// header style, row insertion, header sorting) beside it, and the discount-column routine.
#pragma once

#include "tollmere/datawindow/data_window_control.h"

namespace tollmere {

class Globals;

class u_dw_base : public DataWindowControl {
public:
    // A control as a window places it: 686 by 392 units, titled "none", live scrolling on,
    // lowered border. It reaches the application's message object through `globals`.
    explicit u_dw_base(Globals& globals);

    Globals& globals() const { return g_; }

    // Bound to the control's key notification: forwards the key to the window above the
    // control (nothing when there is none) and ends with the default event result.
    virtual long ue_key(long key, unsigned long keyflags);

    void create() override {}
    void destroy() override {}
    long key(long key, unsigned long keyflags) override { return ue_key(key, keyflags); }

protected:
    // ue_key by name, besides the control's own events.
    Nullable<long> dispatch_event(const std::string& name, const std::vector<Value>& args) override;

private:
    Globals& g_;
};

}  // namespace tollmere
