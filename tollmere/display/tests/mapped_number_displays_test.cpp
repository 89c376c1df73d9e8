// The 220S and HK-VC108 numeric displays: the value mapped to what the digits can show, the
// HK-VC108's one-byte codes and initialisation string, and its failure messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tollmere/display/tests/display_fixture.h"
#include "tollmere/display/tests/driver_record.h"

namespace tollmere {
namespace {

using namespace display_test;

using Code = Nullable<std::int16_t>;

// 220S writes the mapped text and 0D with no prefix or clear; HK-VC108 writes 0C and then an ESC Q
// A line. Only blanks at either end are dropped, so a leading tab stays and maps to 3B. A comma
// becomes 3B, and so does each byte of a double-byte character. The HK routine maps letters to 3B
// too, while sign, point and digits pass. Neither cuts 11 or 12 digits.
TEST(MappedNumberDisplays, WritesOfEachRoutine) {
    // The code routine writes its first two codes with different command prefixes, and each is
    // followed by an 8 ms pause. A code of -1 or NULL skips its write but keeps its pause. The
    // third code produced no write in any case shown. An empty or NULL init string still logs one
    // write with no bytes.
    expect_records({
        {"220S", [](n_func& f) { f.pos_f_custdisp_220s(T("12.50")); }, call({"31 32 2E 35 30 0D"})},
        {"220S blanks dropped", [](n_func& f) { f.pos_f_custdisp_220s(T("  7.5 ")); }, call({"37 2E 35 0D"})},
        {"220S separator", [](n_func& f) { f.pos_f_custdisp_220s(T("1,234")); }, call({"31 3B 32 33 34 0D"})},
        {"220S sign kept", [](n_func& f) { f.pos_f_custdisp_220s(T("-3")); }, call({"2D 33 0D"})},
        {"220S empty", [](n_func& f) { f.pos_f_custdisp_220s(T("")); }, call({"0D"})},
        {"220S blanks only", [](n_func& f) { f.pos_f_custdisp_220s(T("   ")); }, call({"0D"})},
        {"220S NULL", [](n_func& f) { f.pos_f_custdisp_220s(Text()); }, call({"0D"})},
        {"220S twelve digits whole", [](n_func& f) { f.pos_f_custdisp_220s(T("123456789012")); },
         call({"31 32 33 34 35 36 37 38 39 30 31 32 0D"})},
        {"220S tab stays and maps", [](n_func& f) { f.pos_f_custdisp_220s(T("\t1")); }, call({"3B 31 0D"})},
        {"220S double-byte character", [](n_func& f) { f.pos_f_custdisp_220s(T("元5")); }, call({"3B 3B 35 0D"})},
        {"HK number", [](n_func& f) { f.pos_f_custdisp_hkvc108(T(" 12.50 ")); },
         call({"0C", "1B 51 41 31 32 2E 35 30 0D"})},
        {"HK separator", [](n_func& f) { f.pos_f_custdisp_hkvc108(T("1,234")); },
         call({"0C", "1B 51 41 31 3B 32 33 34 0D"})},
        {"HK letters", [](n_func& f) { f.pos_f_custdisp_hkvc108(T("A-1")); }, call({"0C", "1B 51 41 3B 2D 31 0D"})},
        {"HK empty", [](n_func& f) { f.pos_f_custdisp_hkvc108(T("")); }, call({"0C", "1B 51 41 0D"})},
        {"HK NULL", [](n_func& f) { f.pos_f_custdisp_hkvc108(Text()); }, call({"0C", "1B 51 41 0D"})},
        {"HK eleven digits", [](n_func& f) { f.pos_f_custdisp_hkvc108(T("12345678901")); },
         call({"0C", "1B 51 41 31 32 33 34 35 36 37 38 39 30 31 0D"})},
        {"HK codes 0, 9, 10", [](n_func& f) { f.pos_f_custdisp_hkvc108_hz(0, 9, 10); },
         call({"1B 73 00", 8, "1F 50 09", 8})},
        {"HK codes 3, 0, 12", [](n_func& f) { f.pos_f_custdisp_hkvc108_hz(3, 0, 12); },
         call({"1B 73 03", 8, "1F 50 00", 8})},
        {"HK codes -1: only the pauses", [](n_func& f) { f.pos_f_custdisp_hkvc108_hz(-1, -1, -1); }, call({8, 8})},
        {"HK codes NULL", [](n_func& f) { f.pos_f_custdisp_hkvc108_hz(Code(), 5, Code()); }, call({8, "1F 50 05", 8})},
        {"HK init", [](n_func& f) { f.of_displayer_hkvc108_init(T("\x1b\x40")); }, call({"1B 40"})},
        {"HK init empty", [](n_func& f) { f.of_displayer_hkvc108_init(T("")); }, call({""})},
        {"HK init NULL", [](n_func& f) { f.of_displayer_hkvc108_init(Text()); }, call({""})},
    });
}

// Each display or init routine of the HK-VC108 shows one message box on a failed open, titled with
// apptitle. The code routine logs its failed open but shows no box.
TEST(MappedNumberDisplays, HkVc108SaysWhenItsPortOrWriteFails) {
    DisplayContext c(DisplayContext::Com1::File);
    c.gfunc().pos_f_custdisp_hkvc108(T("1"));
    c.gfunc().of_displayer_hkvc108_init(T("1"));
    EXPECT_TRUE(c.boxes.boxes().empty());  // nothing to say while the display works
    // Drains the log so the next comparison sees only the COM3 calls.
    c.log();
    // Set before the failures so that each box carries it as its title.
    c.gvar().apptitle = "前台";
    c.gvar().gs_custdisp = "COM3";  // switched off: the open fails
    c.gfunc().pos_f_custdisp_hkvc108(T("1"));
    c.gfunc().of_displayer_hkvc108_init(T("1"));
    c.gfunc().pos_f_custdisp_hkvc108_hz(1, 1, 1);  // no message, no pause
    EXPECT_EQ(c.log(), lines({"open COM3 failed", "open COM3 failed", "open COM3 failed"}));
    // Three failed opens give only two boxes, because the code routine stays silent.
    ASSERT_EQ(c.boxes.boxes().size(), 2u);
    EXPECT_EQ(c.boxes.boxes()[0].title, "前台");
    EXPECT_EQ(c.boxes.boxes()[0].text, "海信客显创建失败!");
    EXPECT_EQ(c.boxes.boxes()[1].text, "海信客显初始化创建失败!");
}

// The full device accepts the open but refuses every write that carries bytes, so a failed write
// can be told apart from a failed open.
TEST(MappedNumberDisplays, HkVc108SaysWhenTheDeviceRefusesTheWrite) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    DisplayContext c(DisplayContext::Com1::File);
    // A device that takes no byte: every write that carries bytes fails.
    PlatformOptions options;
    // A device map sends COM4 to the full device, and the context's external functions are
    // replaced with ones on this platform. The shared tap keeps their lines in c.log().
    const std::string full = testing_support::full_device(c.dir).string();
    options.devices = DeviceMap::from_file(testing_support::write_device_map(c.dir, {{"COM4", full}}, "full.ini"));
    options.atom_folder = c.dir / "atoms";
    options.tap = c.tap;
    c.g.gefunc = std::make_unique<nvo_external_func>(c.g, std::make_shared<Platform>(std::move(options)));
    c.gvar().gs_custdisp = "COM4";
    c.gfunc().pos_f_custdisp_hkvc108(T("1"));
    c.gfunc().of_displayer_hkvc108_init(T("x"));
    c.gfunc().of_displayer_hkvc108_init(T(""));  // no byte to refuse: no message
    // A refused write brings a different message for each routine, distinct from the open-failure
    // texts in the test above.
    ASSERT_EQ(c.boxes.boxes().size(), 2u);
    EXPECT_EQ(c.boxes.boxes()[0].text, "海信客显显示失败!");
    EXPECT_EQ(c.boxes.boxes()[1].text, "海信客显初始化失败!");
    // Closed on every path, the failed write's too.
    EXPECT_EQ(c.log(), lines({"open COM4", "write COM4: 0C", "write COM4: 1B 51 41 31 0D", "close COM4", "open COM4",
                              "write COM4: 78", "close COM4", "open COM4", "write COM4: ", "close COM4"}));
}

}  // namespace
}  // namespace tollmere
