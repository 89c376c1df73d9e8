// A date and time of the 4GL runtime: a civil (local, zone-less) timestamp to the millisecond,
// as the database and the slips show it. Parsing accepts the forms databases hand back.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace tollmere {

class DateTime {
public:
    DateTime();  // 1900-01-01 00:00:00, the runtime's initial date-time
    static DateTime from_parts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                               int millisecond = 0);
    // Milliseconds since 1970-01-01 00:00:00 of the same civil clock.
    static DateTime from_epoch_ms(std::int64_t ms);
    // "yyyy-mm-dd", "yyyy-mm-dd hh:mm", "yyyy-mm-dd hh:mm:ss", with ".fff" and "T" allowed;
    // nothing for any other text or an impossible date.
    static std::optional<DateTime> parse(const std::string& text);

    std::int64_t epoch_ms() const { return ms_; }
    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int millisecond() const;

    std::string date_text() const;    // "yyyy-mm-dd"
    std::string text() const;         // "yyyy-mm-dd hh:mm:ss"
    std::string text_millis() const;  // "yyyy-mm-dd hh:mm:ss.fff"

    DateTime plus_ms(std::int64_t ms) const { return from_epoch_ms(ms_ + ms); }

    friend bool operator==(const DateTime&, const DateTime&) = default;
    friend auto operator<=>(const DateTime&, const DateTime&) = default;

private:
    std::int64_t ms_;
};

}  // namespace tollmere
