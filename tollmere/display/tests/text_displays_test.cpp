// The one-write text displays: the DSP-LK822's four positioned lines, the 20-column SureOne
// line with its label, and the LanPos 6000's trimmed bytes.
#include <gtest/gtest.h>

#include <string>

#include "tollmere/base/text.h"
#include "tollmere/display/tests/display_fixture.h"
#include "tollmere/display/tests/driver_record.h"

namespace tollmere {
namespace {

using namespace display_test;


// pos_f_custdisp writes 1F and then one 20-column line. A receivable caption gives "TOT:", and a
// change caption gives "CHG:" whatever its colon or surrounding blanks. The text is right-aligned:
// 4 + 11 blanks + 5 bytes of "12.50" = 20. An unrecognised or NULL caption centres the text, with
// the smaller half of the padding in front: for "abc", 17 blanks split 8 and 9.
TEST(TextDisplays, WritesOfEachRoutine) {
    // 25 characters, longer than the line, to show that text after a label is never cut.
    const std::string text25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    // LK822 clears the display, then writes its four lines each at its own position. A single NULL
    // line cancels the whole call. LanPos trims its text, and a NULL text opens and closes the
    // port without writing anything.
    expect_records({
        {"receivable", [](n_func& f) { f.pos_f_custdisp(T("12.50"), T("应收:"), T("")); },
         call({"1F", Act::text("TOT:" + blanks(11) + "12.50")})},
        {"change, full-width colon, blanks round the caption",
         [](n_func& f) { f.pos_f_custdisp(T("8.00"), T(" 找零： "), T("RMB")); },
         call({"1F", Act::text("CHG:" + blanks(12) + "8.00")})},
        {"greeting", [](n_func& f) { f.pos_f_custdisp(T("WELCOME!"), T(""), T("")); },
         call({"1F", Act::text(blanks(6) + "WELCOME!" + blanks(6))})},
        {"no label: the smaller half in front", [](n_func& f) { f.pos_f_custdisp(T("abc"), T("合计"), Text()); },
         call({"1F", Act::text(blanks(8) + "abc" + blanks(9))})},
        {"NULL caption", [](n_func& f) { f.pos_f_custdisp(T("abc"), Text(), Text()); },
         call({"1F", Act::text(blanks(8) + "abc" + blanks(9))})},
        {"longer than the line: whole", [&](n_func& f) { f.pos_f_custdisp(T(text25), T("应收："), T("")); },
         call({"1F", Act::text("TOT:" + text25)})},
        {"NULL text: nothing", [](n_func& f) { f.pos_f_custdisp(Text(), T("应收:"), T("")); }, ""},
        {"four lines, the second empty",
         [](n_func& f) { f.pos_f_glky_lk822_custdisp(T("欢迎"), T(""), T("3"), T("www")); },
         call({"0C", "1B 6C 48", "BB B6 D3 AD", "1B 6C 01 02", "", "1B 6C 01 03", "33", "1B 6C 01 04",
               "77 77 77"})},
        {"one NULL line: nothing", [](n_func& f) { f.pos_f_glky_lk822_custdisp(T("a"), T("b"), Text(), T("d")); },
         ""},
        {"LanPos trims", [](n_func& f) { f.pos_f_displayer_lanpos6000(T("  WELCOME!  ")); },
         call({Act::text("WELCOME!")})},
        {"LanPos control bytes", [](n_func& f) { f.pos_f_displayer_lanpos6000(T("\x1f\x40")); }, call({"1F 40"})},
        {"LanPos NULL: opened and closed", [](n_func& f) { f.pos_f_displayer_lanpos6000(Text()); }, call({})},
    });
}

}  // namespace
}  // namespace tollmere
