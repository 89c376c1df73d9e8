// The pinyin library: getpy rewrites a GBK text in place as the initials of its Chinese
// characters' pinyin readings, in lower case ("鱼香肉丝" becomes "yxrs"). The table is our own:
// the first-level characters of GB2312 (B0A1..D7F9) are ordered by reading, so the first code
// of each initial's run tells every character's initial. Bytes below 0x80 stay as they are;
// any other double-byte character (second-level characters, symbols, GBK additions) has no
// initial there and is left out. The result is never longer than the text, as the callers'
// buffers require. `sel` chooses nothing: initials are the one rewrite offered.
#pragma once

#include <cstdint>
#include <string>

namespace tollmere {

// The initials of a GBK text as described above.
std::string pinyin_initials(const std::string& gbk);

class PinyinLibrary {
public:
    // `str` is a NUL-terminated buffer, rewritten in place.
    void getpy(char* str, std::int16_t sel);
};

}  // namespace tollmere
