// The displays behind the serial helper library: what each call hands to com_send (the
// buffer as it goes out, NUL padding included), their port gates and failure messages.
#include <gtest/gtest.h>

#include <functional>

#include "tollmere/display/serial_send.h"
#include "tollmere/display/tests/display_fixture.h"

namespace tollmere {
namespace {

using namespace display_test;
using I = Nullable<std::int16_t>;

// Formats the log entry expected for one com_send call: the byte count, then the bytes as spaced
// hex. For example, send(3, "1B 73 30") stands for a three-byte frame.
std::string send(int length, const std::string& hex) { return "com_send " + std::to_string(length) + ": " + hex; }

// One driver call paired with the complete log it must leave. An empty record means the call logs
// nothing at all, neither a pause nor a send.
struct DriverCase {
    const char* name;
    // Gets the context's n_func, so each case calls the driver under test with its own arguments.
    std::function<void(n_func&)> call;
    // The whole expected log after the call, usually built with lines() from send() entries.
    std::string record;
};

// Each case gets a fresh context, so no log, port or message-box state carries over from one case
// to the next. The port string is written to gs_custdisp, and the default "COM1" passes the serial
// gate.
void run_cases(const std::vector<DriverCase>& cases, const char* port = "COM1") {
    for (const DriverCase& k : cases) {
        DisplayContext c(DisplayContext::Com1::File);
        // The library port has to be open before the driver runs; without it every send fails (see
        // PortGatesAndMessages).
        ASSERT_TRUE(c.gefunc().com_init(1, 9600));
        c.gvar().gs_custdisp = port;
        // Reads and discards the log so far, so the record is compared with the driver's own
        // output only, not with the port opening.
        c.log();
        k.call(c.gfunc());
        // The case name tags each failure, so one bad case among many can be found.
        EXPECT_EQ(c.log(), k.record) << k.name;
        // With the port open every send succeeds, so no case may raise the failure message box.
        EXPECT_TRUE(c.boxes.boxes().empty()) << k.name;
    }
}

// Every diy call first logs a pause of 20, then sends a 14-byte frame. The sunkey, pd and pd7220
// frames go through a length of 11, so a short frame gets NUL padding: sunkey "0.00" is 8 bytes
// plus 3 NULs. pd keeps the blanks around its text.
TEST(SerialAmountDisplays, FramesHandedToTheLibrary) {
    // The last two bytes of each diy frame carry the flag: flag_on for true, and flag_off for
    // false and also for a NULL flag.
    const std::string flag_off = "01 FF", flag_on = "FF 01";
    // A twelve-digit amount makes diy and sunkey log nothing, while eleven digits still fit.
    // pd7220 mode 4 sends two 11-byte frames, the second holding the value. Mode 5 and a NULL mode
    // send nothing. Mode 2 with a 13-character value sends only its first frame.
    run_cases({
        {"diy greeting", [](n_func& f) { f.pos_f_diy_custdisp(T(""), true); },
         lines({"pause 20", send(14, times(12, "3A") + " " + flag_on)})},
        {"diy 12.50", [](n_func& f) { f.pos_f_diy_custdisp(T("12.50"), false); },
         lines({"pause 20", send(14, "3A 3A 3A 3A 3A 3A 3A 3A 31 3D 35 30 01 FF")})},
        {"diy NULL flag", [](n_func& f) { f.pos_f_diy_custdisp(T("7"), Nullable<bool>()); },
         lines({"pause 20", send(14, times(11, "3A") + " 37 " + flag_off)})},
        {"diy trimmed", [](n_func& f) { f.pos_f_diy_custdisp(T(" 7 "), false); },
         lines({"pause 20", send(14, times(11, "3A") + " 37 " + flag_off)})},
        {"diy 40.5", [](n_func& f) { f.pos_f_diy_custdisp(T("40.5"), false); },
         lines({"pause 20", send(14, times(9, "3A") + " 34 3B 35 " + flag_off)})},
        {"diy eleven digits", [](n_func& f) { f.pos_f_diy_custdisp(T("12345678901"), false); },
         lines({"pause 20", send(14, "3A 31 32 33 34 35 36 37 38 39 30 31 " + flag_off)})},
        {"diy twelve digits", [](n_func& f) { f.pos_f_diy_custdisp(T("123456789012"), false); }, ""},
        // Only a digit before the point is marked; otherwise a marked 0 stands in.
        {"diy .5", [](n_func& f) { f.pos_f_diy_custdisp(T(".5"), false); },
         lines({"pause 20", send(14, times(10, "3A") + " 3B 35 " + flag_off)})},
        {"diy -.5", [](n_func& f) { f.pos_f_diy_custdisp(T("-.5"), false); },
         lines({"pause 20", send(14, times(9, "3A") + " 2D 3B 35 " + flag_off)})},
        {"diy second point kept", [](n_func& f) { f.pos_f_diy_custdisp(T("1.2.3"), false); },
         lines({"pause 20", send(14, times(8, "3A") + " 3C 32 2E 33 " + flag_off)})},
        {"sunkey 0.00", [](n_func& f) { f.pos_f_sunkey_custdisp(T("0.00")); },
         lines({send(11, "1B 51 41 30 2E 30 30 0D 00 00 00")})},
        {"sunkey too long", [](n_func& f) { f.pos_f_sunkey_custdisp(T("123456789012")); }, ""},
        // Longer than the helper length: the frame goes whole, its CR included.
        {"pd ten digits", [](n_func& f) { f.pos_f_custdisp_pd(T("1234567890")); },
         lines({send(14, "1B 51 41 31 32 33 34 35 36 37 38 39 30 0D")})},
        {"pd untrimmed", [](n_func& f) { f.pos_f_custdisp_pd(T(" 1 ")); },
         lines({send(11, "1B 51 41 20 31 20 0D 00 00 00 00")})},
        {"pd7220 change", [](n_func& f) { f.pos_f_custdisp_pd7220(I(4), T("100.00")); },
         lines({send(11, "1B 51 41 43 68 61 6E 67 65 3A 0D"), send(11, "1B 51 42 31 30 30 2E 30 30 0D 00")})},
        {"pd7220 mode 5", [](n_func& f) { f.pos_f_custdisp_pd7220(I(5), T("1")); }, ""},
        {"pd7220 NULL mode", [](n_func& f) { f.pos_f_custdisp_pd7220(I(), T("1")); }, ""},
        {"pd7220 value too long", [](n_func& f) { f.pos_f_custdisp_pd7220(I(2), T("1234567890123")); },
         lines({send(11, "1B 51 41 53 75 6D 3A 0D 00 00 00")})},
    });
}

// vfd8c sends a 3-byte reset frame, then the lamp number as decimal text, so 12 takes two bytes
// and -1 a sign byte; a NULL lamp stops after the reset. ic851 right-aligns its text into 11
// columns: "0.00" gets 7 blanks, giving 3 + 7 + 4 + 1 = 15 bytes. A longer text keeps its
// rightmost 11 bytes, and control bytes become blanks. Lamp 2 sends the lamp sequence instead of
// the text, while 0, -1 and NULL show the text. pdcd7110 clears first, sends a lamp frame for 3
// but none for 6, and then the text.
TEST(SerialLampDisplays, FramesHandedToTheLibrary) {
    // The clear frame that the sunkey lamp routine sends before each lamp step, padded to 11
    // bytes.
    const std::string off = send(11, "1B 0C 00 00 00 00 00 00 00 00 00");
    // Builds the 11-byte frame for lamp n; n must be a single digit for the hex to stay well
    // formed, and the cases pass only 1 to 5.
    auto lamp_off = [](int n) { return send(11, "1B 73 0" + std::to_string(n) + " 00 00 00 00 00 00 00 00"); };
    // The 314led and vfd8c text frames carry no padding, because their length equals the frame.
    // 314led trims its text, while vfd8c keeps the leading blank.
    run_cases({
        {"vfd8c lamp 3", [](n_func& f) { f.pos_f_vfd8c_chinese(I(3)); }, lines({send(3, "1B 73 30"), send(3, "1B 73 33")})},
        {"vfd8c lamp 12", [](n_func& f) { f.pos_f_vfd8c_chinese(I(12)); }, lines({send(3, "1B 73 30"), send(4, "1B 73 31 32")})},
        {"vfd8c lamp -1", [](n_func& f) { f.pos_f_vfd8c_chinese(I(-1)); }, lines({send(3, "1B 73 30"), send(4, "1B 73 2D 31")})},
        {"vfd8c NULL lamp", [](n_func& f) { f.pos_f_vfd8c_chinese(I()); }, lines({send(3, "1B 73 30")})},
        {"vfd8c text", [](n_func& f) { f.pos_f_custdisp_vfd8c(T(" 12.50")); },
         lines({send(10, "1B 51 41 20 31 32 2E 35 30 0D")})},
        {"314led", [](n_func& f) { f.pos_f_displayer_314led(T(" 8.00 ")); }, lines({send(8, "1B 51 41 38 2E 30 30 0D")})},
        {"314led control bytes", [](n_func& f) { f.pos_f_displayer_314led(T("A\x1bpB\x07" "8\x0c")); },
         lines({send(10, "1B 51 41 41 20 70 42 20 38 0D")})},
        {"sunkey lamp 2 state 1", [](n_func& f) { f.pos_f_sunkey_chinese(I(2), I(1)); },
         lines({off, lamp_off(1), off, lamp_off(2), off, lamp_off(3), off, lamp_off(4), off, lamp_off(5), off,
                send(11, "1B 73 02 01 00 00 00 00 00 00 00")})},
        {"sunkey lamp 0 state 300", [](n_func& f) { f.pos_f_sunkey_chinese(I(0), I(300)); },
         lines({off, lamp_off(1), off, lamp_off(2), off, lamp_off(3), off, lamp_off(4), off, lamp_off(5), off,
                send(11, "1B 73 00 00 00 00 00 00 00 00 00")})},
        {"ic851 lamp 2", [](n_func& f) { f.of_displayer_ic851(T("0.00"), I(2)); },
         lines({send(2, "1B 0C"), send(3, "1B 73 01"), send(1, "00"), send(2, "1B 0C"), send(3, "1B 73 02"), send(1, "00"),
                send(2, "1B 0C"), send(3, "1B 73 03"), send(1, "00"), send(2, "1B 0C"), send(3, "1B 73 04"), send(1, "00"),
                send(2, "1B 0C"), send(3, "1B 73 05"), send(1, "00"), send(2, "1B 0C"), send(4, "1B 73 02 01")})},
        {"ic851 text", [](n_func& f) { f.of_displayer_ic851(T("0.00"), I(0)); },
         lines({send(15, "1B 51 41 20 20 20 20 20 20 20 30 2E 30 30 0D")})},
        {"ic851 text, control bytes", [](n_func& f) { f.of_displayer_ic851(T("1\x1b" "2\x07" "3\x0c"), I(0)); },
         lines({send(15, "1B 51 41 " + times(6, "20") + " 31 20 32 20 33 0D")})},
        {"ic851 thirteen digits", [](n_func& f) { f.of_displayer_ic851(T("1234567890123"), I(-1)); },
         lines({send(15, "1B 51 41 33 34 35 36 37 38 39 30 31 32 33 0D")})},
        {"ic851 NULL lamp", [](n_func& f) { f.of_displayer_ic851(T("5"), I()); },
         lines({send(15, "1B 51 41 " + times(10, "20") + " 35 0D")})},
        // The cut from the right would halve 欢 (BB B6): a blank takes its place.
        {"ic851 whole characters", [](n_func& f) { f.of_displayer_ic851(T("欢迎光临123456"), I(0)); },
         lines({send(15, "1B 51 41 20 B9 E2 C1 D9 31 32 33 34 35 36 0D")})},
        {"pdcd7110 lamp 3", [](n_func& f) { f.of_displayer_pdcd7110(I(3), T("8.80")); },
         lines({send(11, "0C 00 00 00 00 00 00 00 00 00 00"), send(11, "1B 73 03 01 00 00 00 00 00 00 00"),
                send(11, "1B 51 41 38 2E 38 30 0D 00 00 00")})},
        {"pdcd7110 lamp 6", [](n_func& f) { f.of_displayer_pdcd7110(I(6), T("8.80")); },
         lines({send(11, "0C 00 00 00 00 00 00 00 00 00 00"), send(11, "1B 51 41 38 2E 38 30 0D 00 00 00")})},
        {"pdcd7110 long text whole", [](n_func& f) { f.of_displayer_pdcd7110(I(0), T("12345678")); },
         lines({send(11, "0C 00 00 00 00 00 00 00 00 00 00"), send(12, "1B 51 41 31 32 33 34 35 36 37 38 0D")})},
    });
}

// First with the setting "NONE": eight drivers log nothing, but the vfd8c lamp and text routines
// send anyway. Then with no library port: each driver is counted for how many failures it reports.
TEST(SerialLibraryDisplays, PortGatesAndMessages) {
    // "NONE": the gated drivers send nothing; the two ungated ones still hand their frames over.
    run_cases({
        {"diy", [](n_func& f) { f.pos_f_diy_custdisp(T("1"), true); }, ""},
        {"sunkey", [](n_func& f) { f.pos_f_sunkey_custdisp(T("1")); }, ""},
        {"pd", [](n_func& f) { f.pos_f_custdisp_pd(T("1")); }, ""},
        {"pd7220", [](n_func& f) { f.pos_f_custdisp_pd7220(I(1), T("1")); }, ""},
        {"314led", [](n_func& f) { f.pos_f_displayer_314led(T("1")); }, ""},
        {"sunkey lamps", [](n_func& f) { f.pos_f_sunkey_chinese(I(1), I(1)); }, ""},
        {"ic851", [](n_func& f) { f.of_displayer_ic851(T("1"), I(0)); }, ""},
        {"pdcd7110", [](n_func& f) { f.of_displayer_pdcd7110(I(1), T("1")); }, ""},
        {"vfd8c lamp", [](n_func& f) { f.pos_f_vfd8c_chinese(I(1)); }, lines({send(3, "1B 73 30"), send(3, "1B 73 31")})},
        {"vfd8c text", [](n_func& f) { f.pos_f_custdisp_vfd8c(T("1")); }, lines({send(5, "1B 51 41 31 0D")})},
    }, "NONE");

    // Without the library's port every send fails: who reports it, and how often.
    const struct {
        // Case label, attached to every failure below.
        const char* name;
        std::function<void(n_func&)> call;
        // The number of message boxes the driver must raise. pd7220 sends two frames and raises
        // two boxes, and pdcd7110 with lamp 3 sends three and raises three. Drivers expected at
        // zero raise no box however many of their sends fail.
        std::size_t boxes;
    } failing[] = {
        {"diy", [](n_func& f) { f.pos_f_diy_custdisp(T("1"), true); }, 1},
        {"sunkey", [](n_func& f) { f.pos_f_sunkey_custdisp(T("1")); }, 0},
        {"pd", [](n_func& f) { f.pos_f_custdisp_pd(T("1")); }, 1},
        {"pd7220", [](n_func& f) { f.pos_f_custdisp_pd7220(I(1), T("1")); }, 2},
        {"314led", [](n_func& f) { f.pos_f_displayer_314led(T("1")); }, 1},
        {"sunkey lamps", [](n_func& f) { f.pos_f_sunkey_chinese(I(1), I(1)); }, 0},
        {"ic851", [](n_func& f) { f.of_displayer_ic851(T("1"), I(2)); }, 0},
        {"pdcd7110 lamp 3", [](n_func& f) { f.of_displayer_pdcd7110(I(3), T("1")); }, 3},
        {"pdcd7110 lamp 0", [](n_func& f) { f.of_displayer_pdcd7110(I(0), T("1")); }, 2},
        {"vfd8c", [](n_func& f) { f.pos_f_custdisp_vfd8c(T("1")); }, 0},
    };
    // No com_init is run here, so the library has no port and every send fails. The lower-case
    // "com1" still passes the gate, so the drivers do reach com_send.
    for (const auto& k : failing) {
        DisplayContext c;
        c.gvar().gs_custdisp = "com1";
        // The app title must show up as the title of every box.
        c.gvar().apptitle = "前台";
        k.call(c.gfunc());
        // ASSERT, so a wrong count stops this case before the per-box checks run.
        ASSERT_EQ(c.boxes.boxes().size(), k.boxes) << k.name;
        for (const auto& box : c.boxes.boxes()) {
            EXPECT_EQ(box.title, "前台");
            // Every driver that reports a failure shows this same fixed text.
            EXPECT_EQ(box.text, "客显数据传送错误，建议重新启动。");
        }
    }
}

// The fixture's COM1 must receive exactly the buffer handed to com_send, at the baud given to
// com_init.
TEST(SerialLibraryDisplays, BytesReachThePortUnchanged) {
    DisplayContext c;
    ASSERT_TRUE(c.gefunc().com_init(1, 2400));
    // The line translates nothing: the frame's own control bytes and its NUL padding arrive as
    // sent (a host's text has lost its control bytes before it becomes a frame).
    const std::string frame("\x1b\x51\x41\x0a\x0d\xff" "欢" "\x0d", 9);
    // A 9-byte frame with length 11 goes out as the frame followed by two NULs. kSilent is enough
    // here because the port is open.
    ASSERT_TRUE(send_display_frame(c.g, frame, 11, SendFailure::kSilent));
    EXPECT_EQ(c.com1_bytes(), frame + std::string(2, '\0'));
    // The baud passed to com_init reaches the port unchanged.
    EXPECT_EQ(c.com1.baud(), 2400u);
}

}  // namespace
}  // namespace tollmere
