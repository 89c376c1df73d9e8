// The PD-8000A and WD-202: the raw form, the two-line form, the 20-byte cut and the pauses.
#include <gtest/gtest.h>

#include <string>

#include "tollmere/display/tests/display_fixture.h"
#include "tollmere/display/tests/driver_record.h"

namespace tollmere {
namespace {

using namespace display_test;


// With an empty price, pd8000a sends the first text raw and uncut. Otherwise it sends 1F, the
// first line cut to 20 bytes, 10, 14 and the price, with a pause of 100 before each write after
// 1F. A NULL price drops the last write but keeps its pause.
TEST(TwoLineDisplays, WritesAndPauses) {
    // 25 bytes, over the 20-byte cut.
    const std::string text25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    // 40 bytes, to show that WD-202 never cuts.
    const std::string text40(40, 'w');
    // WD-202 frames each line between 1B 51 41 or 1B 51 42 and 0D, with a pause of 100 after each
    // line. An empty first line skips its frame. An empty or NULL second line sends the first raw,
    // and a pair of NULLs acts as a pair of empties: one pause only.
    expect_records({
        {"raw 1F", [](n_func& f) { f.pos_f_displayer_pd8000a(T("\x1f"), T("")); }, call({"1F"})},
        {"raw 11", [](n_func& f) { f.pos_f_displayer_pd8000a(T("\x11"), T("")); }, call({"11"})},
        {"two lines", [](n_func& f) { f.pos_f_displayer_pd8000a(T("TOTAL"), T("12.50")); },
         call({"1F", 100, "54 4F 54 41 4C", 100, "10", 100, "14", 100, "31 32 2E 35 30"})},
        {"first line cut to 20", [&](n_func& f) { f.pos_f_displayer_pd8000a(T(text25), T("1")); },
         call({"1F", 100, Act::text("ABCDEFGHIJKLMNOPQRST"), 100, "10", 100, "14", 100, "31"})},
        {"raw text never cut", [&](n_func& f) { f.pos_f_displayer_pd8000a(T(text25), T("")); },
         call({Act::text(text25)})},
        {"empty first line", [](n_func& f) { f.pos_f_displayer_pd8000a(T(""), T("9")); },
         call({"1F", 100, "", 100, "10", 100, "14", 100, "39"})},
        // The greeting's line: the half character at byte 20 stays off, 19 bytes go.
        {"cut keeps whole characters",
         [](n_func& f) { f.pos_f_displayer_pd8000a(T(" 欢迎使用Lumora餐饮系统"), T(" www.example.com")); },
         call({"1F", 100, "20 BB B6 D3 AD CA B9 D3 C3 4C 75 6D 6F 72 61 B2 CD D2 FB", 100, "10", 100, "14", 100,
               Act::text(" www.example.com")})},
        {"NULL price is no empty one", [](n_func& f) { f.pos_f_displayer_pd8000a(T("A"), Text()); },
         call({"1F", 100, "41", 100, "10", 100, "14", 100})},
        {"WD-202 two lines", [](n_func& f) { f.pos_f_displayer_wd202(T("A"), T("B")); },
         call({"1B 51 41 41 0D", 100, "1B 51 42 42 0D", 100})},
        {"WD-202 raw", [](n_func& f) { f.pos_f_displayer_wd202(T("A"), T("")); }, call({"41", 100})},
        {"WD-202 empty first", [](n_func& f) { f.pos_f_displayer_wd202(T(""), T("B")); },
         call({100, "1B 51 42 42 0D", 100})},
        {"WD-202 both empty", [](n_func& f) { f.pos_f_displayer_wd202(T(""), T("")); }, call({100})},
        {"WD-202 40 bytes whole", [&](n_func& f) { f.pos_f_displayer_wd202(T(text40), T(text40)); },
         call({Act::text("\x1b\x51\x41" + text40 + "\x0d"), 100, Act::text("\x1b\x51\x42" + text40 + "\x0d"), 100})},
        {"WD-202 NULLs", [](n_func& f) { f.pos_f_displayer_wd202(Text(), Text()); }, call({100})},
        {"WD-202 NULL second counts as empty", [](n_func& f) { f.pos_f_displayer_wd202(T("A"), Text()); },
         call({"41", 100})},
    });
}

}  // namespace
}  // namespace tollmere
