// Wraps every run of bytes from 0x80 up in the Chinese-mode commands (FS & on, FS . off) for the
// printer models that need them; other models get the text unchanged. Each byte is judged by its
// value alone, and the printer is always left with Chinese mode off.
#pragma once

#include <string>

#include "tollmere/base/nullable.h"

namespace tollmere {

inline constexpr char kChineseModeOn[] = "\x1c\x26";
inline constexpr char kChineseModeOff[] = "\x1c\x2e";

std::string wrap_chinese_mode(const Text& model, const std::string& text);

}  // namespace tollmere
