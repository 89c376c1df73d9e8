// Putting a file's new content in place, both ways: a write the disk cuts short leaves the old
// bytes and nothing beside them, and the same call goes through once there is room.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "testing/plain/temp_dir.h"
#include "testing/small_filesystem.h"
#include "tollmere/base/file_replacement.h"

namespace tollmere {
namespace {

namespace fs = std::filesystem;

struct Routine {
    const char* name;
    bool (*put)(const fs::path&, std::string_view, std::string&);
};

const Routine kRoutines[] = {{"replace_file", replace_file}, {"rewrite_in_place", rewrite_in_place}};

// Longer than a page, so the new content needs room the old one never had.
const std::string kOld(100, 'o');
const std::string kNew(3 * 4096 + 10, 'n');

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

fs::perms mode_of(const fs::path& file) { return fs::status(file).permissions(); }

// Whether the file holds exactly `bytes`; on a mismatch says how long it is and what it starts
// with rather than dumping kilobytes.
::testing::AssertionResult holds(const fs::path& file, const std::string& bytes) {
    const std::string got = testing_support::TempDir::read(file);
    if (got == bytes) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << file.filename() << " holds " << got.size() << " bytes starting \""
                                         << got.substr(0, 8) << "\", not " << bytes.size() << " starting \""
                                         << bytes.substr(0, 8) << "\"";
}

// The call in a child whose files may not grow past `limit` bytes, as a disk that fills up on
// the write would: 0 when it refused with a reason, 1 when it said it succeeded, 2 when it
// refused without one.
int put_with_size_limit(const Routine& r, const fs::path& file, rlim_t limit) {
    const pid_t child = fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit size {limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &size);
        std::string error;
        const bool ok = r.put(file, kNew, error);
        _exit(ok ? 1 : error.empty() ? 2 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FileReplacement, WriteCutShortKeepsTheOldBytes) {
    for (const Routine& r : kRoutines) {
        SCOPED_TRACE(r.name);
        testing_support::TempDir dir;
        const fs::path file = dir.write("counts.dbf", kOld);
        fs::permissions(file, fs::perms(0640));

        EXPECT_EQ(put_with_size_limit(r, file, 4096), 0);
        EXPECT_TRUE(holds(file, kOld));
        EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"counts.dbf"});

        std::string error;
        EXPECT_TRUE(r.put(file, kNew, error)) << error;
        EXPECT_TRUE(holds(file, kNew));
        EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"counts.dbf"});
        EXPECT_EQ(mode_of(file), fs::perms(0640));
    }
}

TEST(FileReplacement, FullDiskKeepsTheOldBytes) {
    for (const Routine& r : kRoutines) {
        SCOPED_TRACE(r.name);
        testing_support::SmallFilesystem disk(64 * 1024);
        if (!disk.mounted()) GTEST_SKIP() << disk.why_not() << "; WriteCutShortKeepsTheOldBytes shows the same fault";
        const fs::path file = disk.path() / "counts.dbf";
        {
            std::string error;
            ASSERT_TRUE(replace_file(file, kOld, error)) << error;
        }
        disk.fill();
        const std::set<std::string> before = names_in(disk.path());

        std::string error;
        EXPECT_FALSE(r.put(file, kNew, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(holds(file, kOld));
        EXPECT_EQ(names_in(disk.path()), before);

        disk.free();
        EXPECT_TRUE(r.put(file, kNew, error)) << error;
        EXPECT_TRUE(holds(file, kNew));
    }
}

}  // namespace
}  // namespace tollmere
