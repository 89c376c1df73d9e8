// The header text by printer model, byte for byte.
#include <gtest/gtest.h>

#include <cctype>

#include "tollmere/receipt/receipt_header.h"

namespace tollmere {
namespace {

// Pads the title to the width, with half the free columns on the left and the rest on the right. A
// title that already fills the width is returned as it is. For "ABCD" at 33, 29 free columns give
// 14 blanks before and 15 after.
std::string centred(const std::string& title, int width) {
    const int free = width - static_cast<int>(title.size());
    if (free <= 0) return title;
    return std::string(free / 2, ' ') + title + std::string(free - free / 2, ' ');
}

// The cases fill the settings in order: model, title, two size settings as "1"/"0" text, and line
// width.
struct HeaderCase {
    const char* what;
    HeaderSettings settings;
    std::string expected;
};

class ReceiptHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ReceiptHeader, BuildsTheModelsBytes) {
    EXPECT_EQ(build_receipt_header(GetParam().settings), GetParam().expected);
}

// kInit is the printer reset that opens every expected header except Posiflex's.
const std::string T = "ABCD";
const std::string kInit = "\x1b\x40";

// Test parameter names may hold only letters, digits and underscores, so "ibm large" becomes
// "ibm_large".
std::string case_name(const ::testing::TestParamInfo<HeaderCase>& info) {
    std::string name = info.param.what;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// A large title is centred in half the width (40 to 20, 33 to 16) for IBM and the Wincor row with
// its blank. Other large titles use the full width. Each large title ends with "\n" and a second
// reset, and the detail setting appends one more command. A normal title gets no newline. An empty
// or null title drops the title and the large sequence, but a blank one is kept. Posiflex ignores
// the sizes and gives nothing without a title.
INSTANTIATE_TEST_SUITE_P(
    Models, ReceiptHeader,
    ::testing::Values(
        HeaderCase{"ibm large", {"IBM 4610-TF7", T, "1", "0", 40},
                   kInit + "\x1b\x57\x31\x1b\x68\x31" + centred(T, 20) + "\n" + kInit},
        HeaderCase{"ibm normal", {"IBM 4610-TF7", T, "0", "0", 40}, kInit + centred(T, 40) + "\n"},
        HeaderCase{"ibm large with detail", {"IBM 4679-GCN", T, "1", "1", 33},
                   kInit + "\x1b\x57\x31\x1b\x68\x31" + centred(T, 16) + "\n" + kInit +
                       "\x1b\x57\x30\x1b\x68\x31"},
        HeaderCase{"ibm no title, detail", {"IBM 4614(SureOne)系列", "", "1", "1", 40},
                   kInit + "\x1b\x57\x30\x1b\x68\x31"},
        HeaderCase{"unlisted large with detail", {"Epson TM-88III", T, "1", "1", 40},
                   kInit + "\x1b\x21\x18\x1c\x21\x08" + centred(T, 40) + "\n" + kInit +
                       "\x1b\x21\x10\x1c\x21\x08"},
        HeaderCase{"standard normal", {"Epson TM-U220", T, "0", "0", 40}, kInit + centred(T, 40)},
        HeaderCase{"thermal normal with detail", {"TP POS58热敏", T, "0", "1", 40},
                   kInit + centred(T, 40) + "\x1b\x21\x10"},
        HeaderCase{"thermal large", {"中崎AB-58K热敏", T, "1", "0", 32},
                   kInit + "\x1b\x21\x18" + centred(T, 32) + "\n" + kInit},
        HeaderCase{"wincor large keeps byte 144", {"WINCOR TM80 热敏", T, "1", "1", 33},
                   kInit + "\x1b\x74\x90" + centred(T, 16) + "\n" + kInit + "\x1b\x21\x10"},
        HeaderCase{"wincor without its blank is standard", {"WINCOR TM80热敏", T, "1", "0", 33},
                   kInit + "\x1b\x21\x18\x1c\x21\x08" + centred(T, 33) + "\n" + kInit},
        HeaderCase{"ibm in other case is standard", {"ibm 4614(SureOne)系列", T, "0", "0", 40},
                   kInit + centred(T, 40)},
        HeaderCase{"empty title ignores large header", {"Epson TM-U220", "", "1", "0", 40}, kInit},
        HeaderCase{"null title", {"IBM 4610-TF7", std::nullopt, "1", "0", 40}, kInit},
        HeaderCase{"null size settings", {std::nullopt, T, std::nullopt, std::nullopt, 10},
                   kInit + centred(T, 10)},
        HeaderCase{"posiflex ignores sizes",
                   {"Posiflex PP4000", T, "1", "1", 40},
                   std::string("\x1c\x57\x01") + centred(T, 40) + std::string("\x1c\x57\x00\n\n", 5)},
        HeaderCase{"posiflex without title", {"Posiflex PP4000", "", "1", "1", 40}, ""},
        HeaderCase{"long title is not cut", {"Epson TM-U220", "0123456789AB", "0", "0", 10},
                   kInit + "0123456789AB"},
        HeaderCase{"blank title is present", {"TP POS58热敏", "  ", "1", "0", 6},
                   kInit + "\x1b\x21\x18" + "      " + "\n" + kInit},
        HeaderCase{"windows driver takes the standard set", {"使用Windows驱动打印机", T, "1", "0", 8},
                   kInit + "\x1b\x21\x18\x1c\x21\x08" + centred(T, 8) + "\n" + kInit}),
    case_name);

}  // namespace
}  // namespace tollmere
