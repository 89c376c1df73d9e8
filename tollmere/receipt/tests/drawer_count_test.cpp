// The drawer-opening count file, read back with shapelib as any dBase reader would.
#include <gtest/gtest.h>
#include <shapefil.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "testing/plain/temp_dir.h"
#include "testing/small_filesystem.h"
#include "tollmere/base/charset.h"
#include "tollmere/receipt/drawer_count.h"

namespace tollmere {
namespace {

namespace fs = std::filesystem;

struct CountRow {
    std::string date, cashier;
    int number;  // -1 for an empty count
    bool operator==(const CountRow&) const = default;
};

std::vector<CountRow> read_counts(const fs::path& path) {
    std::vector<CountRow> rows;
    DBFHandle dbf = DBFOpen(path.c_str(), "rb");
    if (!dbf) {
        ADD_FAILURE() << "not a dBase file: " << path;
        return rows;
    }
    const int date = DBFGetFieldIndex(dbf, "oper_date");
    const int cashier = DBFGetFieldIndex(dbf, "cashier_id");
    const int number = DBFGetFieldIndex(dbf, "open_numbe");  // dBase names hold ten characters
    EXPECT_GE(date, 0);
    EXPECT_GE(cashier, 0);
    EXPECT_GE(number, 0);
    for (int i = 0; i < DBFGetRecordCount(dbf); ++i) {
        // Each read reuses shapelib's one buffer: copy before the next.
        const std::string d = DBFReadStringAttribute(dbf, i, date);
        const std::string c = DBFReadStringAttribute(dbf, i, cashier);
        rows.push_back({d, c, DBFIsAttributeNULL(dbf, i, number) ? -1 : DBFReadIntegerAttribute(dbf, i, number)});
    }
    DBFClose(dbf);
    return rows;
}

// Files of the folder whose names end so: a temporary left behind is a fault.
int files_ending(const fs::path& folder, const std::string& ending) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0) ++n;
    }
    return n;
}

class DrawerCount : public ::testing::Test {
protected:
    CountResult count(const std::string& cashier) { return add_drawer_opening(layouts_, clock_, file_, cashier); }
    CountResult count_in(const fs::path& file, const std::string& cashier) {
        return add_drawer_opening(layouts_, clock_, file.string(), cashier);
    }
    // A count that is not made leaves the file as it was and says so in one stderr line.
    void expect_not_counted(const fs::path& file, CountResult expected, const std::string& what,
                            const std::function<CountResult()>& make_count) {
        const std::string before = testing_support::TempDir::read(file);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(make_count(), expected) << what;
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing_support::TempDir::read(file), before) << what;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << what << ": " << said;
        EXPECT_NE(said.find(tollmere::gbk_to_utf8("的开钱箱次数未记录:")), std::string::npos) << what << ": " << said;
        EXPECT_EQ(files_ending(file.parent_path(), ".tmp"), 0) << what;
    }

    // A count made by a child process, as `account` (a user of `group`, umask 002) where one is
    // given, under `file_size_limit` where one is given: its result.
    struct Account {
        uid_t user;
        gid_t group;
    };
    CountResult count_in_child(const fs::path& file, const std::string& cashier,
                               std::optional<Account> account = std::nullopt,
                               std::optional<rlim_t> file_size_limit = std::nullopt) {
        const pid_t child = fork();
        if (child == 0) {
            const gid_t group = account ? account->group : 0;
            const uid_t user = account ? account->user : 0;
            if (account && (::setgroups(0, nullptr) != 0 || ::setresgid(group, group, group) != 0 ||
                            ::setresuid(user, user, user) != 0))
                _exit(99);
            ::umask(002);
            if (file_size_limit) {
                ::signal(SIGXFSZ, SIG_IGN);
                const struct rlimit limit {*file_size_limit, *file_size_limit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            _exit(int(count_in(file, cashier)));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? CountResult(WEXITSTATUS(status)) : CountResult(-1);
    }

    testing_support::TempDir temp_;
    LayoutRegistry layouts_;
    FakeClock clock_;
    std::string file_ = (temp_ / "opendrawer.dbf").string();
};

TEST_F(DrawerCount, CountsPerCashierAndDay) {
    EXPECT_EQ(count("007"), CountResult::Counted);
    EXPECT_EQ(read_counts(file_), (std::vector<CountRow>{{"2026-01-02", "007", 1}}));
    EXPECT_EQ(count("007"), CountResult::Counted);
    EXPECT_EQ(count("012"), CountResult::Counted);
    clock_.set_now(DateTime::from_parts(2026, 1, 3, 8, 0, 0));
    EXPECT_EQ(count("007"), CountResult::Counted);
    EXPECT_EQ(read_counts(file_), (std::vector<CountRow>{{"2026-01-02", "007", 2},
                                                         {"2026-01-02", "012", 1},
                                                         {"2026-01-03", "007", 1}}));
    const std::string header = testing_support::TempDir::read(file_).substr(0, 4);
    EXPECT_EQ(header, std::string("\x03\x7e\x01\x03", 4));  // last updated 2026-01-03
    EXPECT_EQ(files_ending(temp_.path(), ".tmp"), 0);
}

TEST_F(DrawerCount, TemporariesOfKilledSavesAreRemoved) {
    pid_t gone = fork();  // a process that has ended: its number names no one
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    const std::string stale = "opendrawer.dbf." + std::to_string(gone) + ".tmp";
    const std::string running = "opendrawer.dbf." + std::to_string(getppid()) + ".tmp";
    for (const std::string& name : {stale, running, std::string("opendrawer.dbf.x1.tmp"),
                                    std::string("other.dbf." + std::to_string(gone) + ".tmp")})
        temp_.write(name, "half a file");
    EXPECT_EQ(count("007"), CountResult::Counted);
    EXPECT_FALSE(fs::exists(temp_ / stale));
    EXPECT_TRUE(fs::exists(temp_ / running));  // a save that may still be under way
    EXPECT_TRUE(fs::exists(temp_ / "opendrawer.dbf.x1.tmp"));
    EXPECT_TRUE(fs::exists(temp_ / ("other.dbf." + std::to_string(gone) + ".tmp")));
}

TEST_F(DrawerCount, DamagedFilesAreLeftByteForByte) {
    for (int i = 0; i < 5; ++i) ASSERT_EQ(count("K"), CountResult::Counted);
    const std::string sound = testing_support::TempDir::read(file_);
    ASSERT_EQ(read_counts(file_), (std::vector<CountRow>{{"2026-01-02", "K", 5}}));
    auto with = [&](std::size_t at, std::string bytes) { return std::string(sound).replace(at, bytes.size(), bytes); };

    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut short", sound.substr(0, sound.size() - 30)},
        {"1,000 records claimed in a file of one", with(4, std::string("\xe8\x03\x00\x00", 4))},
        {"no record claimed in a file of one", with(4, std::string(4, '\0'))},
        {"a record length the fields do not make", with(10, std::string(1, char(sound[10] + 1)))},
        {"an empty file", ""},
        {"a file of another format", std::string("SQLite format 3\0", 16) + std::string(84, '\0')},
        {"plain text", "this is not a dBase file, but it holds somebody's counts"},
    };
    for (const auto& c : cases) {
        temp_.write("opendrawer.dbf", c.bytes);
        expect_not_counted(file_, CountResult::Unreadable, c.what, [&] { return count("K"); });
    }
}

// A sound dBase file of other fields is another table's, or holds fields a count would drop
// in writing the file anew: it is foreign, and left as it is.
TEST_F(DrawerCount, FilesOfOtherFieldsAreLeftByteForByte) {
    struct Field {
        const char* name;
        DBFFieldType type;
        int width;
    };
    const Field date{"oper_date", FTString, 10}, cashier{"cashier_id", FTString, 32},
        number{"open_numbe", FTInteger, 10}, other{"other1", FTString, 20};
    const struct {
        const char* what;
        std::vector<Field> fields;
    } cases[] = {
        {"another table", {{"dish_name", FTString, 20}, {"price", FTDouble, 12}}},
        {"one field more", {date, cashier, number, other, {"remark", FTString, 20}}},
        {"one field less", {date, cashier, number}},
        {"a count kept as text", {date, cashier, {"open_numbe", FTString, 10}, other}},
        {"a count with places", {date, cashier, {"open_numbe", FTDouble, 10}, other}},
        {"ids wider than a count keeps", {date, {"cashier_id", FTString, 40}, number, other}},
    };
    for (const auto& c : cases) {
        DBFHandle dbf = DBFCreate(file_.c_str());
        ASSERT_NE(dbf, nullptr);
        for (const Field& f : c.fields) DBFAddField(dbf, f.name, f.type, f.width, f.type == FTDouble ? 2 : 0);
        for (std::size_t i = 0; i < c.fields.size(); ++i)
            DBFWriteStringAttribute(dbf, 0, int(i), c.fields[i].type == FTString ? "2026-01-02" : "3");
        DBFClose(dbf);
        expect_not_counted(file_, CountResult::Unreadable, c.what, [&] { return count("007"); });
    }
}

// The file is dBase whatever its name says: it is read as dBase and written as dBase, and a
// file of another kind at that name is somebody else's.
TEST_F(DrawerCount, AnyNameIsADbaseFile) {
    const fs::path file = temp_ / "counts.dat";
    for (int i = 0; i < 3; ++i) ASSERT_EQ(count_in(file, "007"), CountResult::Counted);
    fs::copy_file(file, temp_ / "copy.dbf");  // shapelib opens only names that end so
    EXPECT_EQ(read_counts(temp_ / "copy.dbf"), (std::vector<CountRow>{{"2026-01-02", "007", 3}}));

    const fs::path text = temp_.write("counts.txt", "2026-01-02\t007\t5\t\r\n");
    expect_not_counted(text, CountResult::Unreadable, "tab-separated text", [&] { return count_in(text, "007"); });
}

// A name that leads to a FIFO, a device or a folder is refused before anything is made beside
// what it leads to.
TEST_F(DrawerCount, LinksToWhatIsNoFileMakeNothing) {
    const fs::path elsewhere = temp_ / "elsewhere";
    fs::create_directory(elsewhere);
    ASSERT_EQ(::mkfifo((elsewhere / "fifo").c_str(), 0666), 0);
    fs::create_directory(elsewhere / "folder");
    for (const char* name : {"fifo", "folder"}) {
        const fs::path link = temp_ / (std::string(name) + ".dbf");
        fs::create_symlink(elsewhere / name, link);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(count_in(link, "007"), CountResult::Unreadable) << name;
        EXPECT_NE(::testing::internal::GetCapturedStderr().find(tollmere::gbk_to_utf8("不是普通文件")), std::string::npos) << name;
        EXPECT_FALSE(fs::exists(elsewhere / (std::string(name) + ".lock"))) << name;
    }
}

TEST_F(DrawerCount, EmptyCountStaysEmpty) {
    DBFHandle dbf = DBFCreate(file_.c_str());
    ASSERT_NE(dbf, nullptr);
    DBFAddField(dbf, "oper_date", FTString, 10, 0);
    DBFAddField(dbf, "cashier_id", FTString, 20, 0);
    DBFAddField(dbf, "open_numbe", FTInteger, 10, 0);
    DBFAddField(dbf, "other1", FTString, 20, 0);
    DBFWriteStringAttribute(dbf, 0, 0, "2026-01-02");
    DBFWriteStringAttribute(dbf, 0, 1, "007");
    DBFWriteNULLAttribute(dbf, 0, 2);
    DBFWriteStringAttribute(dbf, 0, 3, "");
    DBFClose(dbf);
    EXPECT_EQ(count("007"), CountResult::Counted);
    EXPECT_EQ(read_counts(file_), (std::vector<CountRow>{{"2026-01-02", "007", -1}}));
}

// Ids as a database's fixed-width columns give them, and ids longer than the field: whatever
// is stored of an id is what the next count matches, so each cashier keeps one row a day.
TEST_F(DrawerCount, PaddedAndLongIdsKeepOneRowADay) {
    const std::string forty = "0123456789012345678901234567890123456789";
    std::string wide = "A";  // then 16 two-byte characters: the 32nd byte is a lead byte
    for (int i = 0; i < 16; ++i) wide += "收";
    const struct {
        const char* what;
        std::vector<std::string> ids;
        std::string stored;  // as shapelib reads it
    } cases[] = {
        {"trailing blanks", {"007 ", "007 ", "007"}, "007"},
        {"a leading blank", {" 007", " 007", " 007"}, "007"},  // shapelib trims both ends
        {"40 bytes", {forty, forty, forty.substr(0, 32)}, forty.substr(0, 32)},
        {"a character at the cut", {wide, wide, wide.substr(0, 31)}, wide.substr(0, 31)},
        {"a NUL byte", {std::string("007\0a", 5), std::string("007\0b", 5), "007"}, "007"},
    };
    for (const auto& c : cases) {
        const fs::path file = temp_ / (std::string(c.what) + ".dbf");
        for (const std::string& id : c.ids) EXPECT_EQ(count_in(file, id), CountResult::Counted) << c.what;
        EXPECT_EQ(read_counts(file), (std::vector<CountRow>{{"2026-01-02", c.stored, 3}})) << c.what;
    }
    // A leading blank is part of the id: it is not the id without it.
    const fs::path file = temp_ / "leading.dbf";
    EXPECT_EQ(count_in(file, " 007"), CountResult::Counted);
    EXPECT_EQ(count_in(file, "007"), CountResult::Counted);
    EXPECT_EQ(read_counts(file).size(), 2u);
}

TEST_F(DrawerCount, ConcurrentCountsLoseNothing) {
    constexpr int kThreads = 4, kEach = 10;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this] {
            for (int i = 0; i < kEach; ++i) EXPECT_EQ(count("007"), CountResult::Counted);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(read_counts(file_), (std::vector<CountRow>{{"2026-01-02", "007", kThreads * kEach}}));
}

TEST_F(DrawerCount, UnwritableFolderCountsNothing) {
    file_ = (temp_ / "missing-folder" / "opendrawer.dbf").string();
    EXPECT_EQ(count("007"), CountResult::Unwritable);
}

// The count goes where the name leads and the file stays what it was: a link stays a link to
// the file it names, a shared file keeps its mode (and its owner where a foreign owner can be
// given at all), and a read-only file is not counted, not even by the superuser.
TEST_F(DrawerCount, ReplacementKeepsWhatTheFileIs) {
    fs::create_directory(temp_ / "real");
    const fs::path target = temp_ / "real" / "counts.dbf";
    fs::create_symlink("real/counts.dbf", file_);
    EXPECT_EQ(count("007"), CountResult::Counted);
    EXPECT_EQ(count("007"), CountResult::Counted);
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_EQ(read_counts(target), (std::vector<CountRow>{{"2026-01-02", "007", 2}}));
    EXPECT_EQ(files_ending(temp_.path(), ".lock"), 0);  // the lock lies beside the target

    const bool foreign_owner = ::geteuid() == 0;
    for (const fs::perms mode : {fs::perms(0664), fs::perms(0444)}) {
        const std::string what = "mode " + std::to_string(int(mode));
        fs::permissions(target, mode);
        if (foreign_owner) {
            ASSERT_EQ(::chown(target.c_str(), 4321, 4321), 0);
        }
        const bool read_only = (mode & fs::perms::owner_write) == fs::perms::none;
        if (read_only) {
            expect_not_counted(target, CountResult::Unwritable, what, [&] { return count("007"); });
        } else {
            EXPECT_EQ(count("007"), CountResult::Counted) << what;
            EXPECT_EQ(read_counts(target), (std::vector<CountRow>{{"2026-01-02", "007", 3}})) << what;
        }
        struct stat after {};
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, unsigned(mode)) << what;
        if (foreign_owner) {
            EXPECT_EQ(after.st_uid, 4321u) << what;
            EXPECT_EQ(after.st_gid, 4321u) << what;
        }
    }
}

// Accounts for the tests that count as someone other than the superuser.
constexpr gid_t kCashiers = 4300;
constexpr uid_t kFirstCashier = 4301, kSecondCashier = 4302;

// Two cashier accounts of one group share a count file (0664) in a folder of that group
// (2775): each one's opening is counted, whichever of them counted first.
TEST_F(DrawerCount, EveryAccountOfTheGroupCounts) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to count as other accounts";
    fs::permissions(temp_.path(), fs::perms(0755));
    const fs::path shared = temp_ / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chown(shared.c_str(), 0, kCashiers), 0);
    fs::permissions(shared, fs::perms(02775));
    const fs::path file = shared / "opendrawer.dbf";
    for (int round = 0; round < 2; ++round)
        for (const uid_t cashier : {kFirstCashier, kSecondCashier})
            EXPECT_EQ(count_in_child(file, "007", Account{cashier, kCashiers}), CountResult::Counted)
                << "account " << cashier << ", round " << round;
    EXPECT_EQ(read_counts(file), (std::vector<CountRow>{{"2026-01-02", "007", 4}}));
}

// The program's own folder, which only the superuser writes, with a count file a cashier may
// write: the count is written over the file itself, nothing is made beside it, and counts that
// rename a new file over it (the superuser's) and counts in place lose none of one another.
// A write that fails in place puts the old bytes back.
TEST_F(DrawerCount, FileWritableInAFolderThatIsNotCountsInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to count as another account";
    fs::permissions(temp_.path(), fs::perms(0755));
    const fs::path folder = temp_ / "program";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms(0755));
    const fs::path file = folder / "opendrawer.dbf";
    ASSERT_EQ(count_in(file, "007"), CountResult::Counted);
    fs::remove(folder / "opendrawer.dbf.lock");
    ASSERT_EQ(::chown(file.c_str(), kFirstCashier, kCashiers), 0);
    const Account cashier{kFirstCashier, kCashiers};

    EXPECT_EQ(count_in_child(file, "007", cashier), CountResult::Counted);
    EXPECT_EQ(read_counts(file), (std::vector<CountRow>{{"2026-01-02", "007", 2}}));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    const rlim_t size = rlim_t(fs::file_size(file));
    expect_not_counted(file, CountResult::Unwritable, "write in place cut short",
                       [&] { return count_in_child(file, "012", cashier, size); });

    constexpr int kEach = 10;
    std::vector<pid_t> children;
    for (int c = 0; c < 2; ++c) {
        const pid_t child = fork();
        if (child == 0) {
            bool all = true;
            for (int i = 0; i < kEach; ++i) all = count_in_child(file, "007", cashier) == CountResult::Counted && all;
            _exit(all ? 0 : 1);
        }
        children.push_back(child);
    }
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(count_in(file, "007"), CountResult::Counted);
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(read_counts(file), (std::vector<CountRow>{{"2026-01-02", "007", 2 + 3 * kEach}}));
}

// A disk that fills up under the save: the old file stays whole and readable, and once there
// is room again the next count goes on from it.
TEST_F(DrawerCount, FullDiskKeepsTheOldFile) {
    testing_support::SmallFilesystem disk(64 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why_not() << "; WriteCutShortKeepsTheOldFile shows the same fault";
    const fs::path file = disk.path() / "opendrawer.dbf";
    for (int i = 0; i < 5; ++i) ASSERT_EQ(count_in(file, "K"), CountResult::Counted);
    disk.fill();
    expect_not_counted(file, CountResult::Unwritable, "full disk", [&] { return count_in(file, "K"); });
    disk.free();
    EXPECT_EQ(count_in(file, "K"), CountResult::Counted);
    EXPECT_EQ(read_counts(file), (std::vector<CountRow>{{"2026-01-02", "K", 6}}));
}

// The same fault without a disk of our own: a file-size limit one byte short of the new file
// makes its last write fail, as a disk that fills up on it would.
TEST_F(DrawerCount, WriteCutShortKeepsTheOldFile) {
    for (int i = 0; i < 5; ++i) ASSERT_EQ(count("K"), CountResult::Counted);
    const rlim_t size = rlim_t(fs::file_size(file_));
    expect_not_counted(file_, CountResult::Unwritable, "write cut short",
                       [&] { return count_in_child(file_, "K", std::nullopt, size - 1); });
    EXPECT_EQ(count("K"), CountResult::Counted);
    EXPECT_EQ(read_counts(file_), (std::vector<CountRow>{{"2026-01-02", "K", 6}}));
}

}  // namespace
}  // namespace tollmere
