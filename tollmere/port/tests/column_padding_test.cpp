// Column padding, byte for byte.
#include <gtest/gtest.h>

#include "tollmere/port/column_padding.h"

namespace tollmere {
namespace {

struct PadCase {
    Text text;
    Nullable<std::int16_t> width;
    Nullable<std::int16_t> alignment;
    std::string expected;
};

// Covers each alignment, NULL inputs, widths of zero or below, texts at or over the width, and
// leading or trailing blanks that are kept.
TEST(PadToWidth, PadsCentresAndNeverCuts) {
    const std::string chinese = "中文";  // 4 bytes in GBK
    // Traced: " a " at width 6, aligned right, is not blank and leaves 3 free, so three blanks go
    // before it to give "    a "; "" counts as blank and gives width blanks.
    const PadCase cases[] = {
        {"abc", 10, 2, "   abc    "},
        {"abc", 10, 3, "       abc"},
        {"abc", 10, 1, "abc       "},
        {"abc", 10, std::nullopt, "abc       "},
        {"abcdef", 4, 2, "abcdef"},
        {"abcd", 4, 3, "abcd"},
        {std::nullopt, 5, 2, "     "},
        {"   ", 5, 2, "     "},
        {"", 3, 1, "   "},
        {"abc", 0, 2, ""},
        {"abc", -4, 2, ""},
        {"abc", std::nullopt, 2, ""},
        {" a ", 6, 1, " a    "},
        {" a ", 6, 3, "    a "},
        {chinese, 6, 2, " " + chinese + " "},
        {"ab", 5, 2, " ab  "},
    };
    // A failing case prints its text and width, with value_or marking the NULL ones.
    for (const auto& c : cases)
        EXPECT_EQ(pad_to_width(c.text, c.width, c.alignment), c.expected)
            << c.text.value_or("NULL") << " width " << c.width.value_or(-999);
}

}  // namespace
}  // namespace tollmere
