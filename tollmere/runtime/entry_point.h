// How a routine failure ends (see failure.h): a null-object reference or an outside entry
// that cannot be bound throws RoutineFailure, which unwinds the routine and every routine
// above it; each closes what it opened on the way (ports, files and cursors are RAII). Only
// an entry point, where the host's call or the application's own event comes in, catches it:
//
//     int rc = tollmere::at_entry_point(runtime.messages(), appname, [&] { return do_the_work(); }, -1);
//
// The failure is reported once through the message sink, titled with the application's
// name, and the entry point returns the value the caller gets for a failed call.
#pragma once

#include <string>
#include <utility>

#include "tollmere/runtime/failure.h"
#include "tollmere/runtime/message_sink.h"

namespace tollmere {

template <class F, class R>
R at_entry_point(MessageSink& messages, const std::string& title, F&& routine, R on_failure) {
    try {
        return std::forward<F>(routine)();
    } catch (const RoutineFailure& failure) {
        messages.message_box(title, failure.what(), Icon::StopSign);
        return on_failure;
    }
}

// For routines without a result: true when the routine ran to its end.
template <class F>
bool at_entry_point(MessageSink& messages, const std::string& title, F&& routine) {
    try {
        std::forward<F>(routine)();
        return true;
    } catch (const RoutineFailure& failure) {
        messages.message_box(title, failure.what(), Icon::StopSign);
        return false;
    }
}

}  // namespace tollmere
