// The display port output that every display driver writing its own bytes goes through: the
// port named by gvar.gs_custdisp upper-cased (never trimmed unless the driver asks) must begin
// with "COM", else the driver does nothing; the port is opened exclusively through gefunc,
// each command is one WriteFile call of its whole length (an empty command is a write of 0
// bytes), a pause is a pos_f_delay busy wait with the port still open, and the port is closed
// when the object goes, on every way out. A port that cannot be opened (and no held handle
// stands in) is told in one stderr line, and so is the first write the port refuses (a full
// device, an adapter pulled out); a write's result is there too for the driver that shows a box.
//
//     const auto name = display_port_name(gvar);        // the "COM" gate
//     if (!name) return;
//     ...build the commands from the arguments...
//     DisplayPort port(g, *name);                        // the open
//     port.write(clear); port.pause(100); port.write(text);
//
// What a failed open does is the caller's rule (FailedOpen): the direct drivers return at
// once; the older library write keeps its pauses; the PD-series drivers write through the
// handle their initialiser keeps in gvar.gl_cust_handle when that handle still holds the port.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tollmere {

class Globals;
class n_global;

constexpr std::int32_t kFileFlagOverlapped = 0x40000000;  // the drivers' open flag
constexpr std::int32_t kFileAttributeNormalFlag = 0x80;   // of_custdisp_str and the HK-VC108 drivers

enum class FailedOpen {
    // Nothing more happens: no write, no pause (the frame of the direct drivers).
    kReturn,
    // Nothing reaches the port, but every pause still runs, so the call keeps its length
    // (the library's own display write and of_custdisp_str).
    kKeepPace,
    // When gvar.gl_cust_handle is a live handle of this library on the same port, the writes
    // and pauses go through it and it stays open; otherwise as kReturn (PD-series drivers,
    // whose own open meets the port their initialiser holds).
    kUseHeldHandle,
};

// A display that gets nothing says so in one stderr line ("tollmere: " and the GBK text
// `what`, as UTF-8), so a display that stays dark can be traced; no box stops the front desk.
// Within a DisplayCall only the first such line of the call is written.
void tell_display_dark(const std::string& what);
// How many times a display routine on the calling thread has found its display dark, said or
// not: a caller compares the count before and after its calls to know whether they showed.
long display_dark_count();

// One call of a display routine, from its start to its return: however many ports it opens,
// writes it makes or frames it sends, it says at most once that its display stays dark. Routines
// that call one another nest and the outermost one is the call. The state is the calling
// thread's, so contexts on other threads never hide each other's lines.
class DisplayCall {
public:
    DisplayCall();
    ~DisplayCall();
    DisplayCall(const DisplayCall&) = delete;
    DisplayCall& operator=(const DisplayCall&) = delete;
};

// The port name when gvar.gs_custdisp, upper-cased, begins with "COM"; nothing otherwise.
// `trimmed`: blanks around the setting are removed after upper-casing (one driver does so).
std::optional<std::string> display_port_name(const n_global& gvar, bool trimmed = false);

class DisplayPort {
public:
    // Opens `name` (as display_port_name gave it) for writing, exclusively, with `flags`.
    DisplayPort(Globals& g, const std::string& name, FailedOpen rule = FailedOpen::kReturn,
                std::int32_t flags = kFileFlagOverlapped);
    ~DisplayPort();
    DisplayPort(const DisplayPort&) = delete;
    DisplayPort& operator=(const DisplayPort&) = delete;

    // True when writes reach the port (own open, or the held handle under kUseHeldHandle).
    bool reaches_port() const { return writable_; }
    // One write call with all the command's bytes; true when WriteFile reported success (a
    // driver that says when its display failed reads it).
    bool write(const std::string& command);
    // One write call per byte, each followed by a pause of `pause_ms`.
    void write_each_byte(const std::string& text, std::int32_t pause_ms);
    // pos_f_delay with the port still open (skipped after a failed open under kReturn).
    void pause(std::int32_t ms);

private:
    Globals& g_;
    std::int32_t handle_ = -1;
    bool writable_ = false;
    bool owned_ = false;  // closed by this object
    bool paced_ = false;  // pauses run
    bool refused_ = false;  // a write has failed and been told
    std::string name_;
};

}  // namespace tollmere
