// The display demo started as a process, a host of the display routines: its own folder, a
// database of the demo restaurant, the display's port mapped to a file, to /dev/full or to
// nothing. Each display call that shows nothing says so once; the demo's own lines are Chinese
// and name what to change.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testing/plain/process_runner.h"
#include "testing/plain/temp_dir.h"
#include "testing/pty.h"
#include "tollmere/app/tests/demo_desk.h"
#include "tollmere/base/charset.h"

namespace {

using namespace tollmere_run;
using testing_support::TempDir;
namespace fs = std::filesystem;

std::string u8(const std::string& gbk) { return tollmere::gbk_to_utf8(gbk); }

// A front desk whose INI file holds `pos_lines`, COM1 captured to a file.
struct DisplayDesk : DemoDesk {
    explicit DisplayDesk(const std::string& pos_lines) : DemoDesk("[pos]\r\n" + pos_lines) {}
    // COM1 mapped to `path` instead of its capture file.
    void com1_at(const std::string& path) const {
        std::string ports = "[ports]\nCOM1=" + path + "\n";
        for (int n = 2; n <= 8; ++n) ports += "COM" + std::to_string(n) + "=\n";
        dir.write("devices.ini", ports);
    }
    testing_support::ProcessResult run(const std::vector<std::string>& args) const {
        testing_support::Process demo(std::string(TEST_BINARY_DIR) + "/bin/tollmere_display_demo", args, run_dir,
                                      env(), "display_demo");
        return demo.wait();
    }
};

// The lines the run wrote about itself or its library, each ended by a line feed; what the
// sanitizers add is left out.
std::string own_lines(const std::string& err) {
    std::string kept;
    for (std::size_t at = 0; at < err.size();) {
        std::size_t end = err.find('\n', at);
        end = end == std::string::npos ? err.size() : end + 1;
        if (err.compare(at, 8, "tollmere") == 0) kept += err.substr(at, end - at);
        at = end;
    }
    return kept;
}

// The start-up (port set-up and greeting) is one call, the amount another: one line each,
// though the WINCOR BA63 opens its port three times a call; the status says nothing was shown.
TEST(DisplayDemoProcess, EachCallThatShowsNothingSaysSoOnce) {
    const std::string refused = "tollmere: " + u8("客显端口COM1写入失败,未显示") + "\n";
    const std::string cannot_open = "tollmere: " + u8("客显端口COM3无法打开,未显示") + "\n";
    const std::string unmapped = "tollmere: " + u8("客显端口COM9无法打开,未显示") + "\n";
    struct Case {
        bool full;  // COM1 on a device that takes no byte
        const char* ini_port;
        std::string lines;
    };
    const Case cases[] = {
        {true, "COM1", refused + refused},
        {false, "COM3", cannot_open + cannot_open},
        {false, "COM9", unmapped + unmapped},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ini_port);
        if (k.full && !fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
        DisplayDesk desk("custdisp_type=WINCOR BA63\r\ncustdisp_port=" + std::string(k.ini_port) + "\r\n");
        if (k.full) desk.com1_at(testing_support::full_device(desk.dir).string());
        const auto run = desk.run({"12.50"});
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_EQ(own_lines(run.err), k.lines);
    }
}

// A model the demo knows on no serial port (NONE written, or the key left out) shows nothing:
// status 2 and one line naming custdisp_port in the settings file, its path written as the
// system writes it. On its port the amount shows and the status is 0.
TEST(DisplayDemoProcess, TheStatusSaysWhetherTheAmountWasShown) {
    const struct {
        const char* what;
        std::string pos_lines;
        int status;
        std::string line;  // with {file} for the settings file's path
    } cases[] = {
        {"port NONE", "custdisp_type=DSP-811\r\ncustdisp_port=NONE\r\n", 2,
         "tollmere_display_demo: 客显端口\"NONE\"(设置文件{file}的custdisp_port)不是串口,金额未显示: 请写custdisp_port=COM1等\n"},
        {"no port", "custdisp_type=DSP-811\r\n", 2,
         "tollmere_display_demo: 客显端口\"NONE\"(设置文件{file}的custdisp_port)不是串口,金额未显示: 请写custdisp_port=COM1等\n"},
        {"COM1", "custdisp_type=DSP-811\r\ncustdisp_port=COM1\r\n", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayDesk desk(c.pos_lines);
        std::string line = u8(c.line);
        if (const std::size_t at = line.find("{file}"); at != std::string::npos)
            line.replace(at, 6, (desk.run_dir / "Ormbelv4.ini").string());
        const auto run = desk.run({"12.50"});
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(own_lines(run.err), line);
        EXPECT_EQ(desk.printer(1).find("12.50") != std::string::npos, c.status == 0) << desk.printer(1);
    }
}

// An amount longer than the DSP-811 holds is not shown (status 2), and one line says why; the
// greeting before it reached the display.
TEST(DisplayDemoProcess, AnAmountTooLongForTheModelIsSaidOnce) {
    DisplayDesk desk("custdisp_type=DSP-811\r\ncustdisp_port=COM1\r\n");
    const auto run = desk.run({"123456789012"});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(own_lines(run.err), "tollmere: " + u8("客显金额123456789012超过11位,未显示") + "\n");
    EXPECT_EQ(desk.printer(1), "\x1b\x51\x41" + std::string(8, '\x3b') + "0.00\x0d");
}

// What the demo cannot do it says in Chinese, naming the setting or the file to change, and
// exits 2 with nothing sent to the display.
TEST(DisplayDemoProcess, RefusalsNameTheirCauseInChinese) {
    struct Case {
        const char* what;
        std::string ini;  // "" for no settings file at all
        std::vector<std::string> args;
        std::vector<std::string> said;  // pieces of the one line
    };
    const Case cases[] = {
        {"amount not a number", "custdisp_type=DSP-811\r\ncustdisp_port=COM1\r\n", {"abc"}, {"金额\"abc\"不是数字"}},
        {"empty amount", "custdisp_type=DSP-811\r\ncustdisp_port=COM1\r\n", {""}, {"金额\"\"不是数字"}},
        {"model without an amount driver", "custdisp_type=IBM4610\r\ncustdisp_port=COM2\r\n", {},
         {"客显型号\"IBM4610\"", "custdisp_type", "DSP-811"}},
        {"no settings file", "", {}, {"没有设置文件", "Ormbelv4.ini", "custdisp_type", "custdisp_port"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        DisplayDesk desk(k.ini);
        if (k.ini.empty()) fs::remove(desk.run_dir / "Ormbelv4.ini");
        const auto run = desk.run(k.args);
        EXPECT_EQ(run.status, 2) << run.err;
        const std::string lines = own_lines(run.err);
        EXPECT_EQ(lines.rfind("tollmere_display_demo: ", 0), 0u) << lines;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
        for (const std::string& piece : k.said) EXPECT_NE(lines.find(u8(piece)), std::string::npos) << lines;
        EXPECT_EQ(desk.printer(1), "");
    }
}

}  // namespace
