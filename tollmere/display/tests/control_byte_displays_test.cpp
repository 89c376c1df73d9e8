// The Posiflex and ABS drivers: their writes, each whole, with the caller's texts unchanged.
#include <gtest/gtest.h>

#include <string>

#include "tollmere/display/tests/display_fixture.h"
#include "tollmere/display/tests/driver_record.h"

namespace tollmere {
namespace {

using namespace display_test;


// Each case pairs one call with the writes it must produce, each write given as hex bytes or,
// through Act::text, as raw text; an empty string stands for a write with no bytes, as the empty
// price of the 2101 greeting shows, while a NULL price drops that write altogether.
TEST(ControlByteDisplays, WritesOfEachRoutine) {
    // The 60-byte text is expected in a single write with 0D 12 0A after it, nothing cut.
    const std::string sixty(60, 'x');
    // Posiflex 100 puts its status as one raw byte between 15 01 and the closing 01, so 48 gives
    // 30, 1 gives 01 and 255 gives FF; a NULL status leaves only the 15 14 02 write.
    expect_records({
        {"2101 greeting", [](n_func& f) { f.pos_f_custdisp_posiflex2101(T("WELCOME!"), T("")); },
         call({"0E 0C", "57 45 4C 43 4F 4D 45 21 0D 12 0A", ""})},
        {"2101 empty text", [](n_func& f) { f.pos_f_custdisp_posiflex2101(T(""), T("9.50")); },
         call({"0E 0C", "0D 12 0A", "39 2E 35 30"})},
        {"2101 long text whole", [&](n_func& f) { f.pos_f_custdisp_posiflex2101(T(sixty), T("1")); },
         call({"0E 0C", Act::text(sixty + "\x0d\x12\x0a"), "31"})},
        {"2101 NULL price", [](n_func& f) { f.pos_f_custdisp_posiflex2101(T("A"), Text()); },
         call({"0E 0C", "41 0D 12 0A"})},
        {"7000", [](n_func& f) { f.pos_f_custdisp_posiflex7000(T("AB"), T("9.50")); },
         call({"15", "41 42 10 16 0A", "39 2E 35 30"})},
        {"7000 title and a blank", [](n_func& f) { f.pos_f_custdisp_posiflex7000(T("餐饮"), T(" ")); },
         call({"15", "B2 CD D2 FB 10 16 0A", "20"})},
        {"100 greeting", [](n_func& f) { f.pos_f_custdisp_posiflex100(T("0.00"), 48); },
         call({"15 14 02", "15 02 30 2E 30 30 0D 15 01 30 01"})},
        {"100 status 1", [](n_func& f) { f.pos_f_custdisp_posiflex100(T(""), 1); },
         call({"15 14 02", "15 02 0D 15 01 01 01"})},
        {"100 status 255", [](n_func& f) { f.pos_f_custdisp_posiflex100(T(""), 255); },
         call({"15 14 02", "15 02 0D 15 01 FF 01"})},
        // No byte can stand for 0 or for a value above 255: the status byte is left out.
        {"100 status 0", [](n_func& f) { f.pos_f_custdisp_posiflex100(T("1"), 0); },
         call({"15 14 02", "15 02 31 0D 15 01 01"})},
        {"100 status 256", [](n_func& f) { f.pos_f_custdisp_posiflex100(T("1"), 256); },
         call({"15 14 02", "15 02 31 0D 15 01 01"})},
        {"100 status -1", [](n_func& f) { f.pos_f_custdisp_posiflex100(T("1"), -1); },
         call({"15 14 02", "15 02 31 0D 15 01 01"})},
        {"100 NULL status", [](n_func& f) { f.pos_f_custdisp_posiflex100(T("1"), Nullable<std::int16_t>()); },
         call({"15 14 02"})},
        {"2200 empty", [](n_func& f) { f.pos_f_custdisp_posiflex2200(T("")); }, call({"0E", "16", ""})},
        {"abs", [](n_func& f) { f.pos_f_custdisp_abs(T("8.00")); }, call({"0E 0C", "38 2E 30 30"})},
        {"abs NULL", [](n_func& f) { f.pos_f_custdisp_abs(Text()); }, call({"0E 0C"})},
    });
}

// The routines write to the port that gs_custdisp names; the settings below, which name no COM
// port, leave all five routines silent.
TEST(ControlByteDisplays, PortSettingDecides) {
    DisplayContext c(DisplayContext::Com1::File);
    // Lower case still selects COM2, and the log names it in upper case.
    c.gvar().gs_custdisp = "com2";
    c.gfunc().pos_f_custdisp_abs(T("1"));
    EXPECT_EQ(c.log(), call({"0E 0C", "31"}, "COM2"));
    // COM2 receives both writes back to back, 0E 0C and then the amount.
    EXPECT_EQ(c.com2_bytes(), "\x0e\x0c" "1");
    // A leading blank counts as off, so the setting is compared as stored and not trimmed; an
    // empty setting is off too.
    for (const char* off : {"NONE", "LPT1", "", " COM1"}) {
        c.gvar().gs_custdisp = off;
        c.gfunc().pos_f_custdisp_posiflex2101(T("A"), T("B"));
        c.gfunc().pos_f_custdisp_posiflex7000(T("A"), T("B"));
        c.gfunc().pos_f_custdisp_posiflex100(T("A"), 1);
        c.gfunc().pos_f_custdisp_posiflex2200(T("A"));
        c.gfunc().pos_f_custdisp_abs(T("A"));
        EXPECT_EQ(c.log(), "") << '"' << off << '"';
    }
}

}  // namespace
}  // namespace tollmere
