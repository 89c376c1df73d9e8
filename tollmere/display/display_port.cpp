/*
 * Opens and writes a customer display's port and reports, on standard error, a display left dark.
 * DisplayCall marks one driver call on the thread: while a call is open only its first dark report
 * is printed, though every one is counted. DisplayPort opens the named port in its constructor,
 * falls back by its FailedOpen rule, writes whole commands or paced single bytes, and closes only
 * a handle it opened.
 */
#include "tollmere/display/display_port.h"

#include <iostream>

#include "tollmere/base/charset.h"
#include "tollmere/base/text.h"
#include "tollmere/frame/customer_display.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/nvo_external_func.h"
#include "tollmere/layouts/retail_s_overlapped.h"
#include "tollmere/system/win32.h"

namespace tollmere {

namespace {

// depth counts nested DisplayCall objects, told marks that the open call has printed, and dark
// counts every report on this thread.
struct CallState {
    int depth = 0;
    bool told = false;
    long dark = 0;
};
thread_local CallState t_call;

}  // namespace

void tell_display_dark(const std::string& what) {
    ++t_call.dark;
    // Outside any DisplayCall every report is printed.
    if (t_call.depth > 0) {
        if (t_call.told) return;
        t_call.told = true;
    }
    std::cerr << "tollmere: " << gbk_to_utf8(what) << std::endl;
}

long display_dark_count() { return t_call.dark; }

DisplayCall::DisplayCall() {
    // Only the outermost call resets told, so a driver that writes several commands prints at most
    // one message.
    if (t_call.depth++ == 0) t_call.told = false;
}

DisplayCall::~DisplayCall() { --t_call.depth; }

std::optional<std::string> display_port_name(const n_global& gvar, bool trimmed) {
    std::string name = upper(gvar.gs_custdisp);
    if (trimmed) name = trim(name);
    // Only names beginning with COM pass; " com1" passes only when trimmed.
    if (name.rfind("COM", 0) != 0) return std::nullopt;
    return name;
}

DisplayPort::DisplayPort(Globals& g, const std::string& name, FailedOpen rule, std::int32_t flags)
    : g_(g), name_(name) {
    nvo_external_func& gefunc = g.efunc();
    std::string asked = name;
    handle_ = gefunc.createfilea(asked, static_cast<std::int32_t>(kGenericWrite), 0, 0,
                                 static_cast<std::int32_t>(kOpenExisting), flags, 0);
    if (handle_ != kInvalidHandle) {
        writable_ = owned_ = paced_ = true;
        return;
    }
    // kKeepPace keeps the pauses without writing. kUseHeldHandle borrows the global handle when
    // its port name matches, without owning it, so the destructor leaves that handle open.
    if (rule == FailedOpen::kKeepPace) {
        paced_ = true;
    } else if (rule == FailedOpen::kUseHeldHandle) {
        const Handle held = g.var().gl_cust_handle;
        if (held > 0 && gefunc.platform().ports.port_name(held) == upper(name)) {
            handle_ = held;
            writable_ = paced_ = true;
        }
    }
    if (!writable_) tell_display_dark("客显端口" + name + "无法打开,未显示");
}

DisplayPort::~DisplayPort() {
    if (owned_) g_.efunc().closehandle(handle_);
}

bool DisplayPort::write(const std::string& command) {
    if (!writable_) return false;
    std::string buffer = command;
    std::uint32_t written = 0;
    retail_s_overlapped overlapped{};
    const bool done = g_.efunc().writefile(static_cast<std::uint32_t>(handle_), buffer,
                                           static_cast<std::uint32_t>(buffer.size()), written, overlapped) != 0;
    // Only the first failed write of this port object is reported.
    if (!done && !refused_) {
        refused_ = true;
        tell_display_dark("客显端口" + name_ + "写入失败,未显示");
    }
    return done;
}

void DisplayPort::write_each_byte(const std::string& text, std::int32_t pause_ms) {
    for (const char byte : text) {
        write(std::string(1, byte));
        pause(pause_ms);
    }
}

void DisplayPort::pause(std::int32_t ms) {
    // An unopened port under kKeepPace still pauses, so the timing matches a working display.
    if (paced_) CustomerDisplay(g_).pos_f_delay(ms);
}

}  // namespace tollmere
