/*
 * Tests how DeviceMap resolves port names to device paths. COM1 to COM8 and LPT1 to LPT4 have
 * built-in defaults, which an ini-style file named by TOLLMERE_DEVICES can override. The same file
 * also lists library devices. A readable file with a ports section overrides the defaults name by
 * name. A file that cannot be read, or has no ports section, leaves every port unmapped and
 * records why in read_error.
 */
#include "tollmere/system/device_map.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "testing/pty.h"
#include "testing/plain/scoped_env.h"
#include "testing/plain/temp_dir.h"

namespace tollmere {
namespace {

struct PathCase {
    const char* name;
    const char* path;  // nullptr: maps nowhere
};

TEST(DeviceMap, DefaultsCoverEightSerialAndFourParallelPorts) {
    const PathCase cases[] = {
        {"COM1", "/dev/ttyS0"}, {"com8", "/dev/ttyS7"}, {"LPT1", "/dev/lp0"}, {"Lpt4", "/dev/lp3"},
        {"COM9", nullptr},      {"COM0", nullptr},      {"COM10", nullptr},   {"LPT5", nullptr},
        {" COM1", nullptr},     {"COM1 ", nullptr},     {"NONE", nullptr},    {"", nullptr},
        {"/dev/ttyS0", nullptr},
    };
    const DeviceMap map;
    // Names match in any letter case but are otherwise exact. Surrounding spaces, numbers outside
    // the defaults, and device paths given as names all map nowhere.
    for (const auto& c : cases) {
        const auto got = map.port_path(c.name);
        if (c.path == nullptr) {
            EXPECT_FALSE(got.has_value()) << c.name;
        } else {
            ASSERT_TRUE(got.has_value()) << c.name;
            EXPECT_EQ(*got, c.path) << c.name;
        }
    }
}

TEST(DeviceMap, FileOverridesNameByNameAndCannotAddPortNames) {
    testing_support::TempDir dir;
    const auto file = dir.write("devices.ini",
                                "; printers captured to disk\n"
                                "[other]\nCOM2=/wrong\n"
                                "[Ports]\n com1 = /dev/ttyUSB0 \nLPT1=/srv/lpt1.prn\nCOM3=\n"
                                "COM9=/dev/ttyUSB9\nMBDRAWER=/dev/drawer\n");
    // Only the ports section counts, so COM2 under [other] keeps its default. Keys and values in
    // that section are trimmed, and keys match in any case.
    const DeviceMap map = DeviceMap::from_file(file);
    EXPECT_EQ(map.port_path("COM1").value_or(""), "/dev/ttyUSB0");
    EXPECT_EQ(map.port_path("LPT1").value_or(""), "/srv/lpt1.prn");
    EXPECT_EQ(map.port_path("COM2").value_or(""), "/dev/ttyS1");
    EXPECT_FALSE(map.port_path("COM3").has_value()) << "an empty value disables the port";
    // A file cannot add a port name beyond the defaults, so COM9 stays unmapped; other names, such
    // as MBDRAWER, become library devices instead.
    EXPECT_FALSE(map.port_path("COM9").has_value());
    EXPECT_EQ(map.library_device("mbdrawer").value_or(""), "/dev/drawer");
    EXPECT_FALSE(map.library_device("WEBPRIME").has_value());
}

TEST(DeviceMap, EnvironmentNamesTheFile) {
    testing_support::TempDir dir;
    const auto file = testing_support::write_device_map(dir, {{"COM4", "/dev/pts/77"}});
    const testing_support::ScopedEnv devices("TOLLMERE_DEVICES", file.string());
    EXPECT_EQ(DeviceMap::from_environment().port_path("COM4").value_or(""), "/dev/pts/77");
    devices.unset();
    // With the variable unset, the defaults apply and no read error is reported.
    EXPECT_EQ(DeviceMap::from_environment().port_path("COM4").value_or(""), "/dev/ttyS3");
    EXPECT_EQ(DeviceMap::from_environment().read_error(), "");
}

TEST(DeviceMap, ANamedFileThatCannotBeUsedMapsNothing) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir / "folder.ini");
    dir.write("bare.ini", "COM1=/dev/pts/77\n");
    const struct {
        std::string file;
        std::string reason;
    } cases[] = {
        {(dir / "missing.ini").string(), " 无法读取: No such file or directory"},
        {(dir / "folder.ini").string(), " 无法读取: Is a directory"},
        {(dir / "bare.ini").string(), " 没有[ports]节"},
    };
    const testing_support::ScopedEnv devices("TOLLMERE_DEVICES");
    for (const auto& c : cases) {
        devices.set(c.file);
        const DeviceMap map = DeviceMap::from_environment();
        // Even COM1, listed in bare.ini outside any section, maps nowhere: a named file that fails
        // disables the defaults as well.
        for (const char* name : {"COM1", "COM4", "LPT1"}) EXPECT_FALSE(map.port_path(name).has_value()) << c.file << " " << name;
        // The error text is a fixed prefix, then the file path, then the reason; for a failed
        // read, the reason carries the system's error message.
        EXPECT_EQ(map.read_error(), "设备映射文件 " + c.file + c.reason);
    }
}

}  // namespace
}  // namespace tollmere
