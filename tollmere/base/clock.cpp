/*
 * SystemClock takes wall time from CLOCK_REALTIME through localtime_r, and elapsed time from
 * CLOCK_MONOTONIC counted from its construction. FakeClock keeps wall and elapsed milliseconds
 * behind one mutex: sleep_ms, advance_ms and each stepped elapsed_ms read move both together,
 * while set_now moves only the wall time.
 */
#include "tollmere/base/clock.h"

#include <ctime>
#include <thread>

namespace tollmere {
namespace {

std::int64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

SystemClock::SystemClock() : start_ns_(monotonic_ns()) {}

DateTime SystemClock::now() const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    time_t secs = ts.tv_sec;
    localtime_r(&secs, &tm);
    // tm_sec can be 60 during a leap second, which from_parts would carry into the next minute, so
    // it is held at 59.
    return DateTime::from_parts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                                tm.tm_sec > 59 ? 59 : tm.tm_sec, int(ts.tv_nsec / 1000000));
}

std::int64_t SystemClock::elapsed_ms() const { return (monotonic_ns() - start_ns_) / 1000000; }

void SystemClock::sleep_ms(std::int64_t ms) {
    if (ms < 1) return;
    // Sleep to a deadline on the same clock elapsed_ms() reads, so an early wake-up sleeps again.
    const std::int64_t deadline = elapsed_ms() + ms;
    for (std::int64_t left = ms; left > 0; left = deadline - elapsed_ms())
        std::this_thread::sleep_for(std::chrono::milliseconds(left));
}

FakeClock::FakeClock(DateTime start) : wall_ms_(start.epoch_ms()) {}

DateTime FakeClock::now() const {
    std::lock_guard lock(mu_);
    return DateTime::from_epoch_ms(wall_ms_);
}

std::int64_t FakeClock::elapsed_ms() const {
    std::lock_guard lock(mu_);
    // The value from before the step is returned, so with a step of 5 reads give 0, 5, 10, and a
    // loop polling for a deadline eventually sees it.
    std::int64_t value = elapsed_;
    elapsed_ += step_;
    wall_ms_ += step_;
    return value;
}

void FakeClock::sleep_ms(std::int64_t ms) {
    if (ms < 1) return;
    std::lock_guard lock(mu_);
    // Only sleep_ms adds to slept_; advance_ms and stepped reads do not count as sleep.
    elapsed_ += ms;
    wall_ms_ += ms;
    slept_ += ms;
}

void FakeClock::set_now(DateTime t) {
    std::lock_guard lock(mu_);
    wall_ms_ = t.epoch_ms();
}

void FakeClock::advance_ms(std::int64_t ms) {
    std::lock_guard lock(mu_);
    elapsed_ += ms;
    wall_ms_ += ms;
}

void FakeClock::set_step_per_read(std::int64_t ms) {
    std::lock_guard lock(mu_);
    step_ = ms;
}

std::int64_t FakeClock::slept_ms() const {
    std::lock_guard lock(mu_);
    return slept_;
}

}  // namespace tollmere
