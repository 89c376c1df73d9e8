#include "tollmere/system/pinyin.h"

#include <cstring>

namespace tollmere {

namespace {

// The first GB2312 code of each initial's run among the first-level characters, which GB2312
// orders by reading. No reading starts with i, u or v.
struct InitialRun {
    unsigned first;
    char initial;
};

constexpr InitialRun kRuns[] = {
    {0xB0A1, 'a'}, {0xB0C5, 'b'}, {0xB2C1, 'c'}, {0xB4EE, 'd'}, {0xB6EA, 'e'}, {0xB7A2, 'f'},
    {0xB8C1, 'g'}, {0xB9FE, 'h'}, {0xBBF7, 'j'}, {0xBFA6, 'k'}, {0xC0AC, 'l'}, {0xC2E8, 'm'},
    {0xC4C3, 'n'}, {0xC5B6, 'o'}, {0xC5BE, 'p'}, {0xC6DA, 'q'}, {0xC8BB, 'r'}, {0xC8F6, 's'},
    {0xCBFA, 't'}, {0xCDDA, 'w'}, {0xCEF4, 'x'}, {0xD1B9, 'y'}, {0xD4D1, 'z'},
};
constexpr unsigned kLastFirstLevel = 0xD7F9;

char initial_of(unsigned code) {
    if (code < kRuns[0].first || code > kLastFirstLevel) return 0;
    const unsigned low = code & 0xFF;
    if (low < 0xA1 || low > 0xFE) return 0;
    char initial = 0;
    for (const auto& run : kRuns) {
        if (code >= run.first) initial = run.initial;
    }
    return initial;
}

}  // namespace

std::string pinyin_initials(const std::string& gbk) {
    std::string out;
    for (std::size_t i = 0; i < gbk.size(); ++i) {
        const auto lead = static_cast<unsigned char>(gbk[i]);
        if (lead < 0x80) {
            out += gbk[i];
            continue;
        }
        if (i + 1 >= gbk.size()) break;  // half a character at the end has no reading
        const unsigned code = (lead << 8) | static_cast<unsigned char>(gbk[i + 1]);
        ++i;
        if (const char initial = initial_of(code)) out += initial;
    }
    return out;
}

void PinyinLibrary::getpy(char* str, std::int16_t /*sel*/) {
    if (str == nullptr) return;
    const std::string initials = pinyin_initials(str);
    std::memcpy(str, initials.c_str(), initials.size() + 1);  // never longer than the text
}

}  // namespace tollmere
