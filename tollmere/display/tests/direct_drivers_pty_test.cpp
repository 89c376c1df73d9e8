// The direct drivers on a pseudo-terminal standing in for the display's serial port: bytes
// arrive exactly as composed, control bytes and double-byte text included; a port that
// someone else holds gets nothing and the call returns normally.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tollmere/display/tests/display_fixture.h"
#include "tollmere/display/tests/driver_record.h"
#include "tollmere/system/device_port.h"

namespace tollmere {
namespace {

using namespace display_test;

// Control bytes travel only in the raw forms, which carry a caller's own commands; the text
// forms show a host's text, which keeps its other bytes.
const std::string kRaw = std::string("\x00\x0a\x0d\xff", 4) + "欢迎光临";
const std::string kText = "\xff" "欢迎光临";

TEST(DirectDriversOnAPty, BytesArriveUnchanged) {
    const struct {
        const char* what;
        std::function<void(n_func&)> run;
        std::string received;
    } cases[] = {
        {"one write", [](n_func& f) { f.pos_f_custdisp_abs(T(kText)); }, "\x0e\x0c" + kText},
        {"raw", [](n_func& f) { f.pos_f_displayer_wd202(T(kRaw), T("")); }, kRaw},
        {"framed", [](n_func& f) { f.pos_f_displayer_wd202(T(kText), T("元")); },
         "\x1b\x51\x41" + kText + "\x0d\x1b\x51\x42元\x0d"},
        {"a byte per write", [](n_func& f) { f.pos_f_custdisp_pd5220(T(kText), T("")); },
         "\x04\x01\x43\x31\x58\x17\x04\x02" + kText + "\x17\x04\x01\x50\x45\x17\x04\x02   \x17"},
        {"paced string output", [](n_func& f) { f.pos_f_custdisp_ibm4610(T("欢迎")); },
         std::string(20, '\x08') + "\x10\x14" + std::string(16, ' ') + "欢迎"},
    };
    for (const auto& k : cases) {
        DisplayContext c;
        k.run(c.gfunc());
        EXPECT_EQ(c.com1_bytes(), k.received) << k.what;
    }
}

TEST(DirectDriversOnAPty, APortHeldElsewhereGetsNothing) {
    const std::function<void(n_func&)> calls[] = {
        [](n_func& f) { f.pos_f_glky_lk822_custdisp(T("1"), T("2"), T("3"), T("4")); },
        [](n_func& f) { f.pos_f_custdisp(T("1"), T("应收:"), T("")); },
        [](n_func& f) { f.pos_f_displayer_lanpos6000(T("1")); },
        [](n_func& f) { f.pos_f_custdisp_ibm4610(T("1")); },
        [](n_func& f) { f.of_displayer_ibmpos(T("1"), T("2")); },
        [](n_func& f) { f.pos_f_custdisp_vfd202(T("1"), T("2")); },
        [](n_func& f) { f.pos_f_custdisp_init_pd(); },
        [](n_func& f) { f.pos_f_custdisp_pd5111(T("1")); },
        [](n_func& f) { f.pos_f_custdisp_pd5220(T("1"), T("2")); },
        [](n_func& f) { f.pos_f_custdisp_pd100c(T("1"), T("2")); },
        [](n_func& f) { f.pos_f_custdisp_init_diyvfd220(); },
        [](n_func& f) { f.pos_f_custdisp_diyvfd220(T("1"), T("2")); },
        [](n_func& f) { f.pos_f_custdisp_posiflex2101(T("1"), T("2")); },
        [](n_func& f) { f.pos_f_custdisp_posiflex7000(T("1"), T("2")); },
        [](n_func& f) { f.pos_f_custdisp_posiflex100(T("1"), 1); },
        [](n_func& f) { f.pos_f_custdisp_posiflex2200(T("1")); },
        [](n_func& f) { f.pos_f_custdisp_abs(T("1")); },
        [](n_func& f) { f.pos_f_displayer_pd8000a(T("1"), T("2")); },
        [](n_func& f) { f.pos_f_displayer_wd202(T("1"), T("2")); },
        [](n_func& f) { f.pos_f_custdisp_220s(T("1")); },
        [](n_func& f) { f.pos_f_custdisp_hkvc108_hz(1, 2, 3); },
        [](n_func& f) { f.of_displayer_diyvfd8c(T("1"), 1, 1); },
        [](n_func& f) { f.pos_f_custdisp_diyvfd8c(T("1"), 1, 1); },
        [](n_func& f) { f.pos_f_displayer_cxd8(T("1"), 1); },
        [](n_func& f) { f.pos_f_displayer_zq8dl(T("1"), 1); },
        [](n_func& f) { f.pos_f_displayer_led8n(T("1"), 1); },
        [](n_func& f) { f.pos_f_displayer_gy1008l(T("1"), 1); },
        [](n_func& f) { f.of_displayer_zq8dlii(T("1"), 1); },
    };
    DisplayContext c;
    const auto holder = DevicePort::open_path(c.com1.path(), false);
    ASSERT_NE(holder, nullptr);
    int n = 0;
    for (const auto& run : calls) {
        run(c.gfunc());
        EXPECT_EQ(c.log().find("write"), std::string::npos) << "call " << n;
        ++n;
    }
    EXPECT_EQ(c.com1_bytes(), "");
    EXPECT_TRUE(c.boxes.boxes().empty());

    // The HK-VC108 number and initialisation routines say so; nothing reaches the port either.
    c.gvar().apptitle = "前台";
    c.gfunc().pos_f_custdisp_hkvc108(T("1"));
    EXPECT_EQ(c.com1_bytes(), "");
    ASSERT_EQ(c.boxes.boxes().size(), 1u);
    EXPECT_EQ(c.boxes.boxes()[0].title, "前台");
    EXPECT_EQ(c.boxes.boxes()[0].text, "海信客显创建失败!");
}

// The LED displays run at 2400 baud, set once at start-up; the drivers leave the line alone.
TEST(DirectDriversOnAPty, DriversLeaveTheLineAsTheStartUpSetIt) {
    DisplayContext c;
    c.gefunc().runwait("mode.com COM1 2400,n,8,1", 0);
    ASSERT_EQ(c.com1.baud(), 2400u);
    c.gfunc().pos_f_displayer_cxd8(T("\x1b\x40"), 5);
    c.gfunc().pos_f_displayer_cxd8(T("12.50"), 2);
    EXPECT_EQ(c.com1_bytes(), "\x1b\x40\x1b\x51\x41" "12.50\x0d\x1b\x73\x32");
    EXPECT_EQ(c.com1.baud(), 2400u);
}

}  // namespace
}  // namespace tollmere
