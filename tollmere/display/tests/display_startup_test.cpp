// The display start-up over the whole model table: for each of the 40 model names and the
// default, the complete record of what the port set-up and the greeting did (port COM1, the
// mode-line platform), and the settings the start-up leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "tollmere/base/text.h"
#include "tollmere/display/display_models.h"
#include "tollmere/display/tests/display_fixture.h"

namespace tollmere {
namespace {

using display_test::DisplayContext;
using display_test::lines;
using display_test::times;

// The bytes in the record's hex form, so expectations can be written from readable text.
std::string hx(const std::string& text) { return hex_bytes(text); }
// The acts of one port cycle on COM1: "open", the lines, "close".
std::string w(const std::string& hex) { return "write COM1: " + hex; }
// One "pause" act as the record writes it.
std::string p(int ms) { return "pause " + std::to_string(ms); }
// A complete port cycle: "open COM1", the acts in order, then "close COM1".
std::string cycle(std::initializer_list<std::string> acts) {
    std::string all = "open COM1\n";
    for (const std::string& act : acts) all += act + "\n";
    return all + "close COM1\n";
}
// Each byte of the frames as a write of its own, each followed by a pause.
std::string paced(const std::string& text, int ms) {
    // Unlike bytewise below, each single-byte write here is followed by its pause.
    std::string all;
    for (const char byte : text) all += w(hx(std::string(1, byte))) + "\n" + p(ms) + "\n";
    return all;
}

// On the mode-line platform the port set-up shows as one RunWait of mode.com with the model's
// speed.
const std::string kMode9600 = "RunWait mode.com COM1 9600,n,8,1\n";
const std::string kMode2400 = "RunWait mode.com COM1 2400,n,8,1\n";
// Greetings that show the application name put these bytes on the display.
const std::string kAppName = "Lumora";  // 4C 75 6D 6F 72 61

// Defaults cover most models: the port setting stays COM1, gi_hcomm 0, no kept handle and no box.
struct StartupCase {
    const char* model;
    std::string record;
    const char* port_after = "COM1";
    std::int16_t hcomm = 0;
    bool keeps_pd_handle = false;  // gl_cust_handle holds the PD initialiser's open port
    std::size_t boxes = 0;
};

std::vector<StartupCase> cases() {
    // The number after "com_send" is the byte count: "1B 0C" is 2, "1B 73 0n" is 3, "00" is 1. So
    // n = 1..5 gives five rounds, then a 2-byte clear and a 4-byte "1B 73 02 01".
    const std::string ic851_lamps = [] {
        std::string all;
        for (int n = 1; n <= 5; ++n)
            all += "com_send 2: 1B 0C\ncom_send 3: 1B 73 0" + std::to_string(n) + "\ncom_send 1: 00\n";
        return all + "com_send 2: 1B 0C\ncom_send 4: 1B 73 02 01\n";
    }();
    // The initialiser keeps its port; the driver's own open fails and writes through it.
    auto pd = [](const std::string& model_frame, const std::string& driver_frames) {
        // The initialiser opens COM1 and never closes it, writing its set-up frame and the model
        // frame with pause 10 after each. The driver's own open then fails, so its frames go out
        // byte by byte through the kept handle, each byte followed by pause 10.
        return kMode9600 + "open COM1\n" + lines({w("04 01 42 31 17"), p(10), w(model_frame), p(10)}) +
               "open COM1 failed\n" + paced(driver_frames, 10);
    };
    // The VFD8C greeting: one cycle of five commands, with no pauses.
    const std::string vfd8c = cycle({w("18"), w("1B 51 41 0D"), w("1B 73 30"), w("1F 5F 30 30"), w("1F 73 30")});
    // WD-202 pauses with the port closed as well: 100 ms and 200 ms pass between the cycles that
    // clear and show the two lines.
    const std::string wd202 = cycle({w("1B 11"), p(100)}) + lines({p(100)}) +
                              cycle({w("1B 51 41 " + hx("welcome") + " 0D"), p(100)}) + lines({p(200)}) +
                              cycle({w("1B 51 42 " + hx("shop.example.com") + " 0D"), p(100)});
    // One write per byte with no pauses, in a cycle of its own.
    auto bytewise = [](const std::string& text) {
        std::string all = "open COM1\n";
        for (const char byte : text) all += w(hx(std::string(1, byte))) + "\n";
        return all + "close COM1\n";
    };
    // Each BA63 display is a mode line and an empty cycle, then three byte-wise cycles: two
    // control sequences, then the text.
    auto ba63 = [&](const std::string& text) {
        return kMode9600 + cycle({}) + bytewise("\x1b[2J") + bytewise("\x1b[1;1H") + bytewise(text);
    };
    return {
        {"MBI-2406G", kMode9600 + cycle({w("7E 42 7E")}) + cycle({w("7E 4C 30 30 7E")}) +
                          cycle({w("7E 53 " + hx(kAppName) + " 7E")}) + lines({p(600)}) + cycle({w("7E 4C 31 30 7E")})},
        {"DSP-811", kMode9600 + cycle({w("1B 51 41 " + times(8, "3B") + " 30 2E 30 30 0D")})},
        {"DSP-LK822", kMode9600 + cycle({w("0C"), w("1B 6C 48"), w(hx(std::string(kLk822Lines[0]))), w("1B 6C 01 02"),
                                         w(hx(std::string(kLk822Lines[1]))), w("1B 6C 01 03"),
                                         w(hx(std::string(kLk822Lines[2]))), w("1B 6C 01 04"),
                                         w(hx(std::string(kLk822Lines[3])))})},
        {"IBM-SUREONE", kMode9600 + cycle({w("1F"), w(hx("      WELCOME!      "))}) +
                            cycle({w("1F"), w(hx("      WELCOME!      "))})},
        {"DIY-POS", lines({"com_init 1 2400", p(20), "com_send 14: " + times(12, "3A") + " FF 01"})},
        {"商基客显", lines({"com_init 1 9600", "com_send 11: 1B 51 41 30 2E 30 30 0D 00 00 00"})},
        {"甘雨GY1011", ""},
        {"DIY-POS PD-VFD220", kMode9600 + cycle({w("02 42 30"), w("02 43 31"), w("0C")}) +
                                  cycle({w("0C"), w("1B 51 41 " + hx("WELCOME!") + " 0D")})},
        {"DIY-POS PD-VFD8C", kMode9600 + cycle({}) + vfd8c},
        {"DIY-POS PD-VFD8N", kMode2400 + cycle({}) + vfd8c},
        {"亚仿PD-5111", pd("04 01 43 31 3B 17", "\x04\x01" "C1;" "\x17" "\x04\x02\x17"), "COM1", 0, true},
        {"亚仿PD-5220",
         pd("04 01 43 31 58 17", "\x04\x01" "C1X" "\x17" "\x04\x02" "WELCOME!" "\x17" "\x04\x01" "PE" "\x17"
                                 "\x04\x02" "   " "\x17"),
         "COM1", 0, true},
        {"亚仿PD-100C", pd("04 01 43 31 43 17", "\x04\x01" "C1C" "\x17" "\x04\x02" + kAppName + " " + "\x17"), "COM1", 0,
         true},
        {"POSIFLEX PD2101", kMode9600 + cycle({w("0E 0C"), w(hx("WELCOME!") + " 0D 12 0A"), w("")})},
        {"POSIFLEX PD-7000", kMode9600 + cycle({w("15"), w(hx(kAppName) + " 10 16 0A"), w("20")})},
        {"POSIFLEX PD-100", kMode9600 + cycle({w("15 14 02"), w("15 02 30 2E 30 30 0D 15 01 30 01")})},
        {"WINCOR NIXDORF BA63", "", "COM5", 0, false, 1},  // no BA63.PIF in the application folder
        {"WINCOR BA63", ba63(std::string(16, ' ') + "0.00") + ba63(std::string(13, ' ') + "WELCOME")},
        {"POSIFLEX PD-2200", kMode9600 + cycle({w("0E"), w("16"),
                                                w(hx(std::string(6, ' ') + "WELCOME" + std::string(7, ' ') +
                                                     std::string(6, ' ') + "WELCOME!" + std::string(6, ' ')))})},
        // Line 1 keeps whole characters: 19 bytes, the half of 饮 left out.
        {"PD-8000A", kMode9600 + cycle({w("1F")}) + cycle({w("11")}) +
                         cycle({w("1F"), p(100), w("20 BB B6 D3 AD CA B9 D3 C3 4C 75 6D 6F 72 61 B2 CD D2 FB"), p(100),
                                w("10"), p(100), w("14"), p(100), w(hx(" www.example.com"))})},
        {"LanPos6000客显", kMode9600 + cycle({w("1F 40")}) + cycle({w("1B 40")}) + cycle({w(hx("WELCOME!"))})},
        {"LANPOS IC-851", "com_init 1 9600\n" + ic851_lamps},
        {"LANPOS IC-851A", lines({"com_init 1 9600", "com_send 15: 1B 51 41 " + times(7, "20") + " 30 2E 30 30 0D"})},
        {"CX-D8", kMode2400 + cycle({}) + cycle({w("1B 40")})},
        {"PD-LED8C", kMode2400 + cycle({w("1B 40")})},
        {"DIY-POS PD-LED8N", kMode2400 + cycle({w("1B 40")})},
        {"GY-1008L", kMode2400 + cycle({w("1B 40")})},
        {"ZQ-8DL", kMode2400 + cycle({}) + cycle({w("02 42 02")}) + cycle({w("1B 40")})},
        {"ZQ-8DLII", kMode2400 + cycle({}) + cycle({w("0C"), p(1000), w("02 42 32")}) +
                         cycle({w("0C"), p(1000), w("1B 40")})},
        {"WD-202", kMode9600 + wd202},
        {"PD-VFD220E", kMode9600 + wd202},
        // 100 ms before each command.
        {"PD-VFD8C", kMode2400 + cycle({p(100), w("18"), p(100), w("1B 51 41 0D"), p(100), w("1B 73 30"), p(100),
                                        w("1F 5F 30 30"), p(100), w("1F 73 30")})},
        {"IBM4610", kMode9600 + cycle({w("1F"), p(50)}) + lines({p(100)}) + cycle({w("14"), p(50)})},
        {"VFD-202*", kMode9600 + cycle({w("1B 40"), w("0C"), p(100), w("1B 51 " + hx("welcome") + " 0D")})},
        {"VT-VFD210C", lines({"VOpenPort COM1", "VPrintString 1: BB B6 D3 AD B9 E2 C1 D9 A3 A1"}), "COM1", 1},
        {"拍档客显", lines({"com_init 1 9600"})},
        {"拍档CD7110", lines({"com_init 1 9600"})},
        {"314LED", lines({"com_init 1 9600"})},
        {"DIGI-WEBPRIME",
         lines({"ConnectLCD", "SetBL 1", "SendDataToLCD: [2D 2D BB B6 D3 AD B9 E2 C1 D9 2D 2D] [] [] [] [] []"})},
        {"MBIG-24064G", kMode9600},
        // The default: set up at 9600, no greeting.
        {"NONE", kMode9600},
        {"海信HK_VC108", kMode9600},
        {"海信HK-VC110", kMode9600},
        {"海信HK-VC108", kMode9600},
        {"VFD-202", kMode9600},
        {"no such display", kMode9600},
    };
}

// Names are compared upper-cased, so a model added to the table without a case here fails the
// first loop. Each case then starts fresh, runs the start-up with appname Lumora, and checks the
// record, the port setting left behind, gi_hcomm, the kept handle and the box count.
TEST(DisplayStartup, EveryModelSetsUpAndGreets) {
    std::set<std::string> covered;
    for (const StartupCase& k : cases()) covered.insert(upper(std::string(k.model)));
    for (const DisplayModel& m : display_models())
        EXPECT_TRUE(covered.count(upper(std::string(m.name)))) << gbk_to_utf8(std::string(m.name)) << " has no case";
    for (const StartupCase& k : cases()) {
        DisplayContext c;  // COM1 is a pseudo-terminal: the port routines can set its line
        c.gvar().gs_custdisp_type = k.model;
        c.gvar().appname = kAppName;
        c.gfunc().pos_f_init_cust();
        SCOPED_TRACE(gbk_to_utf8(k.model));
        EXPECT_EQ(c.log(), k.record);
        EXPECT_EQ(c.gvar().gs_custdisp, k.port_after);
        EXPECT_EQ(c.gvar().gi_hcomm, k.hcomm);
        // Only the PD initialiser models leave an open handle; for every other model
        // gl_cust_handle must stay 0.
        if (k.keeps_pd_handle) {
            EXPECT_EQ(c.platform->ports.port_name(c.gvar().gl_cust_handle), "COM1");
        } else {
            EXPECT_EQ(c.gvar().gl_cust_handle, 0);
        }
        EXPECT_EQ(c.boxes.boxes().size(), k.boxes);
    }
}

TEST(DisplayStartup, TheTableHoldsFortyModelsOnce) {
    std::set<std::string> names;
    // Upper-casing makes two names that differ only in case collapse into one entry, which the
    // count of 40 would catch.
    for (const DisplayModel& m : display_models()) names.insert(upper(std::string(m.name)));
    EXPECT_EQ(names.size(), 40u);
}

// With the port set to "none", only MBIG-24064G writes "cdisplay", and its lower-case spelling
// matches too. The other models' "cdisplay" must read back empty.
TEST(DisplayStartup, PortSettingNoneSetsUpOnlyTheDeviceFile) {
    for (const char* model : {"MBIG-24064G", "mbig-24064g", "DSP-811", "DIY-POS"}) {
        DisplayContext c(DisplayContext::Com1::File);
        const auto before = std::filesystem::current_path();
        // "cdisplay" is written relative to the current directory; the old directory is restored
        // before any expectation runs.
        std::filesystem::current_path(c.dir.path());
        c.gvar().gs_custdisp = "none";
        c.gvar().gs_custdisp_type = model;
        c.gfunc().pos_f_init_cust();
        std::filesystem::current_path(before);
        const bool device_file = upper(std::string(model)) == "MBIG-24064G";
        EXPECT_EQ(testing_support::TempDir::read(c.dir / "cdisplay"), device_file ? "\xff\x07\x0d\x0a" : "") << model;
        // The greeting still runs; its drivers find no COM port and send nothing.
        EXPECT_EQ(c.log(), "") << model;
        // The setting is left exactly as written, not upper-cased.
        EXPECT_EQ(c.gvar().gs_custdisp, "none");
    }
}

// `helper_platform` switches the set-up from mode.com to com_init. COM1 and COM2 go to com_init as
// 1 and 2, while COM10 and COM11 both go as 0. DIY-POS and 314LED use com_init even without the
// helper, and "diy-pos" matches case-blind. For "com3", mode.com gets the setting as written but
// the open uses "COM3"; when that open fails the setting becomes "NONE". WINCOR NIXDORF BA63
// records nothing and moves the setting to COM5.
TEST(DisplayStartup, PortNumbersSpeedsAndPaths) {
    const struct {
        const char* port;
        const char* model;
        bool helper_platform;  // environment values 5 = 0 and 6 = 4
        const char* record;
        const char* port_after;
    } cases[] = {
        {"COM2", "diy-pos", false, "com_init 2 2400\npause 20\n", "COM2"},
        {"COM11", "DIY-POS", false, "com_init 0 2400\npause 20\n", "COM11"},
        {"COM10", "314LED", false, "com_init 0 9600\n", "COM10"},
        {"COM1", "PD-LED8C", true, "com_init 1 2400\n", "COM1"},
        {"COM2", "NONE", true, "com_init 2 9600\n", "COM2"},
        {"COM2", "NONE", false, "RunWait mode.com COM2 9600,n,8,1\n", "COM2"},
        {"com3", "ZQ-8DL", false, "RunWait mode.com com3 2400,n,8,1\nopen COM3 failed\n", "NONE"},
        {"COM1", "WINCOR NIXDORF BA63", false, "", "COM5"},
    };
    for (const auto& k : cases) {
        DisplayContext c(DisplayContext::Com1::File);
        c.gvar().gs_custdisp = k.port;
        c.gvar().gs_custdisp_type = k.model;
        if (k.helper_platform) c.gvar().sysenv.serial_interface = 4;
        c.gfunc().pos_f_init_cust();
        // Only the set-up matters here: the record begins with it, the greeting follows.
        const std::string log = c.log();
        EXPECT_EQ(log.substr(0, std::string(k.record).size()), k.record) << k.port << " " << k.model;
        EXPECT_EQ(c.gvar().gs_custdisp, k.port_after) << k.port << " " << k.model;
    }
}

// A display that is going to get nothing says so in one stderr line: a model name nobody
// knows, a port the serial set-up cannot take (COM1 here is a plain file, after which the
// drivers are as silent as on a desk without a display), a port that does not open, a send
// the serial helper refuses. A display that works says nothing.
TEST(DisplayStartup, ADisplayThatGetsNothingSaysSoInOneLine) {
    // The stderr output must begin with the given line and hold exactly one newline in all. COM1
    // is a plain file here, so the 2400 and 9600 baud set-ups of ZQ-8DLII, CX-D8 and DIY-POS
    // PD-VFD8C report it, while DSP-811 and NONE on the same file stay silent.
    const struct {
        const char* model;
        const char* port;
        const char* line;  // "" for none
    } cases[] = {
        {"no such display", "COM1", "tollmere: 客显型号\"no such display\"未知"},
        {"ZQ-8DLII", "COM1", "tollmere: 客显ZQ-8DLII的端口COM1无法设为2400波特的串口"},
        {"CX-D8", "COM1", "tollmere: 客显CX-D8的端口COM1无法设为2400波特的串口"},
        {"DIY-POS PD-VFD8C", "COM1", "tollmere: 客显DIY-POS PD-VFD8C的端口COM1无法设为9600波特的串口"},
        {"DSP-811", "COM3", "tollmere: 客显端口COM3无法打开,未显示"},
        {"商基客显", "COM3", "tollmere: 客显端口COM3的串口库未送出数据,未显示"},
        {"DSP-811", "COM1", ""},
        {"NONE", "COM1", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(gbk_to_utf8(k.model) + " on " + k.port);
        DisplayContext c(DisplayContext::Com1::File);
        c.gvar().gs_custdisp = k.port;
        c.gvar().gs_custdisp_type = k.model;
        ::testing::internal::CaptureStderr();
        c.gfunc().pos_f_init_cust();
        const std::string said = ::testing::internal::GetCapturedStderr();
        if (*k.line == 0) {
            EXPECT_EQ(said, "");
            continue;
        }
        // rfind at position 0 returns 0 only when `said` starts with the line.
        EXPECT_EQ(said.rfind(gbk_to_utf8(k.line), 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

// Two start-ups write the form feed and greeting twice into com1.dev, one greeting per start-up.
// gi_hcomm reaches 2, where the table shows one start-up leaving 1.
TEST(DisplayStartup, VfdDisplayGreetsAfterEveryStartUp) {
    DisplayContext c(DisplayContext::Com1::File);
    c.gvar().gs_custdisp_type = "VT-VFD210C";
    c.gfunc().pos_f_init_cust();
    c.gfunc().pos_f_init_cust();
    const std::string greeting = "\x0c" "欢迎光临！";
    EXPECT_EQ(testing_support::TempDir::read(c.dir / "com1.dev"), greeting + greeting);
    EXPECT_EQ(c.gvar().gi_hcomm, 2);
}

// Both models set up through com_init at 2400, and that speed is what the pty line keeps
// afterwards.
TEST(DisplayStartup, HelperModelsLeaveTheirSpeedOnTheLine) {
    for (const char* model : {"DIY-POS", "PD-LED8C"}) {
        DisplayContext c;  // COM1 is a pseudo-terminal
        c.gvar().gs_custdisp_type = model;
        c.gfunc().pos_f_init_cust();
        EXPECT_EQ(c.com1.baud(), 2400u) << model;
    }
}

}  // namespace
}  // namespace tollmere
