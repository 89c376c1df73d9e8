// A running record of what the library did to the outside world, one line per act, in order:
// a port opened under the name asked (or refused), each write with its bytes, each close, each
// call into an outside library with its arguments, each command line handed to RunWait, and
// (through TapClock) each pause. Tests and the demo compare or show the whole record; a
// platform without a tap records nothing and behaves exactly the same.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "tollmere/base/clock.h"

namespace tollmere {

class EventTap {
public:
    void record(std::string line);
    std::vector<std::string> lines() const;
    // The record as one text, each line ended by "\n".
    std::string text() const;
    void clear();

private:
    mutable std::mutex mu_;
    std::vector<std::string> lines_;
};

// Bytes as upper-case hex pairs separated by blanks ("1B 51 41"); "" for none.
std::string hex_bytes(const std::string& bytes);

// Records into a tap that may be absent: the stand-ins hold a pointer that is null unless a
// tap was handed to the platform.
inline void tap_record(EventTap* tap, std::string line) {
    if (tap != nullptr) tap->record(std::move(line));
}

// A fake clock that records every pause as "pause <ms>" into a tap, so a record shows the
// pauses between the writes; it takes no real time (FakeClock).
class TapClock : public FakeClock {
public:
    explicit TapClock(EventTap& tap) : tap_(tap) {}
    void sleep_ms(std::int64_t ms) override;

private:
    EventTap& tap_;
};

}  // namespace tollmere
