// The library drivers that write the display port themselves (MBI-2406G, DSP-811, WINCOR
// BA63) and the two displays behind their makers' libraries (VG210A, WebPrime).
#include <gtest/gtest.h>

#include <functional>

#include "tollmere/base/charset.h"
#include "tollmere/display/tests/display_fixture.h"

namespace tollmere {
namespace {

using namespace display_test;
using I = Nullable<std::int16_t>;

// Expected lines for one write on COM1, and for a call that opens, writes once and closes.
std::string write1(const std::string& hex) { return "write COM1: " + hex; }
std::string one_write(const std::string& hex) { return lines({"open COM1", write1(hex), "close COM1"}); }

// Unlike the shared case table, each case sets its own gs_custdisp, so port names can vary per
// case.
struct DriverCase {
    const char* name;
    const char* port;
    std::function<void(n_func&)> call;
    std::string record;
};

// A fresh context per case, so no port, handle or log carries over between cases.
void run_cases(const std::vector<DriverCase>& cases) {
    for (const DriverCase& k : cases) {
        DisplayContext c(DisplayContext::Com1::File);
        c.gvar().gs_custdisp = k.port;
        k.call(c.gfunc());
        EXPECT_EQ(c.log(), k.record) << k.name;
    }
}

// Every write is framed by 7E bytes. The cursor sends the line and column as digits, and
// out-of-range values change the digits, as the records show. A NULL line opens and closes COM1
// without a write. In text, a tilde is sent unchanged and control bytes become blanks. A NULL text
// or the NONE port opens nothing.
TEST(MbiDisplay, Commands) {
    run_cases({
        {"clear", "com1", [](n_func& f) { f.pos_f_mbi_custdisp_init(); }, one_write("7E 42 7E")},
        {"cursor 1 5", "COM1", [](n_func& f) { f.pos_f_custdisp_line(I(1), I(5)); }, one_write("7E 4C 31 35 7E")},
        {"cursor 1 12", "COM1", [](n_func& f) { f.pos_f_custdisp_line(I(1), I(12)); }, one_write("7E 4C 31 31 32 7E")},
        {"cursor 2 20", "COM1", [](n_func& f) { f.pos_f_custdisp_line(I(2), I(20)); }, one_write("7E 4C 30 30 7E")},
        {"cursor -1 14", "COM1", [](n_func& f) { f.pos_f_custdisp_line(I(-1), I(14)); }, one_write("7E 4C 30 31 34 7E")},
        {"cursor NULL", "COM1", [](n_func& f) { f.pos_f_custdisp_line(I(), I(3)); }, lines({"open COM1", "close COM1"})},
        {"text", "COM1", [](n_func& f) { f.pos_f_mbi_custdisp(T(" a~b")); }, one_write("7E 53 20 61 7E 62 7E")},
        {"empty text", "COM1", [](n_func& f) { f.pos_f_mbi_custdisp(T("")); }, one_write("7E 53 7E")},
        {"control bytes", "COM1", [](n_func& f) { f.pos_f_mbi_custdisp(T("a\x1b" "b\x07" "c\x0c")); },
         one_write("7E 53 61 20 62 20 63 20 7E")},
        {"NULL text", "COM1", [](n_func& f) { f.pos_f_mbi_custdisp(Text()); }, ""},
        {"NONE", "NONE", [](n_func& f) { f.pos_f_mbi_custdisp_init(); }, ""},
    });
}

// After ESC Q A, the amount is left-padded with 3B up to 11 counted places. Digits and the sign
// count, but the point does not, and letters are dropped. So "0.00" has 3 places and 8 pads, and
// "-12.5" has 4 places and 7 pads. Twelve digits send nothing, and a NULL amount sends a bare ESC
// Q A 0D.
TEST(Dsp811Display, AmountLine) {
    // Ends in a blank so that times() output can follow directly.
    const std::string esc = "1B 51 41 ";
    run_cases({
        {"greeting", "COM1", [](n_func& f) { f.pos_f_glky_custdisp(T("0.00")); },
         one_write(esc + times(8, "3B") + " 30 2E 30 30 0D")},
        {"empty", "COM1", [](n_func& f) { f.pos_f_glky_custdisp(T("   ")); }, one_write(esc + times(11, "3B") + " 0D")},
        {"NULL", "COM1", [](n_func& f) { f.pos_f_glky_custdisp(Text()); }, one_write("1B 51 41 0D")},
        {"-12.5", "COM1", [](n_func& f) { f.pos_f_glky_custdisp(T("-12.5")); },
         one_write(esc + times(7, "3B") + " 2D 31 32 2E 35 0D")},
        {"letters", "COM1", [](n_func& f) { f.pos_f_glky_custdisp(T("AB1")); }, one_write(esc + times(10, "3B") + " 31 0D")},
        {"eleven digits", "COM1", [](n_func& f) { f.pos_f_glky_custdisp(T("12345678901")); },
         one_write(esc + "31 32 33 34 35 36 37 38 39 30 31 0D")},
        {"twelve digits", "COM1", [](n_func& f) { f.pos_f_glky_custdisp(T("123456789012")); }, ""},
        {"twelve with a point", "COM1", [](n_func& f) { f.pos_f_glky_custdisp(T("1234567890.1")); },
         one_write(esc + "31 32 33 34 35 36 37 38 39 30 2E 31 0D")},
        {"thirteen with a point", "COM1", [](n_func& f) { f.pos_f_glky_custdisp(T("12345678901.2")); }, ""},
        {"NONE", "NONE", [](n_func& f) { f.pos_f_glky_custdisp(T("0.00")); }, ""},
    });
}

// Each call starts by running the mode line and opening and closing COM1 for its settings. It then
// sends three pieces, clear, home and text, each in its own open and close, one byte per write.
// The text is always 20 bytes: right-aligned with blanks, or the last 20 of a longer text.
TEST(Ba63Display, ClearHomeAndTwentyColumnsByteByByte) {
    auto record = [](const std::string& text_hex) {
        // The set-up of every call: the mode line, then the port opened for its settings.
        std::string all = "RunWait mode.com COM1 9600,n,8,1\nopen COM1\nclose COM1\n";
        // Steps three characters at a time over "XX " groups, so each two-digit hex value becomes
        // one write line.
        for (const std::string& piece : {std::string("1B 5B 32 4A"), std::string("1B 5B 31 3B 31 48"), text_hex}) {
            all += "open COM1\n";
            std::size_t at = 0;
            while (at < piece.size()) {
                all += "write COM1: " + piece.substr(at, 2) + "\n";
                at += 3;
            }
            all += "close COM1\n";
        }
        return all;
    };
    run_cases({
        {"five bytes", "COM1", [](n_func& f) { f.pos_f_custdisp_ba63(T("12.50")); },
         record(times(15, "20") + " 31 32 2E 35 30")},
        {"25 bytes keep their end", "COM1", [](n_func& f) { f.pos_f_custdisp_ba63(T("ABCDE12345678901234567890")); },
         record("31 32 33 34 35 36 37 38 39 30 31 32 33 34 35 36 37 38 39 30")},
        {"empty", "COM1", [](n_func& f) { f.pos_f_custdisp_ba63(T("")); }, record(times(20, "20"))},
        // 21 bytes: the cut would halve 欢 (BB B6), so a blank stands in for it.
        {"whole characters", "COM1", [](n_func& f) { f.pos_f_custdisp_ba63(T("欢迎光临1234567890123")); },
         record("20 D3 AD B9 E2 C1 D9 31 32 33 34 35 36 37 38 39 30 31 32 33")},
    });
    // A default context rather than one with COM1 as a file.
    DisplayContext c;
    c.gvar().gs_custdisp = "NONE";
    c.gfunc().pos_f_custdisp_ba63(T("1"));
    EXPECT_EQ(c.log(), "") << "the set-up refuses NONE at once and no piece reaches a port";
}

// print_time sets the pause after each byte. The count 4 + 6 + 20 is one pause per byte of the
// clear, home and 20-byte text pieces.
TEST(Ba63Display, PacedByPrintTime) {
    DisplayContext c(DisplayContext::Com1::File);
    c.ini("print_time=3\n");
    c.gfunc().pos_f_custdisp_ba63(T(""));
    const std::string log = c.log();
    std::size_t pauses = 0;
    // Searching again from at + 1 counts each occurrence once.
    for (std::size_t at = log.find("pause 3\n"); at != std::string::npos; at = log.find("pause 3\n", at + 1)) ++pauses;
    EXPECT_EQ(pauses, 4u + 6u + 20u);
}

TEST(VendorDisplays, Vg210aGreetsOrStopsAtTheFirstFailure) {
    DisplayContext c;
    c.gvar().apptitle = "前台";
    EXPECT_FALSE(c.gfunc().vg210a_display_init()) << "COM3 is switched off";
    EXPECT_EQ(c.log(), lines({"HSOpenDComm 3 3"}));
    ASSERT_EQ(c.boxes.boxes().size(), 1u);
    EXPECT_EQ(c.boxes.boxes()[0].text, "打开客显端口失败!");
    EXPECT_EQ(c.boxes.boxes()[0].title, "前台");

    // Cleared so the next count holds only the display call's box.
    c.boxes.clear();
    EXPECT_FALSE(c.gfunc().of_displayer_hkvg201a(T(" abc "), I(2), I(3)));
    EXPECT_EQ(c.log(), lines({"VG210A_Display 2 20: " + times(17, "20") + " 61 62 63"}));
    ASSERT_EQ(c.boxes.boxes().size(), 1u);
    EXPECT_EQ(c.boxes.boxes()[0].text, "客显写数据失败!");
}

TEST(VendorDisplays, Vg210aOnItsPort) {
    DisplayContext c;
    // A pseudo-terminal stands in as COM3, so the library's open succeeds.
    testing_support::Pty com3;
    c.platform->hsdisplay = std::make_unique<HsDisplay>(
        DeviceMap::from_file(testing_support::write_device_map(c.dir, {{"COM3", com3.path()}}, "hs.ini")), c.tap.get());
    EXPECT_TRUE(c.gfunc().vg210a_display_init());
    EXPECT_EQ(c.log(), lines({"HSOpenDComm 3 3", "VG210A_Init", "VG210A_Cls",
                              "VG210A_Display 1 20: 57 68 65 72 65 20 63 6F 6D 65 20 74 6F 20 54 61 72 76 6F 20"}));
    EXPECT_TRUE(c.gfunc().of_displayer_hkvg201a(T("0123456789012345678901234"), I(1), I(1)));
    EXPECT_EQ(c.log(), lines({"VG210A_Display 1 20: 30 31 32 33 34 35 36 37 38 39 30 31 32 33 34 35 36 37 38 39 30 31 32 33 34"}))
        << "the whole text is handed over with the length 20";
    // No box on any successful call.
    EXPECT_TRUE(c.boxes.boxes().empty());
}

// The third argument chooses the action. "C" connects, lights the backlight and sends a greeting
// in the first of six slots, and "D" disconnects. "1" to "3" fill two slots with a labelled amount
// and the count padded with ten blanks. Any other value, such as "c", "4", "" or NULL, logs
// nothing.
TEST(VendorDisplays, WebPrimeCommands) {
    DisplayContext c;
    auto& f = c.gfunc();
    f.pos_f_displayer_digiwebprime(T("COM1"), T(""), T("C"), T(""));
    EXPECT_EQ(c.log(), lines({"ConnectLCD", "SetBL 1", "SendDataToLCD: [2D 2D BB B6 D3 AD B9 E2 C1 D9 2D 2D] [] [] [] [] []"}));
    f.pos_f_displayer_digiwebprime(Text(), T("1"), T("2"), T("12.00"));
    EXPECT_EQ(c.log(), lines({"SendDataToLCD: [] [] [] [] [D5 D2 C1 E3 20 31 32 2E 30 30] [" + times(10, "20") + " 31]"}));
    f.pos_f_displayer_digiwebprime(Text(), T("2"), T("1"), T("3"));
    f.pos_f_displayer_digiwebprime(Text(), T("2"), T("3"), T("3"));
    EXPECT_EQ(c.log(), lines({"SendDataToLCD: [] [] [D3 A6 CA D5 20 33] [" + times(10, "20") + " 32] [] []",
                              "SendDataToLCD: [] [] [BD F0 B6 EE 20 33] [" + times(10, "20") + " 32] [] []"}));
    // The amount and count are a host's texts: ESC, BEL and FF show as blanks.
    f.pos_f_displayer_digiwebprime(Text(), T("1\x07"), T("3"), T("\x1b" "5\x0c"));
    EXPECT_EQ(c.log(), lines({"SendDataToLCD: [] [] [BD F0 B6 EE 20 20 35 20] [" + times(10, "20") + " 31 20] [] []"}));
    // Lower-case "c" does nothing, so the command letter is matched by case.
    for (const char* nothing : {"c", "4", ""}) f.pos_f_displayer_digiwebprime(Text(), T("1"), T(nothing), T("1"));
    f.pos_f_displayer_digiwebprime(Text(), T("1"), Text(), T("1"));
    EXPECT_EQ(c.log(), "");
    f.pos_f_displayer_digiwebprime(Text(), Text(), T("D"), Text());
    EXPECT_EQ(c.log(), lines({"DisConnectLCD"}));
    // None of these calls shows a message box.
    EXPECT_EQ(c.boxes.boxes().size(), 0u);
}

// An amount sent while the library's device is not connected is lost; one line says so.
TEST(VendorDisplays, WebPrimeNotConnectedSaysSoInOneLine) {
    // A default context, in which the library's device has not been connected.
    DisplayContext c;
    ::testing::internal::CaptureStderr();
    c.gfunc().pos_f_displayer_digiwebprime(Text(), T("1"), T("1"), T("3"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "tollmere: " + gbk_to_utf8("客显DIGI-WEBPRIME的设备(设备映射的WEBPRIME)未连接,未显示") + "\n");
}

}  // namespace
}  // namespace tollmere
