/*
 * Implements the byte-wise text functions and the conversions from text to number. Functions that
 * must respect double-byte characters walk the text from its first byte with character_bytes,
 * because a byte on its own cannot say whether it is a lead or a trail. The number conversions all
 * go through Decimal::parse, so they accept the same forms and treat a failed parse as 0.
 */
#include "tollmere/base/text.h"

#include <limits>

namespace tollmere {

// The n < 1 test comes first so that a negative n never converts to a huge size_t.
std::string blanks(long n) { return n < 1 ? std::string() : std::string(std::size_t(n), ' '); }
std::string fill(char c, long n) { return n < 1 ? std::string() : std::string(std::size_t(n), c); }

// Only byte 32 counts as a blank, so tabs stay; an all-blank text gives "".
std::string left_trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b);
}

std::string right_trim(const std::string& s) {
    std::size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

std::string trim(const std::string& s) { return left_trim(right_trim(s)); }

namespace {

// Walks characters, not bytes: the trail byte of a double-byte character (which may look
// like an ASCII letter) is passed over untouched.
template <class F>
std::string map_ascii(const std::string& s, F f) {
    std::string out = s;
    // The step uses the same character_bytes test as the body, so a trail byte is never visited; a
    // lone lead byte at the end counts as one byte.
    for (std::size_t i = 0; i < out.size(); i += character_bytes(out, i))
        if (character_bytes(out, i) == 1) out[i] = f(out[i]);
    return out;
}

}  // namespace

std::string upper(const std::string& s) {
    // A byte at or above 0x80 is negative or above 'z' as a char, so it fails the range test and
    // stays as it is.
    return map_ascii(s, [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
}

std::string lower(const std::string& s) {
    return map_ascii(s, [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
}

std::string left(const std::string& s, long n) {
    if (n < 1) return {};
    return s.substr(0, std::size_t(n));
}

std::string right(const std::string& s, long n) {
    if (n < 1) return {};
    // Returning early also keeps s.size() - n from wrapping below zero.
    if (std::size_t(n) >= s.size()) return s;
    return s.substr(s.size() - std::size_t(n));
}

std::string left_whole(const std::string& s, long n) {
    if (n < 1) return {};
    const std::size_t limit = std::size_t(n);
    std::size_t end = 0;
    while (end < s.size()) {
        const std::size_t next = end + character_bytes(s, end);
        // The loop stops before the first character whose end passes n. For "a欢迎b" with n = 2, end
        // is 1 and the next end is 3, so only "a" is kept.
        if (next > limit) break;
        end = next;
    }
    return s.substr(0, end);
}

std::string right_whole(const std::string& s, long n) {
    if (n < 1) return {};
    if (std::size_t(n) >= s.size()) return s;
    const std::size_t first = s.size() - std::size_t(n);
    std::size_t start = 0;
    while (start < first) start += character_bytes(s, start);
    return s.substr(start);
}

std::string mid(const std::string& s, long start, long length) {
    // start is 1-based, and substr clamps a length that runs past the end.
    if (start < 1 || std::size_t(start) > s.size()) return {};
    if (length < 0) return s.substr(std::size_t(start - 1));
    return s.substr(std::size_t(start - 1), std::size_t(length));
}

std::size_t find_whole(const std::string& s, const std::string& what, std::size_t from) {
    if (what.empty()) return std::string::npos;
    // The walk starts at 0 even when from is later, because from may point into a character. A
    // compare that runs past the end of s simply reports no match.
    for (std::size_t i = 0; i < s.size(); i += character_bytes(s, i))
        if (i >= from && s.compare(i, what.size(), what) == 0) return i;
    return std::string::npos;
}

long pos(const std::string& s, const std::string& what, long start) {
    // A start past the last byte gives 0 without searching.
    if (start < 1 || what.empty() || std::size_t(start) > s.size()) return 0;
    const std::size_t at = find_whole(s, what, std::size_t(start - 1));
    return at == std::string::npos ? 0 : long(at) + 1;
}

long len(const std::string& s) { return long(s.size()); }

// The & 0xFF keeps the low eight bits, so 321 gives 65.
std::string char_of(int byte) { return std::string(1, static_cast<char>(byte & 0xFF)); }

bool is_number(const std::string& s) { return Decimal::parse(s).has_value(); }

namespace {

// A text as a whole number of type T: cut toward zero, 0 when it is no number or out of range.
template <class T>
T whole_number(const std::string& s) {
    auto d = Decimal::parse(s);
    if (!d) return 0;
    // The value is cut toward zero first and then range-checked, so a value out of range gives 0
    // instead of wrapping: "70000" as int16 gives 0.
    std::int64_t v = d->truncated();
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return 0;
    return T(v);
}

}  // namespace

std::int16_t to_integer(const std::string& s) { return whole_number<std::int16_t>(s); }

std::int32_t to_long(const std::string& s) { return whole_number<std::int32_t>(s); }

// A text that does not parse gives a zero Decimal.
Decimal to_decimal(const std::string& s) { return Decimal::parse(s).value_or(Decimal()); }

std::string number_text(long long n) { return std::to_string(n); }
std::string number_text(const Decimal& d) { return d.text(); }

std::string today_text(const Clock& clock) { return clock.now().date_text(); }

}  // namespace tollmere
