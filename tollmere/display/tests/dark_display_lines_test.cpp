// A display routine that shows nothing says so in exactly one stderr line per call, however many
// times it opens its port or writes: a port that cannot be opened, a device that refuses every
// write (/dev/full, as an adapter pulled out refuses it), an amount longer than the display.
// A display that shows its text says nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "testing/pty.h"
#include "tollmere/base/charset.h"
#include "tollmere/display/tests/display_fixture.h"
#include "tollmere/system/device_map.h"
#include "tollmere/system/platform.h"

namespace tollmere {
namespace {

using namespace display_test;

enum class Port { Shows, CannotOpen, RefusesWrites };

// COM2 as the display's port: a plain file, switched off (COM3), or /dev/full.
void use_port(DisplayContext& c, Port port) {
    c.gvar().gs_custdisp = port == Port::CannotOpen ? "COM3" : "COM2";
    if (port != Port::RefusesWrites) return;
    PlatformOptions options;
    const std::string full = testing_support::full_device(c.dir).string();
    options.devices = DeviceMap::from_file(testing_support::write_device_map(c.dir, {{"COM2", full}}, "full.ini"));
    options.atom_folder = c.dir / "atoms";
    options.tap = c.tap;
    c.g.gefunc = std::make_unique<nvo_external_func>(c.g, std::make_shared<Platform>(std::move(options)));
}

std::string said_by(const std::function<void()>& call) {
    ::testing::internal::CaptureStderr();
    call();
    return ::testing::internal::GetCapturedStderr();
}

long line_count(const std::string& said) { return std::count(said.begin(), said.end(), '\n'); }

struct Case {
    const char* what;
    std::function<void(n_func&)> call;
    Port port;
    const char* line;  // the one line, or "" for none
};

const char* const kCannotOpen = "tollmere: 客显端口COM3无法打开,未显示";
const char* const kRefused = "tollmere: 客显端口COM2写入失败,未显示";

const Case kCases[] = {
    // 21 opens of its port in one call.
    {"IBM 4610", [](n_func& f) { f.pos_f_custdisp_ibm4610(T("12.50")); }, Port::CannotOpen, kCannotOpen},
    {"IBM 4610", [](n_func& f) { f.pos_f_custdisp_ibm4610(T("12.50")); }, Port::RefusesWrites, kRefused},
    {"IBM 4610", [](n_func& f) { f.pos_f_custdisp_ibm4610(T("12.50")); }, Port::Shows, ""},
    // Its line set up, then three opens.
    {"BA63", [](n_func& f) { f.pos_f_custdisp_ba63(T("12.50")); }, Port::CannotOpen, kCannotOpen},
    {"BA63", [](n_func& f) { f.pos_f_custdisp_ba63(T("12.50")); }, Port::RefusesWrites, kRefused},
    {"WINCOR BA63", [](n_func& f) { f.pos_f_displayer_wincor_ba63(T("12.50")); }, Port::CannotOpen, kCannotOpen},
    {"WINCOR BA63", [](n_func& f) { f.pos_f_displayer_wincor_ba63(T("12.50")); }, Port::RefusesWrites, kRefused},
    // One open, many writes.
    {"IBM POS rows", [](n_func& f) { f.of_displayer_ibmpos(T("A"), T("1")); }, Port::RefusesWrites, kRefused},
    {"DSP-LK822", [](n_func& f) { f.pos_f_glky_lk822_custdisp(T("a"), T("b"), T("c"), T("d")); }, Port::RefusesWrites,
     kRefused},
    {"PD-5220", [](n_func& f) { f.pos_f_custdisp_pd5220(T("A"), T("1")); }, Port::RefusesWrites, kRefused},
    {"PD initialiser", [](n_func& f) { f.pos_f_custdisp_init_pd(); }, Port::CannotOpen, kCannotOpen},
    {"PD initialiser", [](n_func& f) { f.pos_f_custdisp_init_pd(); }, Port::RefusesWrites, kRefused},
    {"DSP-811", [](n_func& f) { f.pos_f_glky_custdisp(T("12.50")); }, Port::CannotOpen, kCannotOpen},
    {"DSP-811", [](n_func& f) { f.pos_f_glky_custdisp(T("12.50")); }, Port::RefusesWrites, kRefused},
    {"DSP-811", [](n_func& f) { f.pos_f_glky_custdisp(T("12.50")); }, Port::Shows, ""},
    // Eleven positions and a point that takes none: shown; one more: too long.
    {"DSP-811", [](n_func& f) { f.pos_f_glky_custdisp(T("12345678901.5")); }, Port::Shows,
     "tollmere: 客显金额12345678901.5超过11位,未显示"},
    {"DSP-811", [](n_func& f) { f.pos_f_glky_custdisp(T("123456789012")); }, Port::Shows,
     "tollmere: 客显金额123456789012超过11位,未显示"},
    {"DSP-811", [](n_func& f) { f.pos_f_glky_custdisp(T("12345678901")); }, Port::Shows, ""},
    {"DSP-811", [](n_func& f) { f.pos_f_glky_custdisp(T("1234567890.1")); }, Port::Shows, ""},
    {"PD-5111", [](n_func& f) { f.pos_f_custdisp_pd5111(T("123456789012")); }, Port::Shows,
     "tollmere: 客显金额123456789012超过11位,未显示"},
};

TEST(DarkDisplayLines, OneLinePerCallThatShowsNothing) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    for (const Case& k : kCases) {
        SCOPED_TRACE(std::string(k.what) + " / " + gbk_to_utf8(k.line));
        DisplayContext c(DisplayContext::Com1::File);
        c.gvar().gs_custdisp_type = "NONE";
        use_port(c, k.port);
        const std::string said = said_by([&] { k.call(c.gfunc()); });
        if (*k.line == 0) {
            EXPECT_EQ(said, "");
            continue;
        }
        EXPECT_EQ(said, gbk_to_utf8(k.line) + "\n");
        // A second call says it again: once per call, not once per run.
        EXPECT_EQ(line_count(said_by([&] { k.call(c.gfunc()); })), 1);
    }
}

// The start-up is one call too: its port set-up, its greeting's opens and writes come to one
// line.
TEST(DarkDisplayLines, TheStartUpOfAByteWiseModelSaysItOnce) {
    for (const Port port : {Port::CannotOpen, Port::RefusesWrites}) {
        DisplayContext c(DisplayContext::Com1::File);
        use_port(c, port);
        c.gvar().gs_custdisp_type = "WINCOR BA63";
        const std::string said = said_by([&] { c.gfunc().pos_f_init_cust(); });
        EXPECT_EQ(line_count(said), 1) << said;
    }
}

}  // namespace
}  // namespace tollmere
