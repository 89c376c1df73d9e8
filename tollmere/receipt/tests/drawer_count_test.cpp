// The drawer-opening count file, read back with shapelib as any dBase reader would.
#include <gtest/gtest.h>
#include <shapefil.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <thread>
#include <vector>

#include "testing/plain/temp_dir.h"
#include "tollmere/receipt/drawer_count.h"

namespace tollmere {
namespace {

struct CountRow {
    std::string date, cashier;
    int number;  // -1 for an empty count
    bool operator==(const CountRow&) const = default;
};

std::vector<CountRow> read_counts(const std::string& path) {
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
    for (int i = 0; i < DBFGetRecordCount(dbf); ++i)
        rows.push_back({DBFReadStringAttribute(dbf, i, date), DBFReadStringAttribute(dbf, i, cashier),
                        DBFIsAttributeNULL(dbf, i, number) ? -1 : DBFReadIntegerAttribute(dbf, i, number)});
    DBFClose(dbf);
    return rows;
}

class DrawerCount : public ::testing::Test {
protected:
    CountResult count(const std::string& cashier, const std::string& day = "2026-01-02") {
        return add_drawer_opening(layouts_, file_, cashier, day);
    }
    testing_support::TempDir temp_;
    LayoutRegistry layouts_;
    std::string file_ = (temp_ / "opendrawer.dbf").string();
};

TEST_F(DrawerCount, CountsPerCashierAndDay) {
    EXPECT_EQ(count("007"), CountResult::Counted);
    EXPECT_EQ(read_counts(file_), (std::vector<CountRow>{{"2026-01-02", "007", 1}}));
    EXPECT_EQ(count("007"), CountResult::Counted);
    EXPECT_EQ(count("012"), CountResult::Counted);
    EXPECT_EQ(count("007", "2026-01-03"), CountResult::Counted);
    EXPECT_EQ(read_counts(file_), (std::vector<CountRow>{{"2026-01-02", "007", 2},
                                                         {"2026-01-02", "012", 1},
                                                         {"2026-01-03", "007", 1}}));
    // No temporary file is left beside the count file.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temp_.path()))
        if (entry.path().extension() == ".tmp") ++files;
    EXPECT_EQ(files, 0);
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
    EXPECT_FALSE(std::filesystem::exists(temp_ / stale));
    EXPECT_TRUE(std::filesystem::exists(temp_ / running));  // a save that may still be under way
    EXPECT_TRUE(std::filesystem::exists(temp_ / "opendrawer.dbf.x1.tmp"));
    EXPECT_TRUE(std::filesystem::exists(temp_ / ("other.dbf." + std::to_string(gone) + ".tmp")));
}

TEST_F(DrawerCount, DamagedOrUnreadableFileIsLeftAsItIs) {
    const std::string damaged = "this is not a dBase file, but it holds somebody's counts";
    temp_.write("opendrawer.dbf", damaged);
    EXPECT_EQ(count("007"), CountResult::Unreadable);
    EXPECT_EQ(testing_support::TempDir::read(file_), damaged);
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

}  // namespace
}  // namespace tollmere
