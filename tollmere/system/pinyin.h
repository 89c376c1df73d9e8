// The pinyin library: getpy rewrites a GBK text in place as the initials of its Chinese
// characters' pinyin readings, in lower case ("鱼香肉丝" becomes "yxrs"). Every GBK character
// with a Mandarin reading has its initial (the most common reading's, see pinyin_table.h);
// single bytes stay as they are, and symbols and codes without a reading are left out. The
// result is never longer than the text, as the callers' buffers require. `sel` chooses
// nothing: initials are the one rewrite offered.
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
