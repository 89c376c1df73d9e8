// How a routine failure ends (see failure.h): a null-object reference or an outside entry
// that cannot be bound throws RoutineFailure, which unwinds the routine and every routine
// above it; each closes what it opened on the way (ports, files and cursors are RAII). Only
// an entry point, where the host's call or the application's own event comes in, catches it,
// and it catches every other exception too, so none reaches the host or ends the process:
//
//     int rc = tollmere::at_entry_point(runtime.messages(), appname, [&] { return do_the_work(); }, -1);
//
// The failure is reported once through the message sink, titled with the application's
// name, and the entry point returns the value the caller gets for a failed call.
#pragma once

#include <exception>
#include <new>
#include <string>
#include <utility>

#include "tollmere/base/failure.h"
#include "tollmere/base/message_sink.h"

namespace tollmere {

// The text an entry point shows for the exception being handled. Anything else than a routine
// failure (memory exhausted, a broken precondition, a failed conversion) is a fault of ours,
// but it still ends only the routine, never the host's process.
inline std::string failure_text() {
    try {
        throw;
    } catch (const RoutineFailure& failure) {
        return failure.what();
    } catch (const std::bad_alloc&) {
        return "内存不足";
    } catch (const std::exception& e) {
        return std::string("程序内部错误:") + e.what();
    } catch (...) {
        return "程序内部错误";
    }
}

template <class F, class R>
R at_entry_point(MessageSink& messages, const std::string& title, F&& routine, R on_failure) {
    try {
        return std::forward<F>(routine)();
    } catch (...) {
        messages.message_box(title, failure_text(), Icon::StopSign);
        return on_failure;
    }
}

// For routines without a result: true when the routine ran to its end.
template <class F>
bool at_entry_point(MessageSink& messages, const std::string& title, F&& routine) {
    try {
        std::forward<F>(routine)();
        return true;
    } catch (...) {
        messages.message_box(title, failure_text(), Icon::StopSign);
        return false;
    }
}

}  // namespace tollmere
