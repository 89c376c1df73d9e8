// The runtime's text functions over GBK bytes: every length, position and count is in bytes,
// positions start at 1. Case changes touch ASCII letters only and skip the trail byte of a
// double-byte character. Each function has a NULL-aware twin over Text: NULL in, NULL out.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>

#include "tollmere/base/clock.h"
#include "tollmere/base/decimal.h"
#include "tollmere/base/nullable.h"

namespace tollmere {

// The first byte of a double-byte character in code page 936: 0x81..0xFE. Every other byte
// is a character of its own (0x80 is "€", 0xFF is unused), whatever follows it. A walk over a
// text steps by character_bytes, so a trail byte (which may look like ASCII) is never taken
// for a character, and a lead byte at the very end counts as one byte.
constexpr bool is_lead_byte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
inline std::size_t character_bytes(const std::string& s, std::size_t i) {
    return is_lead_byte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

std::string blanks(long n);                 // n blanks; "" for n < 1
std::string fill(char c, long n);           // n copies of c; "" for n < 1
std::string trim(const std::string& s);     // blanks (byte 32) off both ends
std::string left_trim(const std::string& s);
std::string right_trim(const std::string& s);
std::string upper(const std::string& s);
std::string lower(const std::string& s);
std::string left(const std::string& s, long n);            // first n bytes; "" for n < 1
std::string right(const std::string& s, long n);           // last n bytes; "" for n < 1
// The same cuts over whole characters: at most n bytes, and a double-byte character that the
// cut would split is left out whole (so the result may be one byte short; a caller with a
// fixed width puts a blank in its place). Characters are found from the start of the text.
std::string left_whole(const std::string& s, long n);
std::string right_whole(const std::string& s, long n);
// Bytes from `start` (1-based), at most `length` of them, or all the rest when `length` is
// negative. A start below 1 or past the end gives "".
std::string mid(const std::string& s, long start, long length = -1);
// Where `what` begins in `s`, at or after byte `from`, found only where a character begins
// (a marker is never found inside a double-byte character, whose trail byte may look like
// ASCII); npos when absent, and "" is never found. Every search of a text for a marker uses it.
std::size_t find_whole(const std::string& s, const std::string& what, std::size_t from = 0);
// Byte position of `what` in `s` from `start` (1-based), by find_whole; 0 when absent, ""
// never found.
long pos(const std::string& s, const std::string& what, long start = 1);
long len(const std::string& s);
// The runtime's character of a code, offered to hosts' routines; the routines here write
// their command bytes as literals, so nothing in this library calls it.
std::string char_of(int byte);             // the one byte of that value (low eight bits)

// Text to number: blanks around, a sign and digits, optionally "." and digits (cut toward
// zero for whole numbers). A text that is not a number gives 0, and so does a whole number
// outside the target's range.
std::int16_t to_integer(const std::string& s);
std::int32_t to_long(const std::string& s);
Decimal to_decimal(const std::string& s);
bool is_number(const std::string& s);

// Number to text the way the runtime writes it: "12", "-3", "12.5".
std::string number_text(long long n);
std::string number_text(const Decimal& d);

// Today's date as "yyyy-mm-dd" from the given clock.
std::string today_text(const Clock& clock);

// NULL-aware twins. They take only Text (never a literal), so a plain call stays plain.
template <class T>
concept TextArg = std::same_as<T, Text>;

template <TextArg T> Text trim(const T& s) { return s.is_null() ? Text() : Text(trim(s.value())); }
template <TextArg T> Text left_trim(const T& s) { return s.is_null() ? Text() : Text(left_trim(s.value())); }
template <TextArg T> Text right_trim(const T& s) { return s.is_null() ? Text() : Text(right_trim(s.value())); }
template <TextArg T> Text upper(const T& s) { return s.is_null() ? Text() : Text(upper(s.value())); }
template <TextArg T> Text lower(const T& s) { return s.is_null() ? Text() : Text(lower(s.value())); }
template <TextArg T> Text left(const T& s, long n) { return s.is_null() ? Text() : Text(left(s.value(), n)); }
template <TextArg T> Text right(const T& s, long n) { return s.is_null() ? Text() : Text(right(s.value(), n)); }
template <TextArg T> Text mid(const T& s, long start, long length = -1) {
    return s.is_null() ? Text() : Text(mid(s.value(), start, length));
}
template <TextArg T> Nullable<long> len(const T& s) {
    return s.is_null() ? Nullable<long>() : Nullable<long>(len(s.value()));
}
template <TextArg T> Nullable<long> pos(const T& s, const Text& what, long start = 1) {
    if (s.is_null() || what.is_null()) return Nullable<long>();
    return pos(s.value(), what.value(), start);
}
template <TextArg T> Nullable<std::int16_t> to_integer(const T& s) {
    return s.is_null() ? Nullable<std::int16_t>() : Nullable<std::int16_t>(to_integer(s.value()));
}
template <TextArg T> Nullable<std::int32_t> to_long(const T& s) {
    return s.is_null() ? Nullable<std::int32_t>() : Nullable<std::int32_t>(to_long(s.value()));
}
template <TextArg T> Nullable<Decimal> to_decimal(const T& s) {
    return s.is_null() ? Nullable<Decimal>() : Nullable<Decimal>(to_decimal(s.value()));
}

}  // namespace tollmere
