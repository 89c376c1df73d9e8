/*
 * Exercises PortHandles, which looks a port name up in a DeviceMap, opens the mapped device and
 * hands back a numeric handle for WriteFile and CloseHandle, setting a last-error value on each
 * failure. A pseudo-terminal stands in as the serial device and temporary files as printer
 * captures. The tests check that bytes pass through unaltered and that an open port stays
 * exclusive across tables, processes and other programs until it is closed. They also check that
 * unmapped or missing names fail, that only live handles are accepted, and that writes nobody
 * reads give up. An optional EventTap records each open, write and close as a line of text.
 */
#include "tollmere/system/port_handles.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "testing/pty.h"
#include "testing/plain/temp_dir.h"

#include <cerrno>
#include <filesystem>

namespace tollmere {
namespace {

class PortHandlesTest : public ::testing::Test {
protected:
    // Builds a one-entry map so that each test picks its own port name and device path.
    DeviceMap map_with(const std::string& name, const std::string& path) {
        DeviceMap map;
        map.set(name, path);
        return map;
    }
    // Opens an existing device for writing with the same arguments every time, so the tests differ
    // only in the name.
    Handle open(PortHandles& handles, const char* name) {
        return handles.CreateFileA(name, kGenericWrite, 0, nullptr, kOpenExisting,
                                   kFileAttributeNormal, 0);
    }
    testing_support::TempDir dir_;
    testing_support::Pty pty_;
};

TEST_F(PortHandlesTest, BytesReachTheMappedPortUnchanged) {
    PortHandles handles(DeviceMap::from_file(testing_support::write_device_map(dir_, {{"COM1", pty_.path()}})));
    const Handle h = open(handles, "COM1");
    ASSERT_GT(h, 0);
    // Written one byte per call, as the receipt output does.
    const std::string bytes("\x1b\x40\x00\x0a\x0d\x80\xb2\xe2\xff", 9);
    // The nine bytes include a zero byte, which is why the length is given explicitly. They also
    // include line-end and high bytes that output processing could alter.
    for (char c : bytes) {
        // Starts at 99 so that the check below proves WriteFile stored the count.
        std::uint32_t written = 99;
        EXPECT_TRUE(handles.WriteFile(h, &c, 1, &written, nullptr));
        EXPECT_EQ(written, 1u);
    }
    EXPECT_EQ(pty_.read(bytes.size()), bytes);
    // With OPOST off, the terminal sends line ends and other bytes without translating them.
    EXPECT_FALSE(pty_.settings().c_oflag & OPOST) << "output post-processing stays off";
    EXPECT_TRUE(handles.CloseHandle(h));
}

// Both tables map the same device under differently cased names, so the lock follows the device
// rather than the table or the spelling.
TEST_F(PortHandlesTest, PortIsExclusiveUntilClosed) {
    PortHandles first(map_with("COM2", pty_.path()));
    PortHandles second(map_with("com2", pty_.path()));
    const Handle h = open(first, "COM2");
    ASSERT_GT(h, 0);
    EXPECT_EQ(open(second, "COM2"), kInvalidHandle);
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    // A second open through the first table is refused as well, so the lock does not depend on
    // which table asks.
    EXPECT_EQ(open(first, "COM2"), kInvalidHandle) << "even the same table cannot open it twice";
    ASSERT_TRUE(first.CloseHandle(h));
    const Handle again = open(second, "COM2");
    EXPECT_GT(again, 0);
}

// Programs that do not take our lock are kept out by the terminal itself while the port is open.
TEST_F(PortHandlesTest, SerialPortIsExclusiveForOtherProgramsToo) {
    // Opening the device directly while it is held either fails with EBUSY or, for a process
    // allowed past that, succeeds with TIOCGEXCL showing the exclusive flag set.
    auto exclusive_now = [&] {
        int fd = ::open(pty_.path().c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0) return errno == EBUSY;  // refused: exclusive
        int excl = 0;  // a privileged process may open it all the same; the flag tells
        EXPECT_EQ(ioctl(fd, TIOCGEXCL, &excl), 0);
        ::close(fd);
        return excl != 0;
    };
    PortHandles handles(map_with("COM3", pty_.path()));
    const Handle h = open(handles, "COM3");
    ASSERT_GT(h, 0);
    EXPECT_TRUE(exclusive_now());
    ASSERT_TRUE(handles.CloseHandle(h));
    // After CloseHandle the exclusive flag is cleared, so ordinary opens succeed again.
    EXPECT_FALSE(exclusive_now());
}

TEST_F(PortHandlesTest, PortHeldByAnotherProcessFailsToOpen) {
    PortHandles handles(map_with("COM1", pty_.path()));
    // The pipe lets the child report that it holds the port before the parent tries, so the
    // parent's failure cannot come from the child not having opened it yet.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        PortHandles theirs(map_with("COM1", pty_.path()));
        const Handle h = theirs.CreateFileA("COM1", kGenericWrite, 0, nullptr, kOpenExisting, 0, 0);
        const char ok = h > 0 ? '1' : '0';
        (void)!write(ready[1], &ok, 1);
        // pause keeps the child, and with it the open handle, alive until it is killed.
        pause();
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    EXPECT_EQ(open(handles, "COM1"), kInvalidHandle);
    // The holder is killed and reaped without ever closing its handle, and the port must still
    // come free.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_GT(open(handles, "COM1"), 0) << "a dead holder releases the port";
    close(ready[0]);
    close(ready[1]);
}

TEST_F(PortHandlesTest, UnknownNamesAndMissingDevicesFail) {
    // COM3 points into a folder that does not exist. NONE and COM10 are not in the map, " COM1" is
    // not trimmed to a known name, and a path is not taken as a device. Each of these fails with
    // kErrorFileNotFound.
    PortHandles handles(map_with("COM3", (dir_ / "no-such-folder" / "x").string()));
    struct Case {
        const char* name;
        std::uint32_t error;
    } cases[] = {{"NONE", kErrorFileNotFound}, {"COM10", kErrorFileNotFound},
                 {" COM1", kErrorFileNotFound}, {"COM3", kErrorFileNotFound},
                 {"/etc/passwd", kErrorFileNotFound}};
    for (const auto& c : cases) {
        EXPECT_EQ(open(handles, c.name), kInvalidHandle) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    // A null name is refused outright.
    EXPECT_EQ(handles.CreateFileA(nullptr, kGenericWrite, 0, nullptr, kOpenExisting, 0, 0), kInvalidHandle);
}

// Each open, write and close cycle appends to the capture file instead of truncating it, so three
// cycles leave all three parts in order.
TEST_F(PortHandlesTest, PrinterCapturedToAFileCollectsEveryCycle) {
    const auto file = dir_ / "lpt1.prn";
    PortHandles handles(map_with("LPT1", file.string()));
    for (const char* part : {"head\n", "body\n", "foot\n"}) {
        const Handle h = open(handles, "LPT1");
        ASSERT_GT(h, 0);
        EXPECT_TRUE(handles.WriteFile(h, part, 5, nullptr, nullptr));
        EXPECT_TRUE(handles.CloseHandle(h));
    }
    EXPECT_EQ(testing_support::TempDir::read(file), "head\nbody\nfoot\n");
}

TEST_F(PortHandlesTest, HandlesNotGivenOutAreRefused) {
    PortHandles handles(map_with("COM1", pty_.path()));
    const char byte = 'x';
    // Handles never issued are refused, including small numbers that could match ordinary
    // descriptors. written is reset to 0 even when the write fails.
    for (Handle h : {kInvalidHandle, 0, 1, 2, 0x100}) {
        std::uint32_t written = 7;
        EXPECT_FALSE(handles.WriteFile(h, &byte, 1, &written, nullptr)) << h;
        EXPECT_EQ(written, 0u);
        EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
        EXPECT_FALSE(handles.CloseHandle(h)) << h;
    }
    const Handle h = open(handles, "COM1");
    ASSERT_TRUE(handles.CloseHandle(h));
    // A closed handle counts as unknown, so a second close fails.
    EXPECT_FALSE(handles.CloseHandle(h)) << "a handle closes once";
}

// COM2 maps to an empty path, so opening it fails and the tap records that. The open line keeps
// the name as passed (com1), while later lines use the map's spelling COM1. Write lines show the
// bytes in hex and are empty for a zero-length write.
TEST_F(PortHandlesTest, LiveHandlesTellTheirPortAndTheTapRecordsEachAct) {
    EventTap tap;
    DeviceMap map = map_with("COM1", pty_.path());
    map.set("COM2", "");
    PortHandles handles(map, DevicePort::kDefaultWriteTimeoutMs, &tap);
    const Handle h = open(handles, "com1");
    ASSERT_GT(h, 0);
    EXPECT_EQ(handles.port_name(h), "COM1");
    // h + 4 was never issued, so it has no port name.
    EXPECT_EQ(handles.port_name(h + 4), "") << "never given out";
    EXPECT_EQ(open(handles, "COM2"), kInvalidHandle);
    EXPECT_TRUE(handles.WriteFile(h, "\x1b\x00\xff", 3, nullptr, nullptr));
    EXPECT_TRUE(handles.WriteFile(h, "", 0, nullptr, nullptr));
    ASSERT_TRUE(handles.CloseHandle(h));
    EXPECT_EQ(handles.port_name(h), "") << "closed";
    EXPECT_EQ(tap.text(), "open com1\nopen COM2 failed\nwrite COM1: 1B 00 FF\nwrite COM1: \nclose COM1\n");
}

TEST_F(PortHandlesTest, DeadDeviceCannotHangTheCaller) {
    // Nobody reads the pty: its buffer fills and the writes must give up.
    PortHandles handles(map_with("COM1", pty_.path()), 100);
    // The 100 passed above replaces DevicePort::kDefaultWriteTimeoutMs. A one-megabyte block is
    // more than the unread pty takes, so WriteFile gives up with kErrorTimeout after writing part
    // of it. From then on the handle refuses writes at once, but it can still be closed.
    const Handle h = open(handles, "COM1");
    ASSERT_GT(h, 0);
    const std::string block(1 << 20, 'x');
    std::uint32_t written = 0;
    EXPECT_FALSE(handles.WriteFile(h, block.data(), static_cast<std::uint32_t>(block.size()), &written, nullptr));
    EXPECT_EQ(GetLastError(), kErrorTimeout);
    EXPECT_LT(written, block.size());
    EXPECT_FALSE(handles.WriteFile(h, "y", 1, &written, nullptr)) << "later writes fail at once";
    EXPECT_TRUE(handles.CloseHandle(h));
}

}  // namespace
}  // namespace tollmere

namespace tollmere {
namespace {

TEST(DevicePort, MissingDeviceNodesAreNeverCreated) {
    // The process id keeps concurrent runs from sharing a path. open_path must report
    // file-not-found and must not leave a node behind.
    const std::string path = "/dev/tollmere-test-no-such-port-" + std::to_string(getpid());
    EXPECT_EQ(DevicePort::open_path(path, false), nullptr);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace tollmere
