/*
 * Appends lines to a vector under one mutex, so threads recording at once keep one order;
 * hex_bytes formats bytes for those lines and TapClock adds pauses.
 */
#include "tollmere/system/event_tap.h"

#include <cstdio>

namespace tollmere {

void EventTap::record(std::string line) {
    std::lock_guard lock(mu_);
    lines_.push_back(std::move(line));
}

std::vector<std::string> EventTap::lines() const {
    std::lock_guard lock(mu_);
    return lines_;
}

std::string EventTap::text() const {
    std::string all;
    for (const std::string& line : lines()) all += line + "\n";
    return all;
}

void EventTap::clear() {
    std::lock_guard lock(mu_);
    lines_.clear();
}

std::string hex_bytes(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        char pair[4];
        // Through unsigned char, byte 0xFF prints as "FF"; the four-char buffer holds two digits
        // and the NUL.
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(c));
        if (!out.empty()) out += ' ';
        out += pair;
    }
    return out;
}

void TapClock::sleep_ms(std::int64_t ms) {
    if (ms < 1) return;
    tap_.record("pause " + std::to_string(ms));
    FakeClock::sleep_ms(ms);
}

}  // namespace tollmere
