// Settings of section "pos" that hold a number with limits: a value outside them takes the
// stated replacement and is reported once per run, as one stderr line that names the key
// ("tollmere: warning: Ormbelv4.ini [pos] prt_len=0 ..."), so a slip never loses its title to
// a wrapped width and a pause never blocks the front desk for ever.
#pragma once

#include <cstdint>
#include <string>

#include "tollmere/base/ini_file.h"

namespace tollmere {

struct n_global;

constexpr std::int16_t kDefaultLineWidth = 40;        // prt_len
constexpr std::int16_t kLargestLineWidth = 255;
constexpr std::int32_t kDefaultLinePauseTenths = 1;   // print_time_row: 0.1 s after a line
constexpr std::int32_t kLargestLinePauseTenths = 50;  // at most 5 s
constexpr std::int32_t kLargestBytePauseMs = 39;      // print_time; beyond it 8 ms
constexpr std::int32_t kOutOfRangeBytePauseMs = 8;

// "prt_len" of the settings as read: a whole number 1..255, else 40.
std::int16_t line_width_setting(n_global& gvar, const IniFile& settings);
// "print_time_row" in milliseconds: tenths of a second times 100, at most 5000; the exact
// text "0", a value below 0 and a pause below 1 ms are no pause; a value that is not a number
// is out of range and takes the default, 100.
std::int32_t line_pause_setting(n_global& gvar);
// "print_time" in milliseconds: 0..39, a missing key 0, anything else 8 (a value that holds no
// number is 0, as the profile reads it).
std::int32_t byte_pause_setting(n_global& gvar);

// The one stderr line for `key`, unless this run already reported it.
void warn_setting(n_global& gvar, const std::string& key, const std::string& value, const std::string& taken);

}  // namespace tollmere
