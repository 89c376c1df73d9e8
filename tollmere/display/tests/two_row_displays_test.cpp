// The IBM POS two-row display (20-column rows, 50 ms apart) and the VFD-202.
#include <gtest/gtest.h>

#include <string>

#include "tollmere/base/text.h"
#include "tollmere/display/tests/display_fixture.h"
#include "tollmere/display/tests/driver_record.h"

namespace tollmere {
namespace {

using namespace display_test;


TEST(TwoRowDisplays, WritesAndPauses) {
    // A blank and eleven double-byte characters: the 20th byte is a lead byte.
    const std::string chinese = " 欢迎使用餐饮系统欢迎光";
    expect_records({
        {"raw command", [](n_func& f) { f.of_displayer_ibmpos(T("\x1f"), T("")); }, call({"1F", 50})},
        {"two rows", [](n_func& f) { f.of_displayer_ibmpos(T("ABCDE"), T("12.50")); },
         call({"11", 50, "0D", Act::text("ABCDE" + blanks(15)), 50, "10 14", 50, Act::text("12.50" + blanks(15)), 50,
               "0D"})},
        {"empty first row", [](n_func& f) { f.of_displayer_ibmpos(T(""), T("1")); },
         call({"11", 50, "0D", "0D", 50, "10 14", 50, Act::text("1" + blanks(19)), 50, "0D"})},
        {"long row cut to 20", [](n_func& f) { f.of_displayer_ibmpos(T("ABCDEFGHIJKLMNOPQRSTUVWXY"), T("x")); },
         call({"11", 50, "0D", Act::text("ABCDEFGHIJKLMNOPQRST"), 50, "10 14", 50, Act::text("x" + blanks(19)), 50,
               "0D"})},
        // The character the cut would halve gives way to a blank: still 20 columns.
        {"cut keeps whole characters", [&](n_func& f) { f.of_displayer_ibmpos(T(chinese), T("x")); },
         call({"11", 50, "0D", Act::text(" 欢迎使用餐饮系统欢 "), 50, "10 14", 50, Act::text("x" + blanks(19)), 50,
               "0D"})},
        {"NULL row: nothing", [](n_func& f) { f.of_displayer_ibmpos(T("a"), Text()); }, ""},
        {"VFD-202 greeting", [](n_func& f) { f.pos_f_custdisp_vfd202(T(""), T("welcome")); },
         call({"1B 40", "0C", 100, Act::text("\x1b\x51" "welcome\x0d")})},
        {"VFD-202 text and price unchanged", [](n_func& f) { f.pos_f_custdisp_vfd202(T(" 可乐 "), T("3.00")); },
         call({"1B 40", "0C", 100, Act::text("\x1b\x51 可乐 3.00\x0d")})},
        {"VFD-202 NULL price", [](n_func& f) { f.pos_f_custdisp_vfd202(T("a"), Text()); },
         call({"1B 40", "0C", 100})},
    });
}

}  // namespace
}  // namespace tollmere
