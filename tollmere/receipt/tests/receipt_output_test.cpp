// Receipt line output through a pseudo-terminal mapped as COM1 and a file mapped as LPT1:
// exact bytes, the ports chosen by name, the pauses, the driver line buffer.
#include <gtest/gtest.h>

#include <vector>

#include "testing/plain/monotonic_clock.h"
#include "tollmere/base/charset.h"
#include "tollmere/receipt/tests/receipt_fixture.h"

namespace tollmere {
namespace {

using receipt_test::ReceiptContext;

Text T(const std::string& s) { return Text(s); }

TEST(ReceiptOutput, SingleTextGoesOutAsGivenWithoutLineFeed) {
    ReceiptContext c;
    EXPECT_TRUE(c.gfunc().of_print(T("ab")));
    EXPECT_TRUE(c.gfunc().of_print(T("")));
    EXPECT_TRUE(c.gfunc().of_print(Text()));
    EXPECT_TRUE(c.gfunc().of_print(T(std::string("\x1b\x40\x00\x90\xff", 5))));
    EXPECT_EQ(c.com1_bytes(), std::string("ab\x1b\x40\x00\x90\xff", 7));
    EXPECT_EQ(c.fake_clock.slept_ms(), 0);  // no "print_time": no pause
}

TEST(ReceiptOutput, ListEndsEveryLineAndWrapsChineseForItsModels) {
    struct Case {
        const char* model;
        std::string expected;
    };
    const std::vector<Text> lines{T("a"), T(""), Text(), T("\xD6\xD0"), T("x\x81\x40")};
    const Case cases[] = {
        {"TP POS58热敏", "a\n\n\x1c\x26\xD6\xD0\x1c\x2e\nx\x1c\x26\x81\x40\x1c\x2e\n"},
        {"IBM 4679-GCN", "a\n\n\xD6\xD0\nx\x81\x40\n"},
    };
    for (const auto& k : cases) {
        ReceiptContext c;
        c.ini("print_time_row=0\n");
        c.gvar().gs_printertype = k.model;
        EXPECT_TRUE(c.gfunc().of_print(lines));
        EXPECT_EQ(c.com1_bytes(), k.expected) << k.model;
    }
}

TEST(ReceiptOutput, PortIsChosenByNameAndModel) {
    struct Case {
        const char* port;
        const char* model;
        bool on_com1, on_lpt1;
    };
    const Case cases[] = {
        {"COM1", "Epson TM-U220", true, false},
        {"com1", "Epson TM-U220", true, false},
        {"LPT1", "Epson TM-U220", false, true},
        {"lpt1", "TP POS58热敏", false, true},
        {"NONE", "Epson TM-U220", false, false},
        {"", "Epson TM-U220", false, false},
        {" COM1", "Epson TM-U220", false, false},
    };
    for (const auto& k : cases) {
        ReceiptContext c;
        c.ini("print_time_row=0\n");
        c.gvar().gs_printer = k.port;
        c.gvar().gs_printertype = k.model;
        EXPECT_TRUE(c.gfunc().of_print(T("s")));
        EXPECT_TRUE(c.gfunc().of_print(std::vector<Text>{T("l")}));
        const std::string expected = "sl\n";
        EXPECT_EQ(c.com1_bytes(), k.on_com1 ? expected : "") << k.port;
        EXPECT_EQ(c.lpt1(), k.on_lpt1 ? expected : "") << k.port;
    }
}

TEST(ReceiptOutput, ModelNoneSilencesTheListOnly) {
    ReceiptContext c;
    c.gvar().gs_printertype = "NONE";
    EXPECT_TRUE(c.gfunc().of_print(std::vector<Text>{T("list")}));
    EXPECT_TRUE(c.gfunc().of_print(T("single")));
    EXPECT_TRUE(c.gfunc().of_print(std::vector<Text>{}));
    EXPECT_EQ(c.com1_bytes(), "single");
}

// A model name the table does not know prints with the standard commands, and the receipt's
// header says so in one line; a model name read from a settings file saved in UTF-8 is named as
// the model it was meant as. A listed model, NONE and a printer that is no port say nothing.
TEST(ReceiptOutput, AnUnknownPrinterModelPrintsAndItsHeaderSaysSo) {
    const std::string tail = ":按通用命令打印,不切纸,汉字不加汉字模式命令(型号见README)";
    const struct {
        std::string model;
        const char* port;
        std::string line;  // GBK; "" for none
    } cases[] = {
        {"Epson TM-U999", "COM1", "收据打印机型号\"Epson TM-U999\"未知" + tail},
        {gbk_to_utf8("TP POS58热敏"), "COM1",
         "收据打印机型号\"" + gbk_to_utf8("TP POS58热敏") + "\"未知(像是以UTF-8写的\"TP POS58热敏\",设置文件须为GBK)" + tail},
        {"TP POS58热敏", "COM1", ""},
        {"NONE", "COM1", ""},
        {"Epson TM-U999", "NONE", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(gbk_to_utf8(k.model) + " on " + k.port);
        ReceiptContext c;
        c.gvar().gs_printertype = k.model;
        c.gvar().gs_printer = k.port;
        c.gvar().gs_title = "T";
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(c.gfunc().of_print_header());
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, k.line.empty() ? "" : "tollmere: " + gbk_to_utf8(k.line) + "\n");
        if (std::string(k.port) == "COM1") {
            EXPECT_NE(c.com1_bytes().find("\x1b\x40"), std::string::npos) << "the header is printed";
        }
    }
}

TEST(ReceiptOutput, PortThatCannotBeOpenedIsNotWrittenAndSaysSo) {
    ReceiptContext c;
    c.ini("print_time=5\nprint_time_row=2\n");
    for (const char* port : {"COM2", "COM7", "LPT4"}) {
        c.gvar().gs_printer = port;
        // Nothing is written, but the pauses are kept: 3 bytes of 5 ms, 2 lines of 200 ms.
        const std::int64_t before = c.fake_clock.slept_ms();
        EXPECT_FALSE(c.gfunc().of_print(T("abc"))) << port;
        EXPECT_EQ(c.fake_clock.slept_ms() - before, 15) << port;
        EXPECT_FALSE(c.gfunc().of_print(std::vector<Text>{T("abc"), T("d")})) << port;
        EXPECT_EQ(c.fake_clock.slept_ms() - before, 415) << port;
    }
    // A port held by another handle is as good as missing.
    c.gvar().gs_printer = "COM1";
    std::string name = "COM1";
    const std::int32_t held = c.g.efunc().createfilea(name, static_cast<std::int32_t>(0x40000000), 0, 0, 3, 0x80, 0);
    ASSERT_GE(held, 0);
    EXPECT_FALSE(c.gfunc().of_print(T("abc")));
    c.g.efunc().closehandle(held);
    EXPECT_EQ(c.com1_bytes(), "");
    EXPECT_TRUE(c.boxes.boxes().empty());
}

TEST(ReceiptOutput, PausesFollowTheIniFile) {
    struct Case {
        std::string ini;
        std::int64_t single_ms;  // for the 4-byte single text
        std::int64_t list_ms;    // for the 3-line list
    };
    const Case cases[] = {
        {"", 0, 300},
        {"print_time=5\n", 20, 300},
        {"print_time=0\nprint_time_row=0\n", 0, 0},
        {"print_time=39\nprint_time_row=2\n", 156, 600},
        {"print_time=40\nprint_time_row=0.5\n", 32, 150},
        {"print_time=1000\nprint_time_row=0.001\n", 32, 0},
        {"print_time=-1\nprint_time_row=abc\n", 32, 300},  // not a number: the default, warned
        {"print_time_row=50\n", 0, 15000},  // the longest line pause, 5 s
        {"print_time_row=50.5\n", 0, 15000},
        {"print_time_row=99999999999\n", 0, 15000},
        {"print_time_row=-1\n", 0, 0},  // below 1 ms after a line: no pause
        {"print_time_row=-0.5\n", 0, 0},
        {"print_time_row=-99999999999\n", 0, 0},
        {"print_time_row=-100000000000000\nprint_time=4294967297\n", 32, 0},  // past money's range, past 32 bits
    };
    for (const auto& k : cases) {
        ReceiptContext c;
        c.ini(k.ini);
        c.gfunc().of_print(T("abcd"));
        EXPECT_EQ(c.fake_clock.slept_ms(), k.single_ms) << k.ini;
        const std::int64_t before = c.fake_clock.slept_ms();
        c.gfunc().of_print(std::vector<Text>{T("x"), Text(), T("z")});
        EXPECT_EQ(c.fake_clock.slept_ms() - before, k.list_ms) << k.ini;
    }
}

// A pause out of bounds is said once per run on stderr, naming its key.
TEST(ReceiptOutput, PausesOutOfBoundsAreReportedOnce) {
    ReceiptContext c;
    c.ini("print_time=1000\nprint_time_row=99999999999\n");
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        c.gfunc().of_print(T("ab"));
        c.gfunc().of_print(std::vector<Text>{T("x"), T("y")});
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              tollmere::gbk_to_utf8("tollmere: 警告: Ormbelv4.ini [pos] print_time=1000超出范围,改用8毫秒\n"
                                    "tollmere: 警告: Ormbelv4.ini [pos] print_time_row=99999999999超出范围,改用50(5秒)\n"));
}

TEST(ReceiptOutput, RealPausesLastAtLeastTheirLength) {
    ReceiptContext c(ReceiptContext::ClockKind::Real);
    c.ini("print_time=5\nprint_time_row=1\n");
    long long start = testing_support::monotonic_ms();
    c.gfunc().of_print(T("abcd"));
    EXPECT_GE(testing_support::monotonic_ms() - start, 20);
    start = testing_support::monotonic_ms();
    c.gfunc().of_print(std::vector<Text>{T("1"), T("2")});
    EXPECT_GE(testing_support::monotonic_ms() - start, 200);
    EXPECT_EQ(c.com1_bytes(), "abcd1\n2\n");
}

TEST(ReceiptOutput, DriverModelBuffersRowsAndEachJobPrintsItsOwnReceipt) {
    ReceiptContext c;
    c.gvar().gs_printertype = "使用Windows驱动打印机";
    DataStore& buffer = *c.gvar().gds_printfile;
    EXPECT_TRUE(c.gfunc().of_print(std::vector<Text>{T("a"), Text(), T("b")}));
    EXPECT_TRUE(c.gfunc().of_print(T("\x1b\x40head\n")));
    ASSERT_EQ(buffer.row_count(), 4);
    EXPECT_EQ(buffer.get_item_text(1, "print_string"), T("a"));
    EXPECT_TRUE(buffer.get_item_text(2, "print_string").is_null());
    EXPECT_EQ(buffer.get_item_text(4, "print_string"), T("\x1b\x40head\n"));
    EXPECT_EQ(c.com1_bytes(), "");
    // Printing empties the buffer, so the next receipt starts on its own.
    c.gfunc().of_print_win();
    EXPECT_EQ(buffer.row_count(), 0);
}

TEST(ReceiptOutput, DriverModelWithoutLoadedSettingsIsANullObject) {
    ReceiptContext c;
    c.gvar().gs_printertype = "使用Windows驱动打印机";
    c.gvar().gds_printfile.reset();
    EXPECT_THROW(c.gfunc().of_print(T("a")), RoutineFailure);
    EXPECT_NO_THROW(c.gfunc().of_print(Text()));
}

TEST(ReceiptOutput, XlenStrIsTheColumnPadding) {
    ReceiptContext c;
    EXPECT_EQ(c.gfunc().of_xlen_str(T("abc"), std::int16_t(10), std::int16_t(2)), T("   abc    "));
    EXPECT_EQ(c.gfunc().of_xlen_str(Text(), std::int16_t(3), Nullable<std::int16_t>()), T("   "));
    EXPECT_EQ(c.gfunc().of_xlen_str(T("abc"), Nullable<std::int16_t>(), std::int16_t(3)), T(""));
}

}  // namespace
}  // namespace tollmere
