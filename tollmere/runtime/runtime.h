// The state the 4GL runtime keeps for one running application: its clock, where its message
// boxes go, the library search list with its layouts, the command-line parameter, the
// application handle (0 inside the development environment), the mouse pointer and the
// current printer of plain print jobs. One per
// application context; nothing here is process-wide, so tests run many side by side.
#pragma once

#include <memory>
#include <string>

#include "tollmere/base/clock.h"
#include "tollmere/base/environment.h"
#include "tollmere/base/message_sink.h"
#include "tollmere/datawindow/layout_registry.h"
#include "tollmere/printing/print_job.h"

namespace tollmere {

enum class Pointer { Arrow, Beam, Cross, HourGlass, Hand, SizeNS, SizeWE, SizeNESW, SizeNWSE, UpArrow };

class Runtime {
public:
    // The real clock and the stderr message sink.
    Runtime();
    // Borrowed clock and sink; both must outlive the runtime.
    Runtime(Clock& clock, MessageSink& messages);

    Clock& clock() { return *clock_; }
    const Clock& clock() const { return *clock_; }
    MessageSink& messages() { return *messages_; }
    void set_messages(MessageSink& messages) { messages_ = &messages; }

    // Shortcut for a message box through the sink.
    int message_box(const std::string& title, const std::string& text, Icon icon = Icon::None) {
        return messages_->message_box(title, text, icon);
    }

    LayoutRegistry& layouts() { return layouts_; }
    const LayoutRegistry& layouts() const { return layouts_; }
    std::string library_list() const { return layouts_.library_list(); }
    int set_library_list(const std::string& list) { return layouts_.set_library_list(list); }

    const std::string& command_parm() const { return command_parm_; }
    void set_command_parm(std::string parm) { command_parm_ = std::move(parm); }

    long handle() const { return handle_; }
    void set_handle(long handle) { handle_ = handle; }

    // Sets the pointer and returns the one it replaces.
    Pointer set_pointer(Pointer p) {
        Pointer previous = pointer_;
        pointer_ = p;
        return previous;
    }
    Pointer pointer() const { return pointer_; }

    // The printer that plain print jobs go to; a selection lasts for the rest of the run.
    Printing& printing() { return printing_; }

    // Fills the record with this machine's facts; 1, or -1.
    int get_environment(Environment& env) const;

private:
    std::unique_ptr<Clock> own_clock_;
    Clock* clock_;
    MessageSink* messages_;
    LayoutRegistry layouts_;
    std::string command_parm_;
    long handle_ = 0;
    Pointer pointer_ = Pointer::Arrow;
    Printing printing_;
};

}  // namespace tollmere
