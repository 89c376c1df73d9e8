#include "tollmere/system/serial_line.h"

#include <gtest/gtest.h>

namespace tollmere {
namespace {

// What a line definition does to termios, flag by flag (a pty cannot show parity or data bits).
TEST(SerialLine, FramingTable) {
    struct Case {
        const char* text;
        speed_t speed;
        tcflag_t size;
        tcflag_t parity;  // PARENB, PARODD and CMSPAR as they must end up
        bool two_stop;
    } cases[] = {
        {"9600,n,8,1", B9600, CS8, 0, false},
        {"2400,o,7,2", B2400, CS7, PARENB | PARODD, true},
        {"19200,e,6,1", B19200, CS6, PARENB, false},
        {"1200,m,8,2", B1200, CS8, PARENB | PARODD | CMSPAR, true},
        {"300,s,5,1.5", B300, CS5, PARENB | CMSPAR, true},
        {"baud=115200 parity=N data=8 stop=1", B115200, CS8, 0, false},
    };
    for (const auto& c : cases) {
        const auto line = parse_serial_line(c.text);
        ASSERT_TRUE(line) << c.text;
        termios t{};
        t.c_cflag = CS8 | PARENB | PARODD | CMSPAR | CSTOPB;  // everything the line must clear
        ASSERT_TRUE(apply_serial_line(*line, t)) << c.text;
        EXPECT_EQ(cfgetospeed(&t), c.speed) << c.text;
        EXPECT_EQ(t.c_cflag & CSIZE, c.size) << c.text;
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parity) << c.text;
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.two_stop) << c.text;
    }
}

TEST(SerialLine, RawModeKeepsFramingAndDropsLineProcessing) {
    termios t{};
    t.c_oflag = OPOST | ONLCR;
    t.c_iflag = ICRNL;
    t.c_lflag = ICANON | ECHO | ISIG;
    t.c_cflag = CS7 | PARENB;
    make_raw(t);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_iflag & ICRNL, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB), static_cast<tcflag_t>(CS7 | PARENB));
}

}  // namespace
}  // namespace tollmere
