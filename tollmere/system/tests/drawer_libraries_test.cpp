/*
 * Tests two drawer libraries by the bytes they write. MotherboardDrawer writes to its mapped
 * library device, and PulseDrawer writes to the LPT port found from a port address.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "testing/pty.h"
#include "testing/plain/temp_dir.h"
#include "tollmere/system/motherboard_drawer.h"
#include "tollmere/system/pulse_drawer.h"

namespace tollmere {
namespace {

TEST(MotherboardDrawer, WritesItsCommandsToTheMappedDevice) {
    testing_support::TempDir dir;
    DeviceMap map;
    map.set("MBDRAWER", (dir / "drawer").string());
    MotherboardDrawer drawer(map);
    drawer.initmbdrawer(2);
    drawer.openmbdrawer(2);
    drawer.openmbdrawer(4);
    drawer.openmbdrawer(5);  // no such type: nothing
    drawer.openmbdrawer(0);
    // Only the init and the opens for types 2 and 4 reach the device.
    EXPECT_EQ(testing_support::TempDir::read(dir / "drawer"), "\x1bI\x02\x1bO\x02\x1bO\x04");
}

TEST(MotherboardDrawer, WithoutADeviceDoesNothing) {
    // Ports are mapped, the board's drawer is not: no byte goes anywhere, no file appears.
    testing_support::TempDir dir;
    DeviceMap map;
    map.set("COM1", dir.write("com1", "").string());
    map.set("LPT1", dir.write("lpt1", "").string());
    MotherboardDrawer drawer(map);
    drawer.initmbdrawer(1);
    drawer.openmbdrawer(1);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        files.push_back(entry.path().filename().string() + ":" + std::to_string(entry.file_size()));
    std::sort(files.begin(), files.end());
    // Both mapped port files stay empty and no other file appears.
    EXPECT_EQ(files, (std::vector<std::string>{"com1:0", "lpt1:0"}));
}

TEST(PulseDrawer, PulsesThePortAtTheAddress) {
    testing_support::Pty pty;
    DeviceMap map;
    map.set("LPT2", pty.path());
    map.set("LPT1", "/nonexistent/lp0");
    PulseDrawer drawer(map);
    EXPECT_EQ(drawer.opend(500, 500, 632), 1);  // 632 = 0x278
    // The two time arguments are halved into single bytes, so 500 becomes 0xFA (250).
    EXPECT_EQ(pty.read(5), std::string("\x1bp\x00\xfa\xfa", 5));
    EXPECT_EQ(drawer.opend(0, 2000, 0x278), 1);
    // 0 stays 0, and 2000, which would halve to 1000, is capped at 0xFF.
    EXPECT_EQ(pty.read(5), std::string("\x1bp\x00\x00\xff", 5));
    EXPECT_EQ(drawer.opend(500, 500, 633), 0) << "no port at that address";
    EXPECT_EQ(drawer.opend(500, 500, 0x378), 0) << "LPT1 is not on this machine's map";
}

}  // namespace
}  // namespace tollmere
