// The numeric LED displays with lamps: number mode and raw mode, the flag's reading by each
// model, their orders and pauses.
#include <gtest/gtest.h>

#include <string>

#include "tollmere/base/charset.h"
#include "tollmere/display/tests/display_fixture.h"
#include "tollmere/display/tests/driver_record.h"

namespace tollmere {
namespace {

using namespace display_test;

using Flag = Nullable<std::int16_t>;

// The flag picks between two modes. In number mode the text must be a number, and a lamp command
// follows it; in raw mode the text is written as given. Models place the cut differently: for
// cxd8, flags 5 and 7 are raw and a flag below 0 or NULL gives no lamp. For zq8dl, 9 and NULL are
// raw and -2 means lamp 0. zq8dlii sends the lamp first and then pauses 1000 ms.
TEST(LampLedDisplays, WritesOfEachModel) {
    // 30 bytes. With flag 6, led8n is in raw mode and writes all 30 bytes in one write, uncut and
    // unchecked.
    const std::string long_text(30, '8');
    // In cxd8, led8n and zq8dlii number mode the record has a pause between the number line and
    // the lamp: 100 ms for cxd8 and led8n, 1000 ms for zq8dlii. For cxd8, an empty text or a text
    // with a letter leaves the port unopened, so its expected record is "". zq8dl keeps letters,
    // and led8n treats a NULL text as empty.
    expect_records({
        {"cxd8 greeting", [](n_func& f) { f.pos_f_displayer_cxd8(T("\x1b\x40"), 5); }, call({"1B 40"})},
        {"cxd8 number and lamp", [](n_func& f) { f.pos_f_displayer_cxd8(T("12.50"), 2); },
         call({"1B 51 41 31 32 2E 35 30 0D", 100, "1B 73 32"})},
        {"cxd8 trims", [](n_func& f) { f.pos_f_displayer_cxd8(T(" 8 "), 0); }, call({"1B 51 41 38 0D", 100, "1B 73 30"})},
        {"cxd8 empty: port not opened", [](n_func& f) { f.pos_f_displayer_cxd8(T(""), 1); }, ""},
        {"cxd8 letter: port not opened", [](n_func& f) { f.pos_f_displayer_cxd8(T("1a"), 1); }, ""},
        {"cxd8 raw trimmed", [](n_func& f) { f.pos_f_displayer_cxd8(T(" 12 "), 7); }, call({"31 32"})},
        {"cxd8 raw needs no number", [](n_func& f) { f.pos_f_displayer_cxd8(T("ab"), 5); }, call({"61 62"})},
        {"cxd8 below 0: no lamp", [](n_func& f) { f.pos_f_displayer_cxd8(T("5"), -1); }, call({"1B 51 41 35 0D"})},
        {"cxd8 NULL flag: no lamp", [](n_func& f) { f.pos_f_displayer_cxd8(T("-3"), Flag()); },
         call({"1B 51 41 2D 33 0D"})},
        {"cxd8 NULL flag checks the number", [](n_func& f) { f.pos_f_displayer_cxd8(T("x"), Flag()); }, ""},
        {"zq8dl greeting", [](n_func& f) { f.pos_f_displayer_zq8dl(T("\x02\x42\x02"), 5); }, call({"02 42 02"})},
        {"zq8dl flag 9 is raw", [](n_func& f) { f.pos_f_displayer_zq8dl(T("3.00"), 9); }, call({"33 2E 30 30"})},
        {"zq8dl flag -2 is lamp 0", [](n_func& f) { f.pos_f_displayer_zq8dl(T("3.00"), -2); },
         call({"0C", "1B 73 30", "1B 73 30", "1B 51 41 33 2E 30 30 0D"})},
        {"zq8dl lamp 3, letters kept", [](n_func& f) { f.pos_f_displayer_zq8dl(T("A1"), 3); },
         call({"0C", "1B 73 30", "1B 73 33", "1B 51 41 41 31 0D"})},
        {"zq8dl NULL flag is raw", [](n_func& f) { f.pos_f_displayer_zq8dl(T("7"), Flag()); }, call({"37"})},
        {"gy1008l empty text", [](n_func& f) { f.pos_f_displayer_gy1008l(T(""), 4); },
         call({"1B 51 41 0D", "1B 73 34"})},
        {"gy1008l greeting", [](n_func& f) { f.pos_f_displayer_gy1008l(T("\x1b\x40"), 5); }, call({"1B 40"})},
        {"led8n", [](n_func& f) { f.pos_f_displayer_led8n(T("7"), 3); }, call({"1B 51 41 37 0D", 100, "1B 73 33"})},
        {"led8n long text whole", [&](n_func& f) { f.pos_f_displayer_led8n(T(long_text), 6); },
         call({Act::text(long_text)})},
        {"led8n NULL text counts as empty", [](n_func& f) { f.pos_f_displayer_led8n(Text(), 0); },
         call({"1B 51 41 0D", 100, "1B 73 30"})},
        {"zq8dlii number", [](n_func& f) { f.of_displayer_zq8dlii(T("1.5"), 1); },
         call({"1B 73 31", 1000, "1B 51 41 31 2E 35 0D"})},
        {"zq8dlii raw", [](n_func& f) { f.of_displayer_zq8dlii(T("1.5"), 5); }, call({"0C", 1000, "31 2E 35"})},
        {"zq8dlii greeting", [](n_func& f) { f.of_displayer_zq8dlii(T("\x02\x42\x32"), 5); },
         call({"0C", 1000, "02 42 32"})},
        // A number shown is a host's text: ESC, BEL and FF in it arrive as blanks; the raw mode is
        // the caller's own bytes.
        {"zq8dl number, control bytes", [](n_func& f) { f.pos_f_displayer_zq8dl(T("1\x1b" "2\x07" ".\x0c" "5"), 2); },
         call({"0C", "1B 73 30", "1B 73 32", "1B 51 41 31 20 32 20 2E 20 35 0D"})},
        {"led8n number, control bytes", [](n_func& f) { f.pos_f_displayer_led8n(T("\x1bp0\x07\x0c"), 1); },
         call({"1B 51 41 20 70 30 20 20 0D", 100, "1B 73 31"})},
        {"gy1008l number, control bytes", [](n_func& f) { f.pos_f_displayer_gy1008l(T("9\x0c\x07\x1b"), 0); },
         call({"1B 51 41 39 20 20 20 0D", "1B 73 30"})},
        {"zq8dlii number, control bytes", [](n_func& f) { f.of_displayer_zq8dlii(T("\x07" "1\x1b" "5\x0c"), 4); },
         call({"1B 73 34", 1000, "1B 51 41 20 31 20 35 20 0D"})},
        {"cxd8 number, control bytes around it", [](n_func& f) { f.pos_f_displayer_cxd8(T("\x0c" "8\x07"), 0); },
         call({"1B 51 41 38 0D", 100, "1B 73 30"})},
        {"zq8dl raw keeps them", [](n_func& f) { f.pos_f_displayer_zq8dl(T("\x1b\x07\x0c"), 5); }, call({"1B 07 0C"})},
        {"zq8dlii NULL flag", [](n_func& f) { f.of_displayer_zq8dlii(T("9"), Flag()); }, call({1000, "39"})},
        {"zq8dlii -4 is lamp 0", [](n_func& f) { f.of_displayer_zq8dlii(T("9"), -4); },
         call({"1B 73 30", 1000, "1B 51 41 39 0D"})},
    });
}

// A number-mode text that is no number shows nothing (the port is not even opened), and one
// stderr line says so; a number says nothing.
TEST(LampLedDisplays, ANumberThatIsNoNumberShowsNothingAndSaysSo) {
    // Each case pairs a cxd8 call with the one stderr line it must print, or with none.
    const struct {
        const char* text;
        Flag flag;
        // Written in the same encoding as the driver's message, and converted to UTF-8 before the
        // comparison.
        const char* line;  // "" for none
    } cases[] = {
        {"12x", 1, "tollmere: 客显CX-D8的金额\"12x\"不是数字,未显示\n"},
        {" x ", Flag(), "tollmere: 客显CX-D8的金额\"x\"不是数字,未显示\n"},
        {"", 0, "tollmere: 客显CX-D8的金额\"\"不是数字,未显示\n"},
        {"12.50", 2, ""},
        {"ab", 5, ""},  // raw mode: the caller's own commands
    };
    // SCOPED_TRACE tags any failure with the case's text, because the loop gives no other clue to
    // which case failed.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        DisplayContext c(DisplayContext::Com1::File);
        // The stored model type is set to CX-D8, and each expected message names that model.
        c.gvar().gs_custdisp_type = "CX-D8";
        ::testing::internal::CaptureStderr();
        // The " x " case shows the text is trimmed before the check, since the message quotes "x".
        // The NULL flag still checks for a number.
        c.gfunc().pos_f_displayer_cxd8(T(k.text), k.flag);
        // stderr carries UTF-8, so the expected literal is converted first. An empty line converts
        // to an empty string, so the number and raw cases must print nothing.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), gbk_to_utf8(k.line));
        // Only a reported failure also requires an empty record: the number is checked before the
        // port is opened.
        if (*k.line != 0) {
            EXPECT_EQ(c.log(), "") << "the port is not opened";
        }
    }
}

// gs_custdisp chooses the port. A lower-case "com1" still opens COM1. A name with a leading blank
// is taken for no port, so neither driver logs even an open attempt. COM3 is a port whose open
// fails.
TEST(LampLedDisplays, PortSettingDecides) {
    DisplayContext c(DisplayContext::Com1::File);
    c.gvar().gs_custdisp = "com1";
    c.gfunc().pos_f_displayer_gy1008l(T("1"), 0);
    // gy1008l sends no pause between its number line and its lamp, unlike cxd8 and led8n.
    EXPECT_EQ(c.log(), call({"1B 51 41 31 0D", "1B 73 30"}));
    c.gvar().gs_custdisp = " COM1";
    c.gfunc().pos_f_displayer_gy1008l(T("1"), 0);
    c.gfunc().of_displayer_zq8dlii(T("1"), 0);
    EXPECT_EQ(c.log(), "");
    c.gvar().gs_custdisp = "COM3";  // does not open: no write, no pause
    c.gfunc().of_displayer_zq8dlii(T("1"), 0);
    c.gfunc().pos_f_displayer_led8n(T("1"), 0);
    // Each driver logs one failed open and sends nothing more; zq8dlii's 1000 ms pause is skipped
    // along with its writes.
    EXPECT_EQ(c.log(), "open COM3 failed\nopen COM3 failed\n");
}

}  // namespace
}  // namespace tollmere
