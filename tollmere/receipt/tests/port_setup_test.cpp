// Serial-port set-up on its three paths, with a pseudo-terminal as COM1: the speed and framing
// the port ends up with, the drawer names, and the results of both routines.
#include <gtest/gtest.h>

#include "tollmere/receipt/tests/receipt_fixture.h"

namespace tollmere {
namespace {

using receipt_test::ReceiptContext;

enum class Routine { InitPort, PosInitPort };
enum class Path { Mode, Library, ModeOnly };

struct SetupCase {
    Routine routine;
    Path path;
    Text port;
    std::int16_t baud, bytesize, parity, stopbits;
    const char* display;
    Text result;
    unsigned com1_baud;  // 0: not looked at
    const char* com1_framing;
    const char* mbdrawer;
};

Text T(const char* s) { return Text(std::string(s)); }
const Text kNone = T("NONE");

Text run(ReceiptContext& c, const SetupCase& k) {
    c.gvar().gs_custdisp_type = k.display;
    c.gvar().sysenv.port_mode_only = k.path == Path::ModeOnly ? 1 : 0;
    c.gvar().sysenv.serial_interface = k.path == Path::Library ? 4 : 0;
    return k.routine == Routine::InitPort ? c.gfunc().of_init_port(k.port, k.baud, k.bytesize, k.parity, k.stopbits)
                                          : c.gfunc().pos_f_init_port(k.port, k.baud, k.bytesize, k.parity, k.stopbits);
}

TEST(PortSetup, ResultsAndPortSettings) {
    using R = Routine;
    using P = Path;
    const SetupCase cases[] = {
        // The mode line sets 9600 8N1, then the settings block takes the speed argument only:
        // byte size, parity and stop bits lie outside the block and never reach the port (a
        // pty keeps only 8 data bits and no parity, but two stop bits would show).
        {R::InitPort, P::Mode, T("com1"), 2400, 7, 2, 2, "NONE", T("COM1"), 2400, "8N1", ""},
        {R::PosInitPort, P::Mode, T("COM1"), 4800, 8, 0, 1, "NONE", T("COM1"), 4800, "8N1", ""},
        // The display's fixed definition (a pty keeps no parity, so only the speed shows).
        {R::InitPort, P::Mode, T("COM1"), 2400, 8, 0, 1, "WINCOR BA63", T("COM1"), 9600, nullptr, ""},
        {R::InitPort, P::Mode, T("COM1"), 2400, 8, 0, 1, "wincor ba63", T("COM1"), 2400, "8N1", ""},
        // The mode line alone: the port is not opened and its block not written.
        {R::InitPort, P::ModeOnly, T("COM1"), 2400, 8, 0, 1, "NONE", T("COM1"), 9600, "8N1", ""},
        {R::PosInitPort, P::ModeOnly, T("COM1"), 2400, 8, 0, 1, "NONE", T("COM1"), 2400, "8N1", ""},
        // The serial helper takes the speed (9600 whatever is asked, or the argument).
        {R::InitPort, P::Library, T("COM1"), 2400, 8, 0, 1, "NONE", Text(), 9600, nullptr, ""},
        {R::PosInitPort, P::Library, T("COM1"), 2400, 8, 0, 1, "NONE", Text(), 2400, nullptr, ""},
        // Parallel ports and names that are no port.
        {R::InitPort, P::Mode, T("lpt1"), 9600, 8, 0, 1, "NONE", T("LPT1"), 0, nullptr, ""},
        {R::InitPort, P::Mode, T("LPT3"), 9600, 8, 0, 1, "NONE", kNone, 0, nullptr, ""},
        {R::PosInitPort, P::Mode, T("LPT3"), 9600, 8, 0, 1, "NONE", T("LPT3"), 0, nullptr, ""},
        {R::InitPort, P::Mode, T("NONE"), 9600, 8, 0, 1, "NONE", kNone, 0, nullptr, ""},
        {R::PosInitPort, P::Mode, T("NONE"), 9600, 8, 0, 1, "NONE", kNone, 0, nullptr, ""},
        {R::InitPort, P::Mode, T(" COM1"), 9600, 8, 0, 1, "NONE", kNone, 0, nullptr, ""},
        {R::PosInitPort, P::Mode, T(" COM1"), 9600, 8, 0, 1, "NONE", kNone, 0, nullptr, ""},
        {R::InitPort, P::Mode, Text(), 9600, 8, 0, 1, "NONE", kNone, 0, nullptr, ""},
        {R::InitPort, P::Mode, T("COM4"), 9600, 8, 0, 1, "NONE", kNone, 0, nullptr, ""},
        // A file under a serial port's name opens but has no settings to read.
        {R::InitPort, P::Mode, T("COM5"), 9600, 8, 0, 1, "NONE", kNone, 0, nullptr, ""},
        // Drawer names: the motherboard drawer is initialised, no port is touched.
        {R::InitPort, P::Mode, T("海信9575"), 9600, 8, 0, 1, "NONE", T("海信9575"), 0, nullptr, "\x1b\x49\x02"},
        {R::PosInitPort, P::Mode, T("海信563/564/760/761/85610/6921"), 9600, 8, 0, 1, "NONE",
         T("海信563/564/760/761/85610/6921"), 0, nullptr, "\x1b\x49\x04"},
        {R::PosInitPort, P::Mode, T("钱箱驱动文件"), 9600, 8, 0, 1, "NONE", T("钱箱驱动文件"), 0, nullptr, ""},
        {R::InitPort, P::Mode, T("拍档PT-1110主板驱动"), 9600, 8, 0, 1, "NONE", kNone, 0, nullptr, ""},
        {R::PosInitPort, P::Mode, T("拍档PT-1110主板驱动"), 9600, 8, 0, 1, "NONE", kNone, 0, nullptr, ""},
    };
    int index = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE("case " + std::to_string(index++));
        ReceiptContext c;
        const Text result = run(c, k);
        if (k.path != Path::Library) {
            EXPECT_EQ(result, k.result);
        }
        if (k.com1_baud) {
            EXPECT_EQ(c.com1.baud(), k.com1_baud);
        }
        if (k.com1_framing) {
            EXPECT_EQ(c.com1.framing(), k.com1_framing);
        }
        EXPECT_EQ(c.mbdrawer(), k.mbdrawer);
        EXPECT_TRUE(c.boxes.boxes().empty());
        EXPECT_EQ(c.com1_bytes(), "");  // set-up writes no data
    }
}

TEST(PortSetup, PortHeldElsewhereIsNotReady) {
    ReceiptContext c;
    std::string name = "COM1";
    const std::int32_t held = c.g.efunc().createfilea(name, static_cast<std::int32_t>(0x40000000), 0, 0, 3, 0x80, 0);
    ASSERT_GE(held, 0);
    EXPECT_EQ(c.gfunc().of_init_port(T("COM1"), 9600, 8, 0, 1), kNone);
    EXPECT_EQ(c.gfunc().pos_f_init_port(T("COM1"), 2400, 8, 0, 1), kNone);
    c.g.efunc().closehandle(held);
    // Each call closed what it opened: the port is free again.
    EXPECT_EQ(c.gfunc().pos_f_init_port(T("COM1"), 2400, 8, 0, 1), T("COM1"));
    EXPECT_EQ(c.gfunc().of_init_port(T("COM1"), 9600, 8, 0, 1), T("COM1"));
}

}  // namespace
}  // namespace tollmere
