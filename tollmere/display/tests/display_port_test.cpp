// The display port output every display driver writing its own bytes shares: the "COM" gate,
// one write call per command, pauses with the port open, the close, and the three rules for a
// port that does not open.
#include <gtest/gtest.h>

#include "tollmere/display/display_port.h"
#include "tollmere/display/tests/display_fixture.h"

namespace tollmere {
namespace {

using display_test::DisplayContext;
using display_test::lines;

// display_port_name upper-cases the setting and passes it only when it starts with "COM". Without
// trimming, " COM1" fails on its leading blank while "COM1 " passes with its blank kept. With
// trimming, " com1 " becomes "COM1" and "  " becomes "" and fails. "CO" is too short to match.
TEST(DisplayPortName, ComGateOnTheUpperCasedSetting) {
    const struct {
        const char* setting;
        bool trimmed;
        const char* name;  // nullptr: the gate closes
    } cases[] = {
        {"COM1", false, "COM1"},   {"com2", false, "COM2"},   {"COM1 ", false, "COM1 "},
        {" COM1", false, nullptr}, {"LPT1", false, nullptr},  {"NONE", false, nullptr},
        {"", false, nullptr},      {"CO", false, nullptr},    {" com1 ", true, "COM1"},
        {"  ", true, nullptr},
    };
    DisplayContext c;
    for (const auto& k : cases) {
        c.gvar().gs_custdisp = k.setting;
        // `trimmed` decides whether surrounding blanks are stripped before the gate.
        const auto name = display_port_name(c.gvar(), k.trimmed);
        if (k.name == nullptr) {
            EXPECT_FALSE(name) << '"' << k.setting << '"';
        } else {
            ASSERT_TRUE(name) << '"' << k.setting << '"';
            EXPECT_EQ(*name, k.name);
        }
    }
}

// Each write() is exactly one act in the record, even a write of no bytes ("write COM1: ").
// write_each_byte splits "8." into two writes, each followed by its pause. "close COM1" appears
// only when the block ends and the port goes out of scope, so the pause 100 happens with the port
// still open.
TEST(DisplayPort, EachCommandIsOneWriteAndBytesArriveUnchanged) {
    DisplayContext c;
    {
        DisplayPort port(c.g, "COM1");
        EXPECT_TRUE(port.reaches_port());
        // The explicit length keeps the leading NUL from ending the string.
        port.write(std::string("\x00\x0a\x0d\xff", 4));
        port.pause(100);
        port.write("");  // a write of no bytes
        port.write("欢迎");
        port.write_each_byte("8.", 10);
    }
    EXPECT_EQ(c.com1_bytes(), std::string("\x00\x0a\x0d\xff", 4) + "欢迎8.");
    EXPECT_EQ(c.log(), lines({"open COM1", "write COM1: 00 0A 0D FF", "pause 100", "write COM1: ",
                              "write COM1: BB B6 D3 AD", "write COM1: 38", "pause 10", "write COM1: 2E", "pause 10",
                              "close COM1"}));
}

// COM1 is opened first through createfilea and left open, so every DisplayPort open of COM1 below
// fails; the c.log() call clears that open from the record.
TEST(DisplayPort, APortThatDoesNotOpenFollowsTheCallersRule) {
    DisplayContext c;
    std::string com1 = "COM1";
    const std::int32_t held = c.gefunc().createfilea(com1, 0x40000000, 0, 0, 3, 0x80, 0);
    ASSERT_GT(held, 0);
    c.log();
    // One use writes A, pauses 20 ms, writes B and reports whether the bytes could reach the port.
    auto use = [&](FailedOpen rule) {
        DisplayPort port(c.g, "COM1", rule);
        port.write("A");
        port.pause(20);
        port.write("B");
        return port.reaches_port();
    };

    // kReturn: after the failed open, neither the writes nor the pause are recorded.
    EXPECT_FALSE(use(FailedOpen::kReturn));
    EXPECT_EQ(c.log(), lines({"open COM1 failed"}));

    // kKeepPace: the writes are dropped but the pause is kept, so timing matches a working port.
    EXPECT_FALSE(use(FailedOpen::kKeepPace));
    EXPECT_EQ(c.log(), lines({"open COM1 failed", "pause 20"}));

    // The handle kept in gl_cust_handle holds this very port: written through, left open.
    c.gvar().gl_cust_handle = held;
    // kUseHeldHandle writes through the kept handle, and no "close COM1" follows: the handle stays
    // open for its owner.
    EXPECT_TRUE(use(FailedOpen::kUseHeldHandle));
    EXPECT_EQ(c.log(), lines({"open COM1 failed", "write COM1: 41", "pause 20", "write COM1: 42"}));
    EXPECT_EQ(c.com1_bytes(), "AB");
    EXPECT_EQ(c.platform->ports.port_name(held), "COM1") << "still open";

    // A kept handle on another port, or one closed meanwhile, is never written through.
    std::string com2 = "COM2";
    const std::int32_t other = c.gefunc().createfilea(com2, 0x40000000, 0, 0, 3, 0x80, 0);
    c.gvar().gl_cust_handle = other;
    // `other` is open on COM2 while this DisplayPort wants COM1, so the kept handle is not used.
    EXPECT_FALSE(use(FailedOpen::kUseHeldHandle));
    // `held` is closed here but its number stays in gl_cust_handle. COM2 is still held by `other`,
    // so this open fails too, and the closed handle is not written through either.
    c.gefunc().closehandle(held);
    c.gvar().gl_cust_handle = held;
    std::string busy = "COM2";
    EXPECT_FALSE(DisplayPort(c.g, busy, FailedOpen::kUseHeldHandle).reaches_port());
    EXPECT_EQ(c.com2_bytes(), "");
}

// The pause after each byte comes from print_time in the INI. Absent or 0 gives no pause, 39 gives
// 39, and 40 or -1 falls back to 8. The lower-case "com1" still opens COM1.
TEST(DisplayPort, TextByteByByteWithThePrintTimePause) {
    const struct {
        const char* ini;
        const char* pause;  // nullptr: no pause line
    } cases[] = {
        {"", nullptr}, {"print_time=0\n", nullptr}, {"print_time=39\n", "pause 39"},
        {"print_time=40\n", "pause 8"}, {"print_time=-1\n", "pause 8"},
    };
    for (const auto& k : cases) {
        DisplayContext c(DisplayContext::Com1::File);
        c.ini(k.ini);
        c.gvar().gs_custdisp = "com1";
        // "1欢" is three bytes: 31 for '1', then the two bytes of 欢 as the record shows them, BB
        // B6.
        c.gfunc().of_custdisp_str(Text(std::string("1欢")));
        std::string want = "open COM1\n";
        for (const char* b : {"31", "BB", "B6"}) {
            want += std::string("write COM1: ") + b + "\n";
            if (k.pause) want += std::string(k.pause) + "\n";
        }
        EXPECT_EQ(c.log(), want + "close COM1\n") << k.ini;
    }
}

// COM3 fails to open, yet each byte keeps its pause: two bytes give two "pause 5". Empty text has
// no bytes, so COM3 records only its failed open and COM1 only opens and closes. "NONE" fails the
// gate, so nothing is recorded, not even an open.
TEST(DisplayPort, TextByteByByteKeepsItsPaceWithoutThePort) {
    DisplayContext c;
    c.ini("print_time=5\n");
    c.gvar().gs_custdisp = "COM3";  // switched off: the open fails
    c.gfunc().of_custdisp_str(Text(std::string("12")));
    EXPECT_EQ(c.log(), lines({"open COM3 failed", "pause 5", "pause 5"}));
    c.gfunc().of_custdisp_str(Text());
    c.gvar().gs_custdisp = "COM1";
    c.gfunc().of_custdisp_str(Text());
    EXPECT_EQ(c.log(), lines({"open COM3 failed", "open COM1", "close COM1"}));
    c.gvar().gs_custdisp = "NONE";
    c.gfunc().of_custdisp_str(Text(std::string("12")));
    EXPECT_EQ(c.log(), "");
}

}  // namespace
}  // namespace tollmere
