// A text a host shows on a customer display (an item name, a line, a price) reaches the port
// with its control bytes as blanks: each driver's record for a hostile text is the record for
// the same text with blanks in their place. The raw forms that carry a caller's own commands
// keep their bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tollmere/display/tests/display_fixture.h"
#include "tollmere/display/tests/driver_record.h"

namespace {

using tollmere::n_func;
using tollmere::Text;

// Builds the reference text: each byte below 0x20, and DEL, becomes one blank, so length and
// positions stay; for example 31 1B 32 becomes 31 20 32.
std::string blanked(std::string text) {
    // The unsigned cast keeps bytes from 0x80 up, which are negative where char is signed, out of
    // the test, so both halves of a GBK pair stay as they are.
    for (char& byte : text)
        if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f) byte = ' ';
    return text;
}

// One driver call showing `t` in every text it takes.
struct Driver {
    const char* name;
    // Some calls put a fixed byte before t or fill other texts with fixed values; both runs of a
    // case use the same call, so only t differs between them.
    std::function<void(n_func&, const Text&)> show;
    bool through_helper = false;  // sends through the serial helper, whose port is opened first
};

// Entries marked true send through send_display_frame; IC-851 gets lamp 0, so it takes its text
// branch and not the lamps.
const Driver kDrivers[] = {
    {"DSP-LK822", [](n_func& f, const Text& t) { f.pos_f_glky_lk822_custdisp(t, t, t, t); }},
    {"IBM SureOne line", [](n_func& f, const Text& t) { f.pos_f_custdisp(t, Text("合计"), Text("")); }},
    {"PD-8000A two lines", [](n_func& f, const Text& t) { f.pos_f_displayer_pd8000a(t, "1" + t); }},
    {"WD-202 two lines", [](n_func& f, const Text& t) { f.pos_f_displayer_wd202(t, t); }},
    {"IBM POS rows", [](n_func& f, const Text& t) { f.of_displayer_ibmpos(t, t); }},
    {"VFD-202", [](n_func& f, const Text& t) { f.pos_f_custdisp_vfd202("A" + t, t); }},
    {"DIY VFD220", [](n_func& f, const Text& t) { f.pos_f_custdisp_diyvfd220(t, t); }},
    {"DIY VFD8C", [](n_func& f, const Text& t) { f.pos_f_custdisp_diyvfd8c(t, std::int16_t(1), std::int16_t(1)); }},
    {"Posiflex 2101", [](n_func& f, const Text& t) { f.pos_f_custdisp_posiflex2101(t, t); }},
    {"Posiflex 7000", [](n_func& f, const Text& t) { f.pos_f_custdisp_posiflex7000(t, t); }},
    {"Posiflex 100", [](n_func& f, const Text& t) { f.pos_f_custdisp_posiflex100(t, std::int16_t(48)); }},
    {"Posiflex 2200", [](n_func& f, const Text& t) { f.pos_f_custdisp_posiflex2200(t); }},
    {"ABS", [](n_func& f, const Text& t) { f.pos_f_custdisp_abs(t); }},
    {"IBM 4610", [](n_func& f, const Text& t) { f.pos_f_custdisp_ibm4610(t); }},
    {"BA63", [](n_func& f, const Text& t) { f.pos_f_custdisp_ba63(t); }},
    {"WINCOR BA63", [](n_func& f, const Text& t) { f.pos_f_displayer_wincor_ba63(t); }},
    {"PD-5220", [](n_func& f, const Text& t) { f.pos_f_custdisp_pd5220(t, t); }},
    {"PD-100C", [](n_func& f, const Text& t) { f.pos_f_custdisp_pd100c(t, Text("1")); }},
    {"PD amount", [](n_func& f, const Text& t) { f.pos_f_custdisp_pd(t); }, true},
    {"VFD8C text", [](n_func& f, const Text& t) { f.pos_f_custdisp_vfd8c(t); }, true},
    {"PD-VFD8C paced", [](n_func& f, const Text& t) { f.of_displayer_diyvfd8c(t, std::int16_t(1), std::int16_t(1)); }},
    {"PD-5111", [](n_func& f, const Text& t) { f.pos_f_custdisp_pd5111(t); }},
    {"DSP-811", [](n_func& f, const Text& t) { f.pos_f_glky_custdisp(t); }},
    {"MBI text", [](n_func& f, const Text& t) { f.pos_f_mbi_custdisp(t); }},
    {"ZQ-8DL number", [](n_func& f, const Text& t) { f.pos_f_displayer_zq8dl(t, std::int16_t(1)); }},
    {"LED8N number", [](n_func& f, const Text& t) { f.pos_f_displayer_led8n(t, std::int16_t(1)); }},
    {"GY-1008L number", [](n_func& f, const Text& t) { f.pos_f_displayer_gy1008l(t, std::int16_t(1)); }},
    {"ZQ-8DLII number", [](n_func& f, const Text& t) { f.of_displayer_zq8dlii(t, std::int16_t(1)); }},
    {"WebPrime amount", [](n_func& f, const Text& t) { f.pos_f_displayer_digiwebprime(Text(), t, Text("1"), t); }},
    {"314LED", [](n_func& f, const Text& t) { f.pos_f_displayer_314led(t); }, true},
    {"IC-851 text", [](n_func& f, const Text& t) { f.of_displayer_ic851(t, std::int16_t(0)); }, true},
    {"DIY amount", [](n_func& f, const Text& t) { f.pos_f_diy_custdisp(t, false); }, true},
    {"Sunkey amount", [](n_func& f, const Text& t) { f.pos_f_sunkey_custdisp(t); }, true},
    {"PD-7220", [](n_func& f, const Text& t) { f.pos_f_custdisp_pd7220(std::int16_t(1), t); }, true},
    {"CD7110", [](n_func& f, const Text& t) { f.of_displayer_pdcd7110(std::int16_t(1), t); }, true},
};

// Every driver must give the same record for a hostile text as for its blanked copy, so control
// bytes reach the port only as blanks.
TEST(DisplayControlBytes, HostTextsShowWithBlanksInPlaceOfControlBytes) {
    // The explicit lengths keep the NUL bytes inside their strings; without them the text would
    // end at the first NUL.
    const std::string hostile[] = {
        std::string("a\x1bp0\x19", 5),  // a drawer kick
        std::string("\x00z\x7f", 3),
        "\x0c\r\n",
        "1\x1b" "2\x07" "3\x0c",  // ESC, BEL and FF in an amount
        std::string("\xd6\x1b\xd0", 3),  // a control byte inside a GBK pair
    };
    for (const Driver& d : kDrivers) {
        for (const std::string& text : hostile) {
            SCOPED_TRACE(std::string(d.name) + " " + tollmere::hex_bytes(text));
            // A new context for each pair keeps one case's port state and record from reaching the
            // next.
            display_test::DisplayContext ctx(display_test::DisplayContext::Com1::File);
            // COM2 starts with COM, so serial_display_configured lets the helper drivers send.
            ctx.gvar().gs_custdisp = "COM2";
            if (d.through_helper) {
                ASSERT_TRUE(ctx.gefunc().com_init(2, 9600));
                // log() returns what was recorded since it was last read, so this drops the
                // entries of the port opening; the comparison below depends on that.
                ctx.log();
            }
            d.show(ctx.gfunc(), Text(blanked(text)));
            const std::string clean = ctx.log();
            d.show(ctx.gfunc(), Text(text));
            EXPECT_EQ(ctx.log(), clean);
            // A driver that sent nothing would match trivially, so the reference record must not
            // be empty.
            EXPECT_NE(clean, "");
        }
    }
}

// With an empty second text, pd8000a and wd202 pass the first text through unchanged, and
// lanpos6000 passes its text through too.
TEST(DisplayControlBytes, RawFormsKeepTheCallersCommands) {
    display_test::DisplayContext ctx(display_test::DisplayContext::Com1::File);
    ctx.gvar().gs_custdisp = "COM2";
    ctx.gfunc().pos_f_displayer_pd8000a(Text("\x1f"), Text(""));
    ctx.gfunc().pos_f_displayer_wd202(Text("\x1b\x11"), Text(""));
    ctx.gfunc().pos_f_displayer_lanpos6000(Text("\x1b\x40"));
    // The three commands arrive at COM2 in call order, 1F then 1B 11 then 1B 40, with no other
    // byte between or after them.
    EXPECT_EQ(ctx.com2_bytes(), "\x1f\x1b\x11\x1b\x40");
}

}  // namespace
