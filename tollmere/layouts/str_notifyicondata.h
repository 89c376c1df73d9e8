// str_notifyicondata, the record of a tray icon: the original's NOTIFYICONDATA in its first,
// 88-byte ANSI form, with the tip text held in place. Nothing in the library uses it.
#pragma once

#include <cstdint>

namespace tollmere {

struct str_notifyicondata {
    std::int32_t cbsize = 0;
    std::int32_t hwnd = 0;
    std::int32_t uid = 0;
    std::int32_t uflags = 0;
    std::int32_t ucallbackmessage = 0;
    std::int32_t hicon = 0;
    char tips[64] = {};
};
static_assert(sizeof(str_notifyicondata) == 88, "the first NOTIFYICONDATA is 88 bytes");

}  // namespace tollmere
