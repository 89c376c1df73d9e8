// The framing of a serial line (speed, data bits, parity, stop bits) as the mode-style text
// "9600,n,8,1" or "baud=9600 parity=n data=8 stop=1" gives it, and its translation to and
// from termios. Shared by the settings block entries and the mode command, so both accept and
// refuse exactly the same texts.
#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tollmere {

enum class Parity : std::uint8_t { kNone = 0, kOdd = 1, kEven = 2, kMark = 3, kSpace = 4 };
enum class StopBits : std::uint8_t { kOne = 0, kOneAndHalf = 1, kTwo = 2 };

// What a definition text sets; a field it leaves out stays as the line has it.
struct SerialLine {
    std::optional<std::uint32_t> baud;
    std::optional<Parity> parity;
    std::optional<int> data_bits;
    std::optional<StopBits> stop_bits;
};

// Parses the settings part of a definition (after the port name). Two-digit speeds are the
// mode abbreviations (96 = 9600, 24 = 2400, 19 = 19200 ...). Nothing for a text that does
// not parse, a speed this machine cannot set, or an impossible combination of data and stop
// bits.
std::optional<SerialLine> parse_serial_line(const std::string& text);

// termios speed code for a rate in bits per second, and back; nothing / 0 when unsupported.
std::optional<speed_t> speed_code(std::uint32_t baud);
std::uint32_t speed_rate(speed_t code);

// Applies what `line` sets to `t`; false (and `t` untouched) for an unsupported value.
bool apply_serial_line(const SerialLine& line, termios& t);

// Puts `t` in raw mode, keeping its speed and framing: no output post-processing, no echo,
// no line editing, no signals, reads return what is there.
void make_raw(termios& t);

}  // namespace tollmere
