/*
 * Tests three display libraries by the exact bytes they send. HsDisplay and VfdDisplay write to a
 * pseudo-terminal mapped as a COM port, and WebPrimeLcd writes to a file mapped as its library
 * device. Each test builds its own DeviceMap, so nothing depends on the machine's ports.
 */
#include <gtest/gtest.h>

#include "testing/pty.h"
#include "testing/plain/temp_dir.h"
#include "tollmere/system/hs_display.h"
#include "tollmere/system/vfd_display.h"
#include "tollmere/system/webprime_lcd.h"

namespace tollmere {
namespace {

TEST(HsDisplay, OpensTheNumberedPortAndWritesItsCommands) {
    testing_support::Pty pty;
    DeviceMap map;
    map.set("COM3", pty.path());
    map.set("COM4", "/nonexistent/ttyS3");
    HsDisplay display(map);
    EXPECT_FALSE(display.VG210A_Init()) << "no port yet";
    // HSOpenDComm takes the port number, so 3 opens COM3, which comes up at 9600.
    ASSERT_TRUE(display.HSOpenDComm(3, 0));
    EXPECT_EQ(pty.baud(), 9600u);
    EXPECT_TRUE(display.VG210A_Init());
    EXPECT_TRUE(display.VG210A_Cls());
    // The third argument is a width in bytes: "Welcome" is padded with spaces to 10, and the next
    // text is cut to its first 4 bytes.
    EXPECT_TRUE(display.VG210A_Display(1, "Welcome", 10));
    EXPECT_TRUE(display.VG210A_Display(2, "\xbb\xb6\xd3\xad\xb9\xe2\xc1\xd9!", 4));
    // The stream holds the init, clear and cursor commands in call order; the cursor command's
    // last byte is the line number given to VG210A_Display.
    EXPECT_EQ(pty.read_all(), "\x1b\x40" "\x0c" "\x1f\x24\x01\x01" "Welcome   " "\x1f\x24\x01\x02" "\xbb\xb6\xd3\xad");
    EXPECT_FALSE(display.HSOpenDComm(4, 3)) << "COM4 maps to a device this machine lacks";
    // The failed open of COM4 also dropped the COM3 port opened before it.
    EXPECT_FALSE(display.VG210A_Cls()) << "a failed open leaves no port";
}

TEST(VfdDisplay, HandlesReachTheirPorts) {
    testing_support::Pty pty;
    DeviceMap map;
    map.set("COM2", pty.path());
    VfdDisplay display(map);
    // The port name matches in either case.
    const std::int16_t h = display.VOpenPort("com2");
    ASSERT_GE(h, 1);
    display.VPrintString(h, "Total 12.50");
    // A handle that was never returned writes nothing; the clear byte 0x0C precedes each printed
    // string.
    display.VPrintString(static_cast<std::int16_t>(h + 1), "lost");
    EXPECT_EQ(pty.read_all(), "\x0cTotal 12.50");
    EXPECT_EQ(display.VOpenPort("NONE"), 0);
}

TEST(VfdDisplay, OpeningAPortItHoldsReleasesTheEarlierHandle) {
    testing_support::Pty pty;
    DeviceMap map;
    map.set("COM2", pty.path());
    EventTap tap;
    VfdDisplay display(map, &tap);
    const std::int16_t first = display.VOpenPort("COM2");
    const std::int16_t second = display.VOpenPort("com2");  // a second start-up
    ASSERT_GE(first, 1);
    ASSERT_GE(second, 1) << "its own earlier open must not refuse the port";
    EXPECT_NE(first, second);
    display.VPrintString(first, "old");
    display.VPrintString(second, "new");
    // Only the newer handle reaches the pty, while the tap still logs every call, including the
    // write to the released handle, with its bytes in hex.
    EXPECT_EQ(pty.read_all(), "\x0cnew");
    EXPECT_EQ(tap.text(), "VOpenPort COM2\nVOpenPort com2\nVPrintString 1: 6F 6C 64\nVPrintString 2: 6E 65 77\n");
}

TEST(WebPrimeLcd, WritesItsFramesToTheMappedDevice) {
    testing_support::TempDir dir;
    DeviceMap map;
    map.set("WEBPRIME", (dir / "lcd").string());
    WebPrimeLcd lcd(map);
    // Calls made before ConnectLCD return 0 and write nothing.
    EXPECT_EQ(lcd.SetBL(1), 0) << "not connected";
    EXPECT_EQ(lcd.ConnectLCD(), 1);
    EXPECT_EQ(lcd.SetBL(1), 1);
    // Empty lines still get their own cursor command, so all six line positions appear in the
    // stream.
    EXPECT_EQ(lcd.SendDataToLCD("A", "", "", "", "", "Z"), 1);
    EXPECT_EQ(lcd.DisConnectLCD(), 1);
    // A second disconnect has nothing to close and returns 0.
    EXPECT_EQ(lcd.DisConnectLCD(), 0);
    EXPECT_EQ(testing_support::TempDir::read(dir / "lcd"),
              std::string("\x1b\x40" "\x1b" "B\x01" "\x0c"
                          "\x1f\x24\x01\x01" "A" "\x1f\x24\x01\x02" "\x1f\x24\x01\x03"
                          "\x1f\x24\x01\x04" "\x1f\x24\x01\x05" "\x1f\x24\x01\x06" "Z"
                          "\x0c"));
    WebPrimeLcd unmapped{DeviceMap()};
    EXPECT_EQ(unmapped.ConnectLCD(), 0);
}

}  // namespace
}  // namespace tollmere
