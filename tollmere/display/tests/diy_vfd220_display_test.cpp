// The DIY-POS PD-VFD220: set-up commands, then the clear and its ESC Q A lines.
#include <gtest/gtest.h>

#include <string>

#include "tollmere/display/tests/display_fixture.h"
#include "tollmere/display/tests/driver_record.h"

namespace tollmere {
namespace {

using namespace display_test;


// Each case runs in a fresh context, so the set-up's record stands alone. The set-up sends three
// writes and no clear, while each display call shown begins with the 0C clear.
TEST(DiyVfd220Display, WritesOfBothRoutines) {
    // 45 bytes, longer than the display's line, so the expected ESC Q A write carries all 45 bytes
    // and then 0D. The text is sent whole, not cut.
    const std::string long_text(45, '9');
    // The NULL case expects only the clear: a NULL text and price add no ESC Q A line, whereas an
    // empty text still sends one.
    expect_records({
        {"set-up", [](n_func& f) { f.pos_f_custdisp_init_diyvfd220(); }, call({"02 42 30", "02 43 31", "0C"})},
        {"greeting", [](n_func& f) { f.pos_f_custdisp_diyvfd220(T("WELCOME!"), T("")); },
         call({"0C", "1B 51 41 57 45 4C 43 4F 4D 45 21 0D"})},
        {"empty text still a line", [](n_func& f) { f.pos_f_custdisp_diyvfd220(T(""), T("")); },
         call({"0C", "1B 51 41 0D"})},
        {"price on the same line letter", [](n_func& f) { f.pos_f_custdisp_diyvfd220(T("可乐"), T("3.00")); },
         call({"0C", "1B 51 41 BF C9 C0 D6 0D", "1B 51 41 33 2E 30 30 0D"})},
        {"long text whole", [&](n_func& f) { f.pos_f_custdisp_diyvfd220(T(long_text), T("")); },
         call({"0C", Act::text("\x1b\x51\x41" + long_text + "\x0d")})},
        {"NULL text, NULL price", [](n_func& f) { f.pos_f_custdisp_diyvfd220(Text(), Text()); }, call({"0C"})},
    });
}

}  // namespace
}  // namespace tollmere
