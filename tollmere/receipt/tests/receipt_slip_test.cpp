// A whole receipt (header, body lines, footer with cut) for every printer model row, byte for
// byte as the printer on COM1 receives it; and one slip captured on LPT1.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tollmere/receipt/printer_models.h"
#include "tollmere/receipt/tests/receipt_fixture.h"

namespace tollmere {
namespace {

using receipt_test::ReceiptContext;

// Title "AB" in a line of 8: large titles of the half-width sets are centred in 4.
const std::string kIbmHeader = "\x1b\x40\x1b\x57\x31\x1b\x68\x31 AB \n\x1b\x40\x1b\x57\x30\x1b\x68\x31";
const std::string kStandardHeader = "\x1b\x40\x1b\x21\x18\x1c\x21\x08   AB   \n\x1b\x40\x1b\x21\x10\x1c\x21\x08";
const std::string kThermalHeader = "\x1b\x40\x1b\x21\x18   AB   \n\x1b\x40\x1b\x21\x10";
const std::string kWincorHeader = "\x1b\x40\x1b\x74\x90 AB \n\x1b\x40\x1b\x21\x10";
const std::string kPosiflexHeader = std::string("\x1c\x57\x01   AB   \x1c\x57\x00\n\n", 16);

const std::string kEscI = "\x1b\x69", kGsVB = "\x1d\x56\x42", kNoCut;

struct SlipCase {
    std::string model;
    std::string header;
    std::string cut;
};

const SlipCase kSlips[] = {
    {"IBM 4614(SureOne)系列", kIbmHeader, "\x1b\x64\x31"},
    {"IBM 4610-TF7", kIbmHeader, kEscI},
    {"IBM 4679-GCN", kIbmHeader, "\x1b\x64\x30"},
    {"Epson TM300兼容针打", kStandardHeader, kEscI},
    {"Epson TM-U120", kStandardHeader, kNoCut},
    {"Epson TM-U200兼容针打(黑标)", kStandardHeader, kEscI},
    {"Epson TM-U220", kStandardHeader, kNoCut},
    {"D5000针式打印机", kStandardHeader, kGsVB},
    {"北洋BTP-2002CP热敏", kStandardHeader, kGsVB},
    {"WP-T800", kStandardHeader, kGsVB},
    {"SEIKO LTP2342兼容热敏", kThermalHeader, kEscI},
    {"TP POS58热敏", kThermalHeader, kNoCut},
    {"寺冈WEBPRIME-S+", kThermalHeader, kGsVB},
    {"RP-POS58NS-S热敏串口", kThermalHeader, kNoCut},
    {"RP-POS58NS-P热敏并口", kThermalHeader, kNoCut},
    {"中崎AB-58K热敏", kThermalHeader, kNoCut},
    {"博施-160K热敏并口", kThermalHeader, kEscI},
    {"WINCOR TM80 热敏", kWincorHeader, kNoCut},
    {"Posiflex PP4000", kPosiflexHeader, "\x1d\x56\x31\n"},
    {"Epson TM-88III", kStandardHeader, kGsVB},
    {"TP 100针打", kStandardHeader, kNoCut},
    {"Posiflex PP3000", kStandardHeader, kNoCut},
    {"通用文本打印机", kStandardHeader, kNoCut},
    {"Star SP500", kStandardHeader, kNoCut},
    {"Star SP500带切刀", kStandardHeader, "\x1b\x64\x30"},
    {"NONE", kStandardHeader, kNoCut},
    {"an unlisted printer", kStandardHeader, kNoCut},
};

// Test names and failures show the model, not the case's raw bytes.
void PrintTo(const SlipCase& k, std::ostream* os) { *os << gbk_to_utf8(k.model); }

void configure(ReceiptContext& c, const std::string& model) {
    c.ini("print_time_row=0\nemptyline=2\n");
    c.gvar().gs_printertype = model;
    c.gvar().gs_title = "AB";
    c.gvar().gi_prt_len = 8;
    c.gvar().gs_header_large = "1";
    c.gvar().gs_detail_large = "1";
    c.gvar().gs_footer = "F";
    c.gvar().gs_footinfo = "";
    c.gvar().gs_cut = "1";
}

bool print_slip(ReceiptContext& c) {
    bool ok = c.gfunc().of_print_header();
    ok = c.gfunc().of_print(std::vector<Text>{Text(std::string("1 dish  9.50"))}) && ok;
    return c.gfunc().of_print_footer(true) && ok;
}

class ReceiptSlip : public ::testing::TestWithParam<SlipCase> {};

TEST_P(ReceiptSlip, ReachesThePrinterByteForByte) {
    const SlipCase& k = GetParam();
    ReceiptContext c;
    configure(c, k.model);
    EXPECT_TRUE(print_slip(c));
    // The model "NONE" still gets its header (a single text) but no lines and no footer.
    const std::string rest = k.model == "NONE" ? "" : "1 dish  9.50\n\n   F    \n\n" + k.cut + "\n";
    EXPECT_EQ(c.com1_bytes(), k.header + rest);
}

std::string slip_name(const ::testing::TestParamInfo<SlipCase>& info) {
    std::string name = "row" + std::to_string(info.index) + "_";
    for (unsigned char ch : info.param.model) name += std::isalnum(ch) ? static_cast<char>(ch) : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryModel, ReceiptSlip, ::testing::ValuesIn(kSlips), slip_name);

TEST(ReceiptSlipTable, EveryListedModelHasATestRow) {
    for (const PrinterModel& model : printer_models()) {
        if (model.name == kWindowsDriverModel) continue;  // its slip goes to the print scheduler
        bool found = false;
        for (const SlipCase& k : kSlips) found = found || k.model == model.name;
        EXPECT_TRUE(found) << std::string(model.name);
    }
}

TEST(ReceiptSlipOnLpt, ParallelPortCapturesTheWholeSlipWithChineseMode) {
    ReceiptContext c;
    configure(c, "TP POS58热敏");
    c.gvar().gs_printer = "LPT1";
    c.gvar().gs_title = "\xD5\xCB";  // one Chinese character
    c.gvar().gs_header_large = "0";
    c.gvar().gs_footer = "\xD0\xBB~n";
    EXPECT_TRUE(print_slip(c));
    EXPECT_EQ(c.lpt1(),
              "\x1b\x40   \x1c\x26\xD5\xCB\x1c\x2e   \x1b\x21\x10"      // header
              "1 dish  9.50\n"                                         // body
              "\n   \x1c\x26\xD0\xBB\x1c\x2e   \n        \n\n\n");  // footer, feed, no cut
    EXPECT_EQ(c.com1_bytes(), "");
}

// 東坡雞 is 96 7C C6 C2 EB 75: each character stays whole inside Chinese mode, in the header, the
// lines and the footer alike.
TEST(ReceiptSlipChineseMode, CharactersWithAnAsciiSecondByteStayWhole) {
    ReceiptContext c;
    configure(c, "TP POS58热敏");
    c.gvar().gs_title = "東坡雞";
    c.gvar().gs_header_large = "0";
    c.gvar().gs_detail_large = "0";
    c.gvar().gs_footer = "東坡雞";
    EXPECT_TRUE(c.gfunc().of_print_header());
    EXPECT_TRUE(c.gfunc().of_print(std::vector<Text>{Text(std::string("1.東坡雞 9.50"))}));
    EXPECT_TRUE(c.gfunc().of_print_footer(true));
    const std::string dish = "\x1c\x26\x96\x7c\xc6\xc2\xeb\x75\x1c\x2e";
    EXPECT_EQ(c.com1_bytes(), "\x1b\x40 " + dish + " "   // header
                              "1." + dish + " 9.50\n"      // body
                              "\n " + dish + " \n\n\n");  // footer, two feed lines, no cut
}

TEST(ReceiptFooterOnPort, FeedLinesComeFromTheIniFileWithTheFootersOwnDefault) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "\n\n\n\n\n"},  // no key: 5, whatever the settings load made of it
        {"emptyline=0\n", ""},
        {"emptyline=2\n", "\n\n"},
    };
    for (const auto& [ini, feed] : cases) {
        ReceiptContext c;
        c.ini("print_time_row=0\n" + ini);
        c.gvar().gi_emptyline = 6;
        c.gvar().gs_printertype = "IBM 4614(SureOne)系列";
        c.gvar().gs_cut = "1";
        EXPECT_TRUE(c.gfunc().of_print_footer(true));
        EXPECT_EQ(c.com1_bytes(), feed + "\x1b\x64\x31\n") << ini;
    }
}

TEST(ReceiptSlipOnPort, MissingPortReportsTheSlipAsNotPrinted) {
    ReceiptContext c;
    configure(c, "Epson TM-U220");
    c.gvar().gs_printer = "COM3";
    EXPECT_FALSE(print_slip(c));
    EXPECT_TRUE(c.boxes.boxes().empty());
}

}  // namespace
}  // namespace tollmere
