// The PD-VFD8C command set: the paced "PD-VFD8C" routine and the unpaced DIY-POS one.
#include <gtest/gtest.h>

#include <string>

#include "tollmere/display/tests/display_fixture.h"
#include "tollmere/display/tests/driver_record.h"

namespace tollmere {
namespace {

using namespace display_test;

using Code = Nullable<std::int16_t>;

// Both routines send the same five commands: 18, the amount frame, the phase after 1B 73, a second
// code after 1F 5F followed by 30, and the currency after 1F 73. The paced one puts a pause of 100
// before each command. In the second code, phase 2 gives 1 and phase 4 gives 3, while 1, 3, 10, 12
// and -1 pass through unchanged. NULL codes simply leave their digits out.
TEST(Vfd8cDisplays, CommandsOfBothRoutines) {
    expect_records({
        {"greeting, paced", [](n_func& f) { f.of_displayer_diyvfd8c(T(""), 0, 0); },
         call({100, "18", 100, "1B 51 41 0D", 100, "1B 73 30", 100, "1F 5F 30 30", 100, "1F 73 30"})},
        {"paced example", [](n_func& f) { f.of_displayer_diyvfd8c(T("128.50"), 2, 0); },
         call({100, "18", 100, "1B 51 41 31 32 38 2E 35 30 0D", 100, "1B 73 32", 100, "1F 5F 31 30", 100,
               "1F 73 30"})},
        {"greeting, unpaced", [](n_func& f) { f.pos_f_custdisp_diyvfd8c(T(""), 0, 0); },
         call({"18", "1B 51 41 0D", "1B 73 30", "1F 5F 30 30", "1F 73 30"})},
        {"8.88, 1, 2", [](n_func& f) { f.pos_f_custdisp_diyvfd8c(T("8.88"), 1, 2); },
         call({"18", "1B 51 41 38 2E 38 38 0D", "1B 73 31", "1F 5F 31 30", "1F 73 32"})},
        {"phase 2", [](n_func& f) { f.pos_f_custdisp_diyvfd8c(T("1"), 2, 0); },
         call({"18", "1B 51 41 31 0D", "1B 73 32", "1F 5F 31 30", "1F 73 30"})},
        {"phase 3", [](n_func& f) { f.pos_f_custdisp_diyvfd8c(T("1"), 3, 0); },
         call({"18", "1B 51 41 31 0D", "1B 73 33", "1F 5F 33 30", "1F 73 30"})},
        {"phase 4", [](n_func& f) { f.pos_f_custdisp_diyvfd8c(T("1"), 4, 0); },
         call({"18", "1B 51 41 31 0D", "1B 73 34", "1F 5F 33 30", "1F 73 30"})},
        {"phase 10, currency 12", [](n_func& f) { f.pos_f_custdisp_diyvfd8c(T("1"), 10, 12); },
         call({"18", "1B 51 41 31 0D", "1B 73 31 30", "1F 5F 31 30 30", "1F 73 31 32"})},
        {"phase 12", [](n_func& f) { f.pos_f_custdisp_diyvfd8c(T("1"), 12, 0); },
         call({"18", "1B 51 41 31 0D", "1B 73 31 32", "1F 5F 31 32 30", "1F 73 30"})},
        {"phase -1", [](n_func& f) { f.pos_f_custdisp_diyvfd8c(T("1"), -1, 0); },
         call({"18", "1B 51 41 31 0D", "1B 73 2D 31", "1F 5F 2D 31 30", "1F 73 30"})},
        {"letters and GBK unchanged", [](n_func& f) { f.pos_f_custdisp_diyvfd8c(T("A 元"), 1, 0); },
         call({"18", "1B 51 41 41 20 D4 AA 0D", "1B 73 31", "1F 5F 31 30", "1F 73 30"})},
        {"NULLs show nothing", [](n_func& f) { f.pos_f_custdisp_diyvfd8c(Text(), Code(), Code()); },
         call({"18", "1B 51 41 0D", "1B 73", "1F 5F 30", "1F 73"})},
    });
}

// " com2 " must not pass the unpaced routine's gate, so the first call logs nothing.
TEST(Vfd8cDisplays, OnlyThePacedRoutineForgivesBlanksAroundThePort) {
    DisplayContext c(DisplayContext::Com1::File);
    c.gvar().gs_custdisp = " com2 ";
    c.gfunc().pos_f_custdisp_diyvfd8c(T(""), 0, 0);
    EXPECT_EQ(c.log(), "");
    // The paced routine trims and upper-cases the setting, so it opens COM2 and logs its full
    // paced sequence.
    c.gfunc().of_displayer_diyvfd8c(T(""), 0, 0);
    EXPECT_EQ(c.log(), call({100, "18", 100, "1B 51 41 0D", 100, "1B 73 30", 100, "1F 5F 30 30", 100, "1F 73 30"},
                            "COM2"));

    // "NONE" is refused silently and logs nothing.
    c.gvar().gs_custdisp = "NONE";
    c.gfunc().of_displayer_diyvfd8c(T(""), 0, 0);
    // A port that fails to open logs only the failure: no command and no pause.
    c.gvar().gs_custdisp = "COM3";  // does not open: no pause either
    c.gfunc().of_displayer_diyvfd8c(T(""), 0, 0);
    EXPECT_EQ(c.log(), "open COM3 failed\n");
}

}  // namespace
}  // namespace tollmere
