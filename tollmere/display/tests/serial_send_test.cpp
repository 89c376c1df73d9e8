// The serial-library send: the port gate, the buffer of at least the driver's length (NUL
// padding for a short frame, a long frame whole), and the failure message.
#include <gtest/gtest.h>

#include "tollmere/display/amount_gate.h"
#include "tollmere/display/serial_send.h"
#include "tollmere/display/tests/display_fixture.h"

namespace tollmere {
namespace {

using display_test::DisplayContext;
using display_test::lines;

// The gate passes any setting whose first three characters, upper-cased, are COM; trailing text or
// blanks do not matter. A leading blank, another prefix, or fewer than three characters closes the
// gate.
TEST(SerialSend, GateOnTheUpperCasedUntrimmedSetting) {
    DisplayContext c;
    for (const char* open : {"COM1", "com3", "COM9 ", "COMX"}) {
        c.gvar().gs_custdisp = open;
        EXPECT_TRUE(serial_display_configured(c.gvar())) << open;
    }
    for (const char* shut : {"NONE", "LPT1", " COM1", "", "CO"}) {
        c.gvar().gs_custdisp = shut;
        EXPECT_FALSE(serial_display_configured(c.gvar())) << shut;
    }
}

// com_send gets max(frame size, length) bytes. An 8-byte frame with length 11 gains 3 NULs, a
// 14-byte frame with length 11 goes out as 14, and an empty frame with length 1 sends a single
// NUL.
TEST(SerialSend, BufferIsTheFrameAndNulsUpToTheLengthNeverCut) {
    const struct {
        std::string frame;
        std::int32_t length;
        const char* sent;
    } cases[] = {
        {"\x1b\x51\x41" "0.00\x0d", 11, "com_send 11: 1B 51 41 30 2E 30 30 0D 00 00 00"},
        {"\x1b\x51\x41" "Change:\x0d", 11, "com_send 11: 1B 51 41 43 68 61 6E 67 65 3A 0D"},
        // Longer than the driver's length: the whole frame, CR included, goes out.
        {"\x1b\x51\x41" "1234567890\x0d", 11, "com_send 14: 1B 51 41 31 32 33 34 35 36 37 38 39 30 0D"},
        {"\x1b\x73\x30", 0, "com_send 3: 1B 73 30"},
        {"", 1, "com_send 1: 00"},
        {std::string("\x1b\x73\x02", 3), 11, "com_send 11: 1B 73 02 00 00 00 00 00 00 00 00"},
    };
    for (const auto& k : cases) {
        DisplayContext c;
        ASSERT_TRUE(c.gefunc().com_init(1, 9600));
        // Discards the port-open entry so that only the send is compared.
        c.log();
        EXPECT_TRUE(send_display_frame(c.g, k.frame, k.length, SendFailure::kReport));
        const std::string want = k.sent;
        EXPECT_EQ(c.log(), want + "\n");
        // The port receives exactly as many bytes as the log reports.
        EXPECT_EQ(c.com1_bytes().size(), std::max<std::size_t>(k.frame.size(), std::size_t(k.length)));
        EXPECT_TRUE(c.boxes.boxes().empty());
    }
}

// kSilent fails without a box. kReport fails and raises exactly one box, titled with the app
// title.
TEST(SerialSend, AFailedSendShowsTheMessageWhereTheDriverAsks) {
    DisplayContext c;  // no com_init: the library has no port and refuses
    c.gvar().apptitle = "前台";
    EXPECT_FALSE(send_display_frame(c.g, "x", 11, SendFailure::kSilent));
    EXPECT_TRUE(c.boxes.boxes().empty());
    EXPECT_FALSE(send_display_frame(c.g, "x", 11, SendFailure::kReport));
    ASSERT_EQ(c.boxes.boxes().size(), 1u);
    EXPECT_EQ(c.boxes.boxes()[0].title, "前台");
    EXPECT_EQ(c.boxes.boxes()[0].text, "客显数据传送错误，建议重新启动。");
}

// amount_fits allows eleven positions not counting one point, after trimming; an empty or NULL
// text fits.
TEST(AmountGate, ElevenPositionsAndOnePoint) {
    const struct {
        Text text;
        bool fits;
    } cases[] = {
        {Text(std::string("12345678901")), true},   {Text(std::string("123456789012")), false},
        {Text(std::string("1234567890.1")), true},  {Text(std::string("12345678901.2")), false},
        {Text(std::string(" 12345678901 ")), true}, {Text(std::string("")), true},
        {Text(), true},
    };
    // value_or names a NULL text in the failure output.
    for (const auto& k : cases) EXPECT_EQ(amount_fits(k.text), k.fits) << k.text.value_or("NULL");
}

}  // namespace
}  // namespace tollmere
