/*
 * Builds a Runtime that either owns a system clock and uses the stderr sink, or borrows both.
 */
#include "tollmere/runtime/runtime.h"

namespace tollmere {

Runtime::Runtime()
    : own_clock_(std::make_unique<SystemClock>()), clock_(own_clock_.get()), messages_(&stderr_message_sink()) {}

Runtime::Runtime(Clock& clock, MessageSink& messages) : clock_(&clock), messages_(&messages) {}

int Runtime::get_environment(Environment& env) const { return tollmere::get_environment(env); }

}  // namespace tollmere
