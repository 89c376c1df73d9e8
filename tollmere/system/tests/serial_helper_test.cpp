/*
 * Checks SerialHelper against a pseudo-terminal that the fixture maps as COM3. com_init should
 * open the port at the given speed with 8N1 framing, and com_send should write exactly the
 * requested length. com_rest should hand the port back to other openers, and init should fail for
 * the port numbers and speeds listed in the failure test.
 */
#include "tollmere/system/serial_helper.h"

#include <gtest/gtest.h>

#include "testing/pty.h"
#include "tollmere/system/port_handles.h"

namespace tollmere {
namespace {

class SerialHelperTest : public ::testing::Test {
protected:
    // The device map points the name COM3 at the pty's path, so com_init(3, ...) reaches the pty.
    SerialHelperTest() { map_.set("COM3", pty_.path()); }
    testing_support::Pty pty_;
    DeviceMap map_;
};

TEST_F(SerialHelperTest, InitOpensAtTheSpeedAndSendSendsExactlyLensBytes) {
    SerialHelper helper(map_);
    ASSERT_TRUE(helper.com_init(3, 2400));
    EXPECT_EQ(pty_.baud(), 2400u);
    EXPECT_EQ(pty_.framing(), "8N1");
    // A frame shorter than the length goes out followed by its NULs, as the drivers hand it.
    const char frame[14] = {'\xff', '\x01', '1', '2', '.', '5', '0'};
    // The array's seven unset elements are zero, so fourteen bytes go out, ending in seven NULs.
    EXPECT_TRUE(helper.com_send(frame, 14));
    EXPECT_EQ(pty_.read(14), std::string(frame, 14));
    // Only the first three bytes (1B 51 41) should be written; read_all confirms that nothing past
    // the length follows.
    EXPECT_TRUE(helper.com_send("\x1bQA12\x0d", 3));
    EXPECT_EQ(pty_.read_all(), "\x1bQA");
}

TEST_F(SerialHelperTest, KeepsThePortUntilRest) {
    SerialHelper helper(map_);
    ASSERT_TRUE(helper.com_init(3, 9600));
    PortHandles others(map_);
    // While the helper holds COM3, a second open through PortHandles gets kInvalidHandle.
    EXPECT_EQ(others.CreateFileA("COM3", kGenericWrite, 0, nullptr, kOpenExisting, 0, 0), kInvalidHandle);
    EXPECT_TRUE(helper.com_rest());
    EXPECT_FALSE(helper.com_send("x", 1)) << "nothing to send on after the rest";
    // Once rested, COM3 opens again and yields a positive handle.
    EXPECT_GT(others.CreateFileA("COM3", kGenericWrite, 0, nullptr, kOpenExisting, 0, 0), 0);
    EXPECT_FALSE(helper.com_rest());
}

TEST_F(SerialHelperTest, InitFailsForPortsAndSpeedsItCannotOpen) {
    SerialHelper helper(map_);
    struct Case {
        std::int16_t com, baud;
    } cases[] = {{0, 9600}, {9, 9600}, {-1, 9600}, {3, 1234}, {3, 0}, {4, 9600}};
    map_.set("COM4", "/nonexistent/tty");
    SerialHelper mapped(map_);
    for (const auto& c : cases) EXPECT_FALSE(mapped.com_init(c.com, c.baud)) << c.com << " " << c.baud;
    // Sending before any successful init fails.
    EXPECT_FALSE(helper.com_send("x", 1));
    ASSERT_TRUE(helper.com_init(3, 9600));
    // A negative length fails even on an open port.
    EXPECT_FALSE(helper.com_send("x", -1));
}

}  // namespace
}  // namespace tollmere
