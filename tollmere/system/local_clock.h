// Setting the machine's clock, as the kernel's SetLocalTime does, through a setter that is
// handed in: the application gets the one that sets the real clock, tests one that records.
// The time is checked first (a real calendar date, hour 0..23 ...); a refused time never
// reaches the setter.
#pragma once

#include <cstdint>
#include <functional>

namespace tollmere {

// The original's SYSTEMTIME: eight 16-bit members, 16 bytes.
struct SystemTime {
    std::uint16_t wYear;
    std::uint16_t wMonth;
    std::uint16_t wDayOfWeek;
    std::uint16_t wDay;
    std::uint16_t wHour;
    std::uint16_t wMinute;
    std::uint16_t wSecond;
    std::uint16_t wMilliseconds;
};
static_assert(sizeof(SystemTime) == 16, "SYSTEMTIME is 16 bytes");

// Receives a checked local time; true when the clock was set.
using ClockSetter = std::function<bool(const SystemTime&)>;

// Sets the real clock (needs the right to do so; false and kErrorPrivilegeNotHeld without it).
bool set_system_clock(const SystemTime& local);

class LocalClock {
public:
    explicit LocalClock(ClockSetter setter = set_system_clock);

    // kErrorInvalidParameter for an impossible time.
    bool SetLocalTime(const SystemTime* time);

private:
    ClockSetter setter_;
};

}  // namespace tollmere
