// The pause after every byte of text written one byte per call, for receipts and displays
// alike: key "print_time" of section "pos" of the INI file, in milliseconds; a missing key is
// no pause, and a value outside 0..39 is 8 ms.
#pragma once

#include <cstdint>
#include <string>

namespace tollmere {

std::int32_t print_time_pause(const std::string& initfile);

}  // namespace tollmere
