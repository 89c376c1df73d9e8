/*
 * DateTime holds one count of milliseconds since 1970-01-01 in local wall time, with no zone
 * attached. days_from_civil builds it from calendar parts, and floor_div with civil_from_days
 * splits it back, with flooring keeping times before 1970 in the right day. parse accepts a date,
 * optionally followed by a time with optional seconds and fraction, and rejects anything else. The
 * text functions print the fields back.
 */
#include "tollmere/base/datetime.h"

#include <cstdio>

namespace tollmere {
namespace {

constexpr std::int64_t kDayMs = 86400000;

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

struct Civil {
    int y;
    int m;
    int d;
};

Civil civil_from_days(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = std::int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March (0 is March, 10 is January), so January and February map to m 1
    // and 2 and their year is raised by one.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {int(y + (m <= 2)), int(m), int(d)};
}

// This rounds down rather than toward zero: floor_div(-1, kDayMs) is -1, so -1 ms falls on
// 1969-12-31 and hour() gives 86399999 / 3600000 = 23.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int days_in_month(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

// On a non-digit, out keeps a partial value; callers only read it after a true result.
bool digits(const std::string& s, std::size_t at, std::size_t count, int& out) {
    if (at + count > s.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

}  // namespace

// The default value is 1900-01-01 00:00:00.000.
DateTime::DateTime() : ms_(days_from_civil(1900, 1, 1) * kDayMs) {}

DateTime DateTime::from_parts(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    DateTime t;
    t.ms_ = days_from_civil(year, unsigned(month), unsigned(day)) * kDayMs +
            ((std::int64_t(hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
    return t;
}

DateTime DateTime::from_epoch_ms(std::int64_t ms) {
    DateTime t;
    t.ms_ = ms;
    return t;
}

std::optional<DateTime> DateTime::parse(const std::string& raw) {
    std::string s = raw;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return std::nullopt;
    s = s.substr(b);
    int y, mo, d, h = 0, mi = 0, se = 0, ms = 0;
    if (!digits(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' ||
        !digits(s, 8, 2, d))
        return std::nullopt;
    std::size_t i = 10;
    if (i < s.size()) {
        if (s[i] != ' ' && s[i] != 'T') return std::nullopt;
        if (!digits(s, i + 1, 2, h) || i + 3 >= s.size() || s[i + 3] != ':' || !digits(s, i + 4, 2, mi))
            return std::nullopt;
        i += 6;
        if (i < s.size()) {
            if (s[i] != ':' || !digits(s, i + 1, 2, se)) return std::nullopt;
            i += 3;
            if (i < s.size()) {
                if (s[i] != '.') return std::nullopt;
                // The fraction must run to the end of the string with 1 to 9 digits and is scaled
                // to milliseconds: ".5" gives 500 and ".1234" gives 123.
                std::size_t n = s.size() - i - 1;
                if (n < 1 || n > 9) return std::nullopt;
                int frac;
                if (!digits(s, i + 1, n, frac)) return std::nullopt;
                while (n < 3) frac *= 10, ++n;
                while (n > 3) frac /= 10, --n;
                ms = frac;
            }
        }
    }
    // Field ranges are checked only here, after all parsing, including 29 February in leap years
    // only. Hours above 23 and seconds above 59 are refused.
    if (mo < 1 || mo > 12 || d < 1 || d > days_in_month(y, mo) || h > 23 || mi > 59 || se > 59) return std::nullopt;
    return from_parts(y, mo, d, h, mi, se, ms);
}

int DateTime::year() const { return civil_from_days(floor_div(ms_, kDayMs)).y; }
int DateTime::month() const { return civil_from_days(floor_div(ms_, kDayMs)).m; }
int DateTime::day() const { return civil_from_days(floor_div(ms_, kDayMs)).d; }
int DateTime::hour() const { return int((ms_ - floor_div(ms_, kDayMs) * kDayMs) / 3600000); }
int DateTime::minute() const { return int((ms_ - floor_div(ms_, kDayMs) * kDayMs) / 60000 % 60); }
int DateTime::second() const { return int((ms_ - floor_div(ms_, kDayMs) * kDayMs) / 1000 % 60); }
int DateTime::millisecond() const { return int((ms_ - floor_div(ms_, kDayMs) * kDayMs) % 1000); }

std::string DateTime::date_text() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year(), month(), day());
    return buf;
}

std::string DateTime::text() const {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s %02d:%02d:%02d", date_text().c_str(), hour(), minute(), second());
    return buf;
}

std::string DateTime::text_millis() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, ".%03d", millisecond());
    return text() + buf;
}

}  // namespace tollmere
