// Chinese-mode wrapping, byte for byte.
#include <gtest/gtest.h>

#include "tollmere/receipt/chinese_mode.h"

namespace tollmere {
namespace {

struct WrapCase {
    Text model;
    std::string text;
    std::string expected;
};

TEST(WrapChineseMode, WrapsHighByteRunsForChineseModels) {
    const std::string tp = "TP POS58热敏";
    const WrapCase cases[] = {
        {tp, "ab\xD6\xD0\xCE\xC4" "c", "ab\x1c\x26\xD6\xD0\xCE\xC4\x1c\x2e" "c"},
        {tp, "\xD6\xD0\n", "\x1c\x26\xD6\xD0\x1c\x2e\n"},
        {tp, "\xD6\xD0", "\x1c\x26\xD6\xD0\x1c\x2e"},
        // A trail byte below 0x80 is half of its character and stays inside Chinese mode:
        // 東坡雞 is 96 7C C6 C2 EB 75, and 81 40 opens GBK's extension rows.
        {tp, "\x81\x40", "\x1c\x26\x81\x40\x1c\x2e"},
        {tp, "東坡雞", "\x1c\x26\x96\x7c\xc6\xc2\xeb\x75\x1c\x2e"},
        {tp, "a東b", "a\x1c\x26\x96\x7c\x1c\x2e" "b"},
        // A lead byte at the very end is a character of its own; 0x80 is one too.
        {tp, "a\xB0", "a\x1c\x26\xB0\x1c\x2e"},
        {tp, "\x80" "a", "\x1c\x26\x80\x1c\x2e" "a"},
        {tp, "", ""},
        {tp, "plain", "plain"},
        {std::string("Posiflex PP4000"), "\xB0\xA1", "\x1c\x26\xB0\xA1\x1c\x2e"},
        {std::string("IBM 4679-GCN"), "\xD6\xD0", "\xD6\xD0"},
        {std::string("tp pos58热敏"), "\xD6\xD0", "\xD6\xD0"},
        {std::nullopt, "\xD6\xD0", "\xD6\xD0"},
    };
    for (const auto& c : cases) EXPECT_EQ(wrap_chinese_mode(c.model, c.text), c.expected);
}

TEST(WrapChineseMode, ExactlySevenModelsUseChineseMode) {
    const char* chinese_models[] = {"Epson TM300兼容针打", "SEIKO LTP2342兼容热敏", "TP POS58热敏",
                                    "Posiflex PP4000", "Epson TM-U200兼容针打(黑标)",
                                    "博施-160K热敏并口", "寺冈WEBPRIME-S+"};
    for (const char* m : chinese_models)
        EXPECT_EQ(wrap_chinese_mode(std::string(m), "\xB0\xA1"), "\x1c\x26\xB0\xA1\x1c\x2e") << m;
    for (const char* m : {"WINCOR TM80 热敏", "中崎AB-58K热敏", "Epson TM-88III", "使用Windows驱动打印机", "NONE"})
        EXPECT_EQ(wrap_chinese_mode(std::string(m), "\xB0\xA1"), "\xB0\xA1") << m;
}

}  // namespace
}  // namespace tollmere
