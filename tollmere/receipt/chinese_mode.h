// Wraps every run of double-byte characters in the Chinese-mode commands (FS & on, FS . off) for
// the printer models that need them; other models get the text unchanged. The text is walked by
// whole characters: a character whose first byte is 0x80 or more is inside Chinese mode with its
// second byte, whatever that byte is (東 is 96 7C), and the printer is always left with it off.
#pragma once

#include <string>

#include "tollmere/base/nullable.h"

namespace tollmere {

inline constexpr char kChineseModeOn[] = "\x1c\x26";
inline constexpr char kChineseModeOff[] = "\x1c\x2e";

std::string wrap_chinese_mode(const Text& model, const std::string& text);

}  // namespace tollmere
