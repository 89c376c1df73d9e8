/*
 * Tests the pseudo-terminal helper in four ways. Bytes written on the slave side come back
 * unchanged from read(). Line settings made on the slave are reported by baud() and framing().
 * read() returns empty at its deadline. The device map file lists each port.
 */
#include "testing/pty.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include "testing/plain/temp_dir.h"

namespace testing_support {
namespace {

TEST(Pty, BytesWrittenToTheSlaveAreReadBackExactly) {
    Pty pty;
    // O_NOCTTY keeps the pty from becoming the test process's controlling terminal.
    const int fd = open(pty.path().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    // Raw mode stops the line discipline from translating or echoing, so the bytes arrive
    // unaltered.
    cfmakeraw(&t);
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);
    const std::string bytes("\x1b\x40\x00\x0a\x80\xff", 6);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), 6);
    EXPECT_EQ(pty.read(6), bytes);
    close(fd);
}

TEST(Pty, ReportsTheSpeedAndFramingTheCodeApplied) {
    Pty pty;
    const int fd = open(pty.path().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    cfsetspeed(&t, B2400);
    t.c_cflag = (t.c_cflag & ~CSIZE) | CS7 | PARENB | PARODD | CSTOPB;
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);
    close(fd);
    EXPECT_EQ(pty.baud(), 2400u);
    // A pty keeps stop bits but forces 8 data bits without parity.
    EXPECT_EQ(pty.framing(), "8N2");
}

TEST(Pty, ReadGivesUpAtItsDeadline) {
    Pty pty;
    // Nothing was written, so read returns an empty string once its deadline passes.
    EXPECT_EQ(pty.read(1, 50), "");
}

TEST(Pty, DeviceMapFileListsEveryPort) {
    TempDir dir;
    const auto file = write_device_map(dir, {{"COM1", "/dev/pts/9"}, {"LPT1", "/tmp/x"}});
    EXPECT_EQ(TempDir::read(file), "[ports]\nCOM1=/dev/pts/9\nLPT1=/tmp/x\n");
}

}  // namespace
}  // namespace testing_support
