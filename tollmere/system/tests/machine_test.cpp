/*
 * Tests the machine identity, clock, directory and error-code calls. The name calls are checked
 * against computer_name and user_name, including how they report buffer sizes. LocalClock gets a
 * recording setter, so times can be checked without changing the system clock. The directory tests
 * run in a temporary folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "testing/plain/temp_dir.h"
#include "tollmere/system/directory.h"
#include "tollmere/system/local_clock.h"
#include "tollmere/system/machine_identity.h"
#include "tollmere/system/win32.h"

namespace tollmere {
namespace {

TEST(MachineIdentity, ComputerNameIsTheShortHostNameUpperCased) {
    const std::string name = computer_name();
    // A computer name has at most 15 characters, no domain part and no lowercase ASCII letters.
    EXPECT_LE(name.size(), 15u);
    EXPECT_EQ(name.find('.'), std::string::npos);
    for (char c : name) EXPECT_FALSE(c >= 'a' && c <= 'z') << name;
    char buffer[41];
    std::uint32_t size = 40;
    ASSERT_TRUE(GetComputerNameA(buffer, &size));
    EXPECT_EQ(std::string(buffer), name);
    // On success, GetComputerNameA reports the length without the terminating NUL.
    EXPECT_EQ(size, name.size());
}

TEST(MachineIdentity, TooSmallBuffersFailAndTellTheSizeNeeded) {
    const std::string user = user_name();
    ASSERT_FALSE(user.empty());
    char buffer[251];
    std::uint32_t size = 250;
    ASSERT_TRUE(GetUserNameA(buffer, &size));
    EXPECT_EQ(std::string(buffer), user);
    // GetUserNameA instead reports the length including the NUL.
    EXPECT_EQ(size, user.size() + 1);
    size = 0;
    EXPECT_FALSE(GetUserNameA(buffer, &size));
    EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
    // With size 0 the call fails and sets kErrorInsufficientBuffer, but still writes back the size
    // needed.
    EXPECT_EQ(size, user.size() + 1);
    const std::string computer = computer_name();
    size = static_cast<std::uint32_t>(computer.size());  // no room for the NUL
    EXPECT_FALSE(GetComputerNameA(buffer, &size));
    // The computer name call fails with a different code, kErrorBufferOverflow, when the buffer
    // has no room for the NUL.
    EXPECT_EQ(GetLastError(), kErrorBufferOverflow);
}

TEST(LocalClock, CheckedTimesReachTheSetter) {
    std::vector<SystemTime> set;
    LocalClock clock([&](const SystemTime& t) {
        set.push_back(t);
        return true;
    });
    // This is 29 February 2024 at 13:05:09; 2024 is a leap year, so the day passes the check.
    const SystemTime leap_day{2024, 2, 0, 29, 13, 5, 9, 0};
    EXPECT_TRUE(clock.SetLocalTime(&leap_day));
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].wYear, 2024);
    EXPECT_EQ(set[0].wDay, 29);
    EXPECT_EQ(set[0].wSecond, 9);
    const SystemTime refused[] = {
        {2023, 2, 0, 29, 0, 0, 0, 0}, {2024, 13, 0, 1, 0, 0, 0, 0}, {2024, 4, 0, 31, 0, 0, 0, 0},
        {2024, 1, 0, 0, 0, 0, 0, 0},  {2024, 1, 0, 1, 24, 0, 0, 0}, {2024, 1, 0, 1, 0, 60, 0, 0},
        {1600, 1, 0, 1, 0, 0, 0, 0},
    };
    // The refused times are 29 February in a non-leap year, month 13, 31 April, day 0, hour 24,
    // minute 60 and year 1600. Each sets kErrorInvalidParameter and none reaches the setter.
    for (const auto& t : refused) {
        EXPECT_FALSE(clock.SetLocalTime(&t)) << t.wYear << "-" << t.wMonth << "-" << t.wDay;
        EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    }
    EXPECT_FALSE(clock.SetLocalTime(nullptr));
    // A null time also fails, and the setter has still been called only for the leap day.
    EXPECT_EQ(set.size(), 1u);
}

TEST(LocalClock, SetterRefusalIsTheResult) {
    LocalClock clock([](const SystemTime&) { return false; });
    const SystemTime t{2024, 1, 0, 1, 0, 0, 0, 0};
    // When the setter returns false, SetLocalTime returns false too.
    EXPECT_FALSE(clock.SetLocalTime(&t));
}

TEST(Directory, CreatesOnlyTheLastPart) {
    testing_support::TempDir dir;
    const std::string fresh = (dir / "new").string();
    EXPECT_TRUE(CreateDirectoryA(fresh.c_str(), nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(fresh));
    // A second create of the same folder fails with kErrorAlreadyExists.
    EXPECT_FALSE(CreateDirectoryA(fresh.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
    const std::string deep = (dir / "a" / "b").string();
    // Missing parent folders are not created; the call fails with kErrorPathNotFound.
    EXPECT_FALSE(CreateDirectoryA(deep.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);
    EXPECT_FALSE(CreateDirectoryA("", nullptr));
}

TEST(Directory, ChineseNamesBecomeUtf8OnDisk) {
    testing_support::TempDir dir;
    const std::string gbk = dir.path().string() + "/账单";  // GBK bytes in the binary
    ASSERT_TRUE(CreateDirectoryA(gbk.c_str(), nullptr));
    // The GBK name from the source is converted, so the folder on disk carries the UTF-8 spelling.
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / u8"账单"));
}

}  // namespace
}  // namespace tollmere
