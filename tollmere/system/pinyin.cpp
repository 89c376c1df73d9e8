#include "tollmere/system/pinyin.h"

#include <cstring>

#include "tollmere/base/text.h"
#include "tollmere/system/pinyin_table.h"

namespace tollmere {

std::string pinyin_initials(const std::string& gbk) {
    std::string out;
    for (std::size_t i = 0; i < gbk.size(); ++i) {
        const auto lead = static_cast<unsigned char>(gbk[i]);
        if (!is_lead_byte(lead)) {
            out += gbk[i];
            continue;
        }
        if (i + 1 >= gbk.size()) break;  // half a character at the end has no reading
        if (const char initial = pinyin_initial(lead, static_cast<unsigned char>(gbk[++i]))) out += initial;
    }
    return out;
}

void PinyinLibrary::getpy(char* str, std::int16_t /*sel*/) {
    if (str == nullptr) return;
    const std::string initials = pinyin_initials(str);
    std::memcpy(str, initials.c_str(), initials.size() + 1);  // never longer than the text
}

}  // namespace tollmere
