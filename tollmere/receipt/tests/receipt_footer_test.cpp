// The footer text: pieces, second line, feed lines and the cut of every model row.
#include <gtest/gtest.h>

#include "tollmere/receipt/printer_models.h"
#include "tollmere/receipt/receipt_footer.h"

namespace tollmere {
namespace {

// These settings leave only the footer text in the result. There are no feed lines, the width is
// 10, and the model's cut command is empty, so cut "1" adds nothing.
FooterSettings base() {
    FooterSettings s;
    s.print_footer = true;
    s.footer = "";
    s.footinfo = "";
    s.line_width = 10;
    s.model = "TP POS58热敏";
    s.cut = "1";
    s.feed_lines = 0;
    return s;
}

// Footer pieces split at "~n", and each starts a new line centred in the width with the odd blank
// on the right: "a" gets 4 blanks left and 5 right. A trailing separator adds a piece of 10
// blanks, and a piece wider than the line stays whole. The second line is right-aligned, so " x"
// gets 8 more blanks, while an all-blank second line is dropped.
TEST(ReceiptFooter, SplitsCentresAndRightAligns) {
    struct Case {
        const char* what;
        Nullable<bool> flag;
        Text footer, footinfo;
        std::string expected;
    };
    const Case cases[] = {
        {"one piece", true, "abcdef", "", "\n  abcdef  "},
        {"pieces and a trailing separator", true, "a~nb~n", "", "\n    a     \n    b     \n          "},
        {"separator only", true, "~n", "", "\n          \n          "},
        {"long piece is whole", true, "0123456789AB", "", "\n0123456789AB"},
        {"flag false drops the footer only", false, "abc", " x", "\n         x"},
        {"flag null drops the footer", std::nullopt, "abc", "", ""},
        {"blank second line is dropped", true, std::nullopt, "   ", ""},
        {"null second line", true, "", std::nullopt, ""},
        {"second line keeps its blank", true, "", " z", "\n         z"},
        {"both", true, "ab", "cd", "\n    ab    \n        cd"},
        // 皛 is B0 7E: its trail byte and the "n" after it are no separator.
        {"a trail byte \"~\" is no separator", true, "皛nABC~nXYZ", "", "\n  皛nABC  \n   XYZ    "},
    };
    // The flag decides only the footer pieces: with false the second line still prints.
    for (const auto& c : cases) {
        FooterSettings s = base();
        s.print_footer = c.flag;
        s.footer = c.footer;
        s.footinfo = c.footinfo;
        EXPECT_EQ(build_receipt_footer(s), c.expected) << c.what;
    }
}

// One "\n" goes out per feed line, and a negative count adds none. The model's cut comes after the
// feed only when cut is "1" or null; "0", "" and "yes" all suppress it.
TEST(ReceiptFooter, FeedLinesThenCut) {
    struct Case {
        int feed;
        Text cut;
        std::string expected;
    };
    const Case cases[] = {
        {5, "1", "\n\n\n\n\n\x1b\x64\x31"},
        {0, "1", "\x1b\x64\x31"},
        {-3, "1", "\x1b\x64\x31"},
        {2, "0", "\n\n"},
        {2, "", "\n\n"},
        {2, "yes", "\n\n"},
        {1, std::nullopt, "\n\x1b\x64\x31"},
    };
    for (const auto& c : cases) {
        FooterSettings s = base();
        s.model = "IBM 4614(SureOne)系列";
        s.feed_lines = c.feed;
        s.cut = c.cut;
        EXPECT_EQ(build_receipt_footer(s), c.expected) << c.feed;
    }
}

// The cut is matched on the exact model name, so a trailing blank or other letter case gives no
// command. Models with no cut, the generic and driver models and NONE give "". Posiflex PP4000
// alone ends its cut with a newline.
TEST(ReceiptFooter, CutCommandOfEveryModelRow) {
    const std::string escI = "\x1b\x69", gsVB = "\x1d\x56\x42";
    const std::pair<const char*, std::string> cases[] = {
        {"IBM 4614(SureOne)系列", "\x1b\x64\x31"},
        {"Epson TM300兼容针打", escI},
        {"IBM 4610-TF7", escI},
        {"Epson TM-U200兼容针打(黑标)", escI},
        {"SEIKO LTP2342兼容热敏", escI},
        {"TP POS58热敏", ""},
        {"北洋BTP-2002CP热敏", gsVB},
        {"Epson TM-88III", gsVB},
        {"WP-T800", gsVB},
        {"D5000针式打印机", gsVB},
        {"寺冈WEBPRIME-S+", gsVB},
        {"RP-POS58NS-S热敏串口", ""},
        {"RP-POS58NS-P热敏并口", ""},
        {"TP 100针打", ""},
        {"Posiflex PP3000", ""},
        {"Posiflex PP4000", "\x1d\x56\x31\n"},
        {"通用文本打印机", ""},
        {"使用Windows驱动打印机", ""},
        {"博施-160K热敏并口", escI},
        {"中崎AB-58K热敏", ""},
        {"Star SP500带切刀", "\x1b\x64\x30"},
        {"IBM 4679-GCN", "\x1b\x64\x30"},
        {"Epson TM-U220", ""},
        {"Star SP500", ""},
        {"WINCOR TM80 热敏", ""},
        {"Epson TM-U120", ""},
        {"NONE", ""},
        {"IBM 4614(SureOne)系列 ", ""},
        {"ibm 4614(sureone)系列", ""},
    };
    for (const auto& [model, cut] : cases) {
        FooterSettings s = base();
        s.model = std::string(model);
        EXPECT_EQ(build_receipt_footer(s), cut) << model;
    }
    // A null model is treated like an unknown one and gives no cut.
    FooterSettings s = base();
    s.model = std::nullopt;
    EXPECT_EQ(build_receipt_footer(s), "");
}

}  // namespace
}  // namespace tollmere
