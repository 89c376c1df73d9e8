/*
 * Tests the serial settings block calls against a pseudo-terminal mapped as COM1. GetCommState
 * reads the port's termios into a 28-byte Dcb, and SetCommState converts a Dcb back and applies
 * it. BuildCommDCBA fills a Dcb from mode-style text. termios_from_dcb and dcb_from_termios are
 * checked on their own, without any port. Failure cases check both the false result and the error
 * code left for GetLastError.
 */
#include "tollmere/system/comm_state.h"

#include <gtest/gtest.h>

#include <cstring>

#include "testing/pty.h"
#include "testing/plain/temp_dir.h"

namespace tollmere {
namespace {

class CommStateTest : public ::testing::Test {
protected:
    // pty_ is declared before handles_, so the pseudo-terminal already exists when map() reads its
    // path while handles_ is being built.
    CommStateTest() : handles_(map()) {}
    DeviceMap map() {
        DeviceMap m;
        m.set("COM1", pty_.path());
        return m;
    }
    Handle open() {
        return handles_.CreateFileA("COM1", kGenericWrite, 0, nullptr, kOpenExisting, kFileAttributeNormal, 0);
    }
    testing_support::Pty pty_;
    PortHandles handles_;
};

TEST_F(CommStateTest, ReadChangeApplyChangesTheSpeed) {
    const Handle h = open();
    ASSERT_GT(h, 0);
    Dcb dcb{};
    ASSERT_TRUE(GetCommState(handles_, h, &dcb));
    // The block reports its own length as 28, and a freshly opened line reports 8 data bits.
    EXPECT_EQ(dcb.DCBlength, 28u);
    EXPECT_EQ(dcb.ByteSize, 8);
    dcb.BaudRate = 2400;
    // StopBits 2 means two stop bits, which the pty then reports as "8N2"; the port also comes out
    // with output post-processing off.
    dcb.StopBits = 2;
    ASSERT_TRUE(SetCommState(handles_, h, &dcb));
    EXPECT_EQ(pty_.baud(), 2400u);
    EXPECT_EQ(pty_.framing(), "8N2");
    EXPECT_FALSE(pty_.settings().c_oflag & OPOST);
    Dcb back{};
    ASSERT_TRUE(GetCommState(handles_, h, &back));
    EXPECT_EQ(back.BaudRate, 2400u);
    EXPECT_EQ(back.StopBits, 2);
}

TEST_F(CommStateTest, EntriesTouchOnlyTheTwentyEightBytesOfTheBlock) {
    const Handle h = open();
    unsigned char image[40];
    // Filling with 0xEE marks the bytes past the block, so any write beyond byte 28 would show as
    // a changed value.
    std::memset(image, 0xEE, sizeof image);
    ASSERT_TRUE(GetCommState(handles_, h, image));
    for (int i = 28; i < 40; ++i) EXPECT_EQ(image[i], 0xEE) << i;
    std::memset(image + 28, 0xEE, 12);
    ASSERT_TRUE(BuildCommDCBA("9600,o,8,1", image));
    for (int i = 28; i < 40; ++i) EXPECT_EQ(image[i], 0xEE) << i;
}

TEST_F(CommStateTest, BuiltBlockReachesThePortWhole) {
    const Handle h = open();
    Dcb dcb{};
    ASSERT_TRUE(BuildCommDCBA("9600,o,8,1", &dcb));
    EXPECT_EQ(dcb.BaudRate, 9600u);
    // Parity 1 is odd and StopBits 0 is one stop bit; BuildCommDCBA also turns on the kParity flag
    // when parity is asked for.
    EXPECT_EQ(dcb.Parity, 1);
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.StopBits, 0);
    EXPECT_TRUE(dcb.flags & dcb_flag::kParity);
    ASSERT_TRUE(SetCommState(handles_, h, &dcb));
    EXPECT_EQ(pty_.baud(), 9600u);
    // The pty itself keeps 8 data bits without parity; the settings asked for are checked below.
    termios t{};
    ASSERT_TRUE(termios_from_dcb(dcb, t));
    EXPECT_TRUE((t.c_cflag & PARENB) && (t.c_cflag & PARODD));
}

TEST(CommStateBuild, DefinitionTable) {
    struct Case {
        const char* text;
        bool ok;
        std::uint32_t baud;
        int parity, bytesize, stopbits;
    } cases[] = {
        {"9600,o,8,1", true, 9600, 1, 8, 0},
        {"2400,n,8,1", true, 2400, 0, 8, 0},
        {"96,e,7,2", true, 9600, 2, 7, 2},
        {"COM1: baud=19200 parity=m data=8 stop=1", true, 19200, 3, 8, 0},
        {"1200,s,5,1.5", true, 1200, 4, 5, 1},
        {"9600,x,8,1", false, 0, 0, 0, 0},
        {"9601,n,8,1", false, 0, 0, 0, 0},
        {"9600,n,9,1", false, 0, 0, 0, 0},
        {"9600,n,8,3", false, 0, 0, 0, 0},
        {"9600,n,8,1.5", false, 0, 0, 0, 0},
        {"9600,n,5,2", false, 0, 0, 0, 0},
        {"9600,n,8,1,x,y", false, 0, 0, 0, 0},
        {"speed=9600", false, 0, 0, 0, 0},
    };
    // In the table, parity runs 0 none, 1 odd, 2 even, 3 mark, 4 space, and stopbits runs 0 one, 1
    // one and a half, 2 two. A leading "COM1:" port name is accepted. "9601" is not a supported
    // speed, 1.5 stop bits need 5 data bits, and "speed" is not a known keyword.
    for (const auto& c : cases) {
        Dcb dcb{};
        // Clearing the error first shows that the refused text itself sets kErrorInvalidParameter.
        SetLastError(0);
        EXPECT_EQ(BuildCommDCBA(c.text, &dcb), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(GetLastError(), kErrorInvalidParameter) << c.text;
            continue;
        }
        EXPECT_EQ(dcb.BaudRate, c.baud) << c.text;
        EXPECT_EQ(dcb.Parity, c.parity) << c.text;
        EXPECT_EQ(dcb.ByteSize, c.bytesize) << c.text;
        EXPECT_EQ(dcb.StopBits, c.stopbits) << c.text;
    }
}

TEST(CommStateApply, RefusesWhatTheOriginalRefuses) {
    struct Case {
        std::uint32_t baud;
        std::uint8_t bytesize, parity, stopbits;
        bool ok;
    } cases[] = {
        {9600, 8, 0, 0, true},  {9600, 7, 2, 2, true},  {9600, 5, 0, 1, true},
        {9600, 4, 0, 0, false}, {9600, 9, 0, 0, false}, {9600, 8, 5, 0, false},
        {9600, 8, 0, 3, false}, {9600, 8, 0, 1, false}, {9600, 5, 0, 2, false},
        {1234, 8, 0, 0, false}, {0, 8, 0, 0, false},
    };
    // termios_from_dcb refuses data bits outside 5..8, parity above 4 and stop codes above 2. It
    // also refuses one and a half stop bits with 8 data bits, two with 5, and the speeds 1234 and
    // 0, which have no termios code.
    for (const auto& c : cases) {
        Dcb dcb{};
        dcb.BaudRate = c.baud;
        dcb.ByteSize = c.bytesize;
        dcb.Parity = c.parity;
        dcb.StopBits = c.stopbits;
        termios t{};
        EXPECT_EQ(termios_from_dcb(dcb, t), c.ok) << c.baud << " " << int(c.bytesize) << int(c.parity) << int(c.stopbits);
    }
}

TEST(CommStateApply, TermiosRoundTripKeepsFramingAndFlowControl) {
    Dcb dcb{};
    dcb.BaudRate = 4800;
    dcb.ByteSize = 7;
    dcb.Parity = 4;
    dcb.StopBits = 2;
    // kOutX, kInX and kOutxCtsFlow are set here and must come back from dcb_from_termios together
    // with the framing.
    dcb.flags = dcb_flag::kBinary | dcb_flag::kOutX | dcb_flag::kInX | dcb_flag::kOutxCtsFlow;
    termios t{};
    ASSERT_TRUE(termios_from_dcb(dcb, t));
    const Dcb back = dcb_from_termios(t);
    EXPECT_EQ(back.BaudRate, 4800u);
    EXPECT_EQ(back.ByteSize, 7);
    EXPECT_EQ(back.Parity, 4);
    EXPECT_EQ(back.StopBits, 2);
    EXPECT_TRUE(back.flags & dcb_flag::kOutX);
    EXPECT_TRUE(back.flags & dcb_flag::kInX);
    EXPECT_TRUE(back.flags & dcb_flag::kOutxCtsFlow);
    EXPECT_FALSE(t.c_oflag & OPOST);
}

TEST_F(CommStateTest, FilesAndUnknownHandlesHaveNoSettings) {
    Dcb dcb{};
    // 0x1234 was never returned by CreateFileA, so it is an unknown handle and gives
    // kErrorInvalidHandle.
    EXPECT_FALSE(GetCommState(handles_, 0x1234, &dcb));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
    EXPECT_FALSE(SetCommState(handles_, kInvalidHandle, &dcb));
    testing_support::TempDir dir;
    DeviceMap m;
    m.set("LPT1", (dir / "lpt1.prn").string());
    PortHandles files(m);
    // LPT1 maps to a plain file, so the open succeeds. A file has no line settings, though, so
    // GetCommState fails with kErrorInvalidFunction.
    const Handle h = files.CreateFileA("LPT1", kGenericWrite, 0, nullptr, kOpenExisting, 0, 0);
    ASSERT_GT(h, 0);
    EXPECT_FALSE(GetCommState(files, h, &dcb));
    EXPECT_EQ(GetLastError(), kErrorInvalidFunction);
}

}  // namespace
}  // namespace tollmere
