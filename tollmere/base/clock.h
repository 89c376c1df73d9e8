// The one clock every read of the time goes through: wall time (local, for dates on slips,
// files and getdate()) and the elapsed time (milliseconds since start, for pauses).
// Tests inject FakeClock, so nothing depends on the real time of day.
#pragma once

#include <cstdint>
#include <mutex>

#include "tollmere/base/datetime.h"

namespace tollmere {

class Clock {
public:
    virtual ~Clock() = default;
    // The machine's local date and time.
    virtual DateTime now() const = 0;
    // Milliseconds since the application started; never goes back.
    virtual std::int64_t elapsed_ms() const = 0;
    // Blocks the caller until elapsed_ms() has moved by at least `ms` (nothing for ms < 1).
    virtual void sleep_ms(std::int64_t ms) = 0;
};

// The real clock. The elapsed time counts from when the object is made.
class SystemClock : public Clock {
public:
    SystemClock();
    DateTime now() const override;
    std::int64_t elapsed_ms() const override;
    void sleep_ms(std::int64_t ms) override;

private:
    std::int64_t start_ns_;
};

// A clock that moves only when told to. sleep_ms() moves both times at once, so a pause under
// test takes no real time; set_step_per_read() lets a loop that polls elapsed_ms() end.
class FakeClock : public Clock {
public:
    explicit FakeClock(DateTime start = DateTime::from_parts(2026, 1, 2, 12, 0, 0));
    DateTime now() const override;
    std::int64_t elapsed_ms() const override;
    void sleep_ms(std::int64_t ms) override;

    void set_now(DateTime t);
    void advance_ms(std::int64_t ms);
    void set_step_per_read(std::int64_t ms);
    // Total time slept through sleep_ms, for "at least" checks.
    std::int64_t slept_ms() const;

private:
    mutable std::mutex mu_;
    mutable std::int64_t wall_ms_;
    mutable std::int64_t elapsed_ = 0;
    std::int64_t step_ = 0;
    std::int64_t slept_ = 0;
};

}  // namespace tollmere
