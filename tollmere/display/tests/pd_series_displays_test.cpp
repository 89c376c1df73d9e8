// The PD series: the initialiser that keeps its port, the drivers that send their records a
// byte at a time 10 ms apart, and how they meet the port the initialiser holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tollmere/display/tests/display_fixture.h"
#include "tollmere/display/tests/driver_record.h"

namespace tollmere {
namespace {

using namespace display_test;


// The record of records sent one byte per write, each byte followed by 10 ms.
std::string paced(const std::vector<std::string>& records, const std::string& port = "COM1") {
    // Holds only writes and pauses, with no open or close lines. This lets it describe both a
    // driver's own call and bytes sent through the handle the initialiser keeps.
    std::string all;
    for (const std::string& r : records)
        for (const char byte : r) all += "write " + port + ": " + hex_bytes(std::string(1, byte)) + "\npause 10\n";
    return all;
}
// A driver's own call: COM1 opened, every byte paced, then closed.
std::string driver_call(const std::vector<std::string>& records) {
    return "open COM1\n" + paced(records) + "close COM1\n";
}

// The frames sent before the text, one per model; they differ from one another only in their fifth
// byte. The same bytes are the initialiser's second write for that model.
const std::string kC1Semicolon = "\x04\x01\x43\x31\x3b\x17";
const std::string kC1X = "\x04\x01\x43\x31\x58\x17";
const std::string kC1C = "\x04\x01\x43\x31\x43\x17";
// The 5220 sends this frame between its two text records.
const std::string kPE = "\x04\x01\x50\x45\x17";
// Frames a text with 04 02 before it and 17 after it. An empty text still yields a 3-byte record.
std::string text_record(const std::string& t) { return "\x04\x02" + t + "\x17"; }

// The pd5111 drops a call with 12 or more digits, and a point is not counted, so "1234567890.1"
// passes. Blanks at the ends are trimmed, and a NULL text leaves only the frame. The 5220 prefixes
// the price with three blanks. The 100C fits the name and price into 19 bytes with one blank
// between them, cutting the name: 26 letters with "12.50" keep 13, since 13 + 1 + 5 = 19.
TEST(PdSeriesDisplays, DriversSendTheirRecordsByteByByte) {
    // 26 letters, more than the 100C's 18 bytes of room for a name, so every 100C case here that
    // uses them cuts the name.
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    expect_records({
        {"5111 empty", [](n_func& f) { f.pos_f_custdisp_pd5111(T("")); },
         driver_call({kC1Semicolon, text_record("")})},
        {"5111 11 digits", [](n_func& f) { f.pos_f_custdisp_pd5111(T("12345678901")); },
         driver_call({kC1Semicolon, text_record("12345678901")})},
        {"5111 12 digits dropped", [](n_func& f) { f.pos_f_custdisp_pd5111(T("123456789012")); }, ""},
        {"5111 11 digits and a point", [](n_func& f) { f.pos_f_custdisp_pd5111(T("1234567890.1")); },
         driver_call({kC1Semicolon, text_record("1234567890.1")})},
        {"5111 12 digits and a point dropped", [](n_func& f) { f.pos_f_custdisp_pd5111(T("12345678901.2")); }, ""},
        {"5111 blanks count for nothing", [](n_func& f) { f.pos_f_custdisp_pd5111(T(" 12.50 ")); },
         driver_call({kC1Semicolon, text_record("12.50")})},
        {"5111 NULL: the text record is NULL", [](n_func& f) { f.pos_f_custdisp_pd5111(Text()); },
         driver_call({kC1Semicolon})},
        {"5220 greeting, 28 bytes", [](n_func& f) { f.pos_f_custdisp_pd5220(T("WELCOME!"), T("")); },
         driver_call({kC1X, text_record("WELCOME!"), kPE, text_record("   ")})},
        {"5220 trims both", [](n_func& f) { f.pos_f_custdisp_pd5220(T(" 可乐 "), T(" 3.00 ")); },
         driver_call({kC1X, text_record("可乐"), kPE, text_record("   3.00")})},
        {"100C name gives way to the price", [&](n_func& f) { f.pos_f_custdisp_pd100c(T(letters), T("12.50")); },
         driver_call({kC1C, text_record("ABCDEFGHIJKLM 12.50")})},
        {"100C empty price", [&](n_func& f) { f.pos_f_custdisp_pd100c(T(letters), T("")); },
         driver_call({kC1C, text_record("ABCDEFGHIJKLMNOPQR ")})},
        {"100C price of 18 bytes", [](n_func& f) { f.pos_f_custdisp_pd100c(T("ITEM"), T("123456789012345678")); },
         driver_call({kC1C, text_record(" 123456789012345678")})},
        // 13 bytes of room: six characters, not six and a half.
        {"100C name cut keeps whole characters",
         [](n_func& f) { f.pos_f_custdisp_pd100c(T("欢迎使用餐饮系统"), T("12.50")); },
         driver_call({kC1C, text_record("欢迎使用餐饮 12.50")})},
        {"100C NULL name", [](n_func& f) { f.pos_f_custdisp_pd100c(Text(), T("1")); }, driver_call({kC1C})},
    });
}

// The initialiser writes a common frame and then the model's frame, with no close, so the kept
// handle still names COM1. The model is compared exactly, with case and trailing blanks counting,
// and an unmatched model repeats the common frame.
TEST(PdSeriesDisplays, InitialiserKeepsItsPortWithTheModelsFrame) {
    const struct {
        const char* model;
        const char* second;
    } cases[] = {
        {"亚仿PD-5111", "04 01 43 31 3B 17"},
        {"亚仿PD-5220", "04 01 43 31 58 17"},
        {"亚仿PD-100C", "04 01 43 31 43 17"},
        {"亚仿pd-5220", "04 01 42 31 17"},  // compared as stored
        {"亚仿PD-5220 ", "04 01 42 31 17"},
        {"NONE", "04 01 42 31 17"},
    };
    for (const auto& k : cases) {
        DisplayContext c(DisplayContext::Com1::File);
        c.gvar().gs_custdisp_type = k.model;
        c.gfunc().pos_f_custdisp_init_pd();
        EXPECT_EQ(c.log(), lines({"open COM1", "write COM1: 04 01 42 31 17", "pause 10",
                                  std::string("write COM1: ") + k.second, "pause 10"}))
            << k.model;
        // The handle kept in gl_cust_handle is still open on COM1 after the call returns.
        EXPECT_EQ(c.platform->ports.port_name(c.gvar().gl_cust_handle), "COM1") << k.model;
    }
}

// "NONE" is refused before any open and leaves the handle at 0; a failed open sets it to -1.
TEST(PdSeriesDisplays, InitialiserOnAPortItCannotOpen) {
    DisplayContext c(DisplayContext::Com1::File);
    c.gvar().gs_custdisp = "NONE";
    c.gfunc().pos_f_custdisp_init_pd();
    EXPECT_EQ(c.log(), "");
    EXPECT_EQ(c.gvar().gl_cust_handle, 0);

    c.gvar().gs_custdisp = "COM3";  // switched off
    c.gfunc().pos_f_custdisp_init_pd();
    EXPECT_EQ(c.log(), lines({"open COM3 failed"}));
    EXPECT_EQ(c.gvar().gl_cust_handle, -1);
}

// A second initialisation closes the first handle before opening COM1 again, so COM1 is never held
// twice.
TEST(PdSeriesDisplays, RepeatedInitialiserGivesUpItsEarlierPort) {
    DisplayContext c(DisplayContext::Com1::File);
    c.gvar().gs_custdisp_type = "亚仿PD-5111";
    c.gfunc().pos_f_custdisp_init_pd();
    const std::int32_t first = c.gvar().gl_cust_handle;
    // Drains the first initialisation's lines.
    c.log();
    c.gfunc().pos_f_custdisp_init_pd();
    EXPECT_EQ(c.log(), lines({"close COM1", "open COM1", "write COM1: 04 01 42 31 17", "pause 10",
                              "write COM1: 04 01 43 31 3B 17", "pause 10"}));
    EXPECT_NE(c.gvar().gl_cust_handle, first);
    // The earlier handle no longer names any port.
    EXPECT_EQ(c.platform->ports.port_name(first), "");
    EXPECT_EQ(c.platform->ports.port_name(c.gvar().gl_cust_handle), "COM1");
}

// While the initialiser holds COM1, the driver's own open fails. Its bytes still go out, paced,
// with no open or close of their own, because they pass through the kept handle.
TEST(PdSeriesDisplays, DriverWritesThroughTheHandleTheInitialiserHolds) {
    DisplayContext c(DisplayContext::Com1::File);
    c.gvar().gs_custdisp_type = "亚仿PD-5220";
    c.gfunc().pos_f_custdisp_init_pd();
    c.log();
    c.gfunc().pos_f_custdisp_pd5220(T("WELCOME!"), T(""));
    EXPECT_EQ(c.log(), "open COM1 failed\n" + paced({kC1X, text_record("WELCOME!"), kPE, text_record("   ")}));
    EXPECT_EQ(c.platform->ports.port_name(c.gvar().gl_cust_handle), "COM1");  // still held

    // A kept handle on another port is no way to this one.
    c.gvar().gs_custdisp = "COM2";
    // Running the initialiser on COM2 gives up the COM1 handle.
    c.gfunc().pos_f_custdisp_init_pd();
    c.gvar().gs_custdisp = "COM1";
    std::string com1 = "COM1";
    // Holds COM1 through a direct open, so the drivers' opens of COM1 fail while the kept handle
    // is not COM1's.
    const std::int32_t other = c.gefunc().createfilea(com1, 0x40000000, 0, 0, 3, 0x80, 0);
    ASSERT_GT(other, 0);
    c.log();
    c.gfunc().pos_f_custdisp_pd5111(T("1"));
    c.gfunc().pos_f_custdisp_pd100c(T("a"), T("1"));
    // Each driver logs one failed open and sends nothing, since no kept handle is on COM1.
    EXPECT_EQ(c.log(), lines({"open COM1 failed", "open COM1 failed"}));
}

}  // namespace
}  // namespace tollmere
