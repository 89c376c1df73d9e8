/*
 * Checks a SystemTime against the calendar before any setter sees it. set_system_clock turns a
 * checked time into seconds with mktime and hands them to the real-time clock.
 */
#include "tollmere/system/local_clock.h"

#include <time.h>

#include <cerrno>

#include "tollmere/system/win32.h"

namespace tollmere {

namespace {

bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool valid(const SystemTime& t) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12) return false;
    // February gains a day in leap years: 29 Feb 2024 passes, while 29 Feb 2100 fails because 2100
    // is a century not divisible by 400.
    const int days = kDays[t.wMonth - 1] + (t.wMonth == 2 && leap(t.wYear) ? 1 : 0);
    return t.wDay >= 1 && t.wDay <= days && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 &&
           t.wMilliseconds < 1000;
}

}  // namespace

bool set_system_clock(const SystemTime& local) {
    struct tm tm {};
    tm.tm_year = local.wYear - 1900;
    tm.tm_mon = local.wMonth - 1;
    tm.tm_mday = local.wDay;
    tm.tm_hour = local.wHour;
    tm.tm_min = local.wMinute;
    tm.tm_sec = local.wSecond;
    // -1 lets mktime decide whether daylight saving applies to this local time; wDayOfWeek is not
    // read.
    tm.tm_isdst = -1;
    const time_t seconds = mktime(&tm);
    if (seconds == static_cast<time_t>(-1)) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    // Milliseconds become nanoseconds: 250 ms is 250000000 ns.
    const timespec ts{seconds, static_cast<long>(local.wMilliseconds) * 1000000L};
    if (clock_settime(CLOCK_REALTIME, &ts) != 0) {
        SetLastError(errno == EPERM ? kErrorPrivilegeNotHeld : kErrorGenFailure);
        return false;
    }
    return true;
}

LocalClock::LocalClock(ClockSetter setter) : setter_(std::move(setter)) {}

bool LocalClock::SetLocalTime(const SystemTime* time) {
    if (time == nullptr || !valid(*time)) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    return setter_(*time);
}

}  // namespace tollmere
