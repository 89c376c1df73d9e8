#include "tollmere/system/pinyin.h"

#include <gtest/gtest.h>

namespace tollmere {
namespace {

TEST(Pinyin, InitialsTable) {
    struct Case {
        const char* text;  // UTF-8 in the source, GBK in the binary
        const char* initials;
    } cases[] = {
        {"鱼香肉丝", "yxrs"},
        {"宫保鸡丁", "gbjd"},
        {"啊芭擦搭蛾发噶哈击喀垃妈拿哦啪期然撒塌挖昔压匝", "abcdefghjklmnopqrstwxyz"},
        {"澳怖孕座", "abyz"},  // the last character of each neighbouring run
        {"A套餐2", "Atc2"},
        {"", ""},
        {"abc 123", "abc 123"},
        {"丨", "g"},  // second level
        {"羮鱲", "gl"},  // GBK additions whose trail byte is below 0x80
        {"5\x80", "5\x80"},  // "€" is a byte of its own, not half a character
        {"，", ""},   // a symbol
    };
    for (const auto& c : cases) EXPECT_EQ(pinyin_initials(c.text), c.initials) << c.text;
}

TEST(Pinyin, HalfACharacterAtTheEndIsDropped) {
    EXPECT_EQ(pinyin_initials(std::string("ab\xd3", 3)), "ab");
}

TEST(Pinyin, GetpyRewritesTheBufferInPlace) {
    std::string text = "水煮鱼 ";
    text.push_back('\0');
    PinyinLibrary library;
    library.getpy(text.data(), 3);
    EXPECT_EQ(std::string(text.c_str()), "szy ");
    library.getpy(nullptr, 3);
}

}  // namespace
}  // namespace tollmere
