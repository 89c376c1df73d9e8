/*
 * Checks PackageTables, which reads the category, dish, user and password files of a folder and
 * turns them into packets: a four-byte code followed by records. The fixture writes those files as
 * CRLF lines and builds tables whose line lengths and trailing flag bytes each test chooses. The
 * tests trace how records are grouped: ten category, dish or user records per packet, and one
 * password line per packet. They also cover the records kept without their flag bytes, the
 * flag-selected YCL, KJCP and YCP packets, and the stop statuses for bad tables. Two limits are
 * checked as well: a packet must fit one frame, and its header must not hold the head pair.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "gateway/download/table_packager.h"
#include "gateway/frame/frame_codec.h"
#include "testing/plain/temp_dir.h"

namespace zentor {
namespace {

using Lines = std::vector<std::string>;

class TablePackager : public ::testing::Test {
protected:
    // Binary mode writes each "\r\n" exactly as given. Every line, the last one included, ends
    // with it, and an empty list gives an empty file.
    void Write(const std::filesystem::path& file, const Lines& lines) {
        std::ofstream out(file, std::ios::binary);
        for (const auto& l : lines) out << l << "\r\n";
    }
    // n lines of `len` bytes: a running number, padding, and `flags` at the end.
    static Lines Table(size_t n, size_t len, const std::vector<std::string>& flags = {}) {
        Lines lines;
        for (size_t i = 0; i < n; ++i) {
            // Only the first flags.size() lines get a flag.
            std::string f = i < flags.size() ? flags[i] : "";
            std::string l = std::to_string(i + 1);
            // The padding letter cycles from a to z by line index, so neighbouring records differ.
            // Table(3, 15, {"1","0","1"}) gives "1"+13 'a'+"1", "2"+13 'b'+"0" and "3"+13 'c'+"1".
            l += std::string(len - l.size() - f.size(), 'a' + static_cast<char>(i % 26));
            lines.push_back(l + f);
        }
        return lines;
    }
    // Default switches turn on all four tables, as the full header shows.
    DownloadPackage Run() { return PackageTables(dir.path(), DownloadSwitches{}); }

    testing_support::TempDir dir;
};

TEST_F(TablePackager, MissingDishTableStopsWithItsStatus) {
    Write(CategoryFile(dir.path()), Table(3, 15, {"1", "0", "1"}));
    auto p = Run();
    EXPECT_FALSE(p.ok);
    // With only the category file present the run stops on the dish table and keeps no packets.
    EXPECT_EQ(p.error, std::string("菜品表文件不存在,下载停止！"));
    EXPECT_TRUE(p.packets.empty());
}

TEST_F(TablePackager, FullDownload) {
    const Lines cats = Table(3, 15, {"1", "0", "1"});
    const Lines dishes = Table(12, 50);
    Write(CategoryFile(dir.path()), cats);
    Write(DishFile(dir.path()), dishes);
    // Four user lines; each becomes a fixed-width field in YHXX.
    Write(UserFile(dir.path()), {"shop", "tel", "x", "addr"});
    Write(PasswordFile(dir.path()), {"pw1", "pw2"});
    auto p = Run();
    ASSERT_TRUE(p.ok);
    // The header is QBKS followed by each packet code once, in the order the packets come.
    EXPECT_EQ(p.Header(), "QBKSCLB CPB YCL YHXXXGMM");
    // Category lines are 15 bytes here; records keep the first 14 and leave out the flag byte.
    const auto cut = [](const std::string& s) { return s.substr(0, 14); };
    std::string dish10;
    for (int i = 0; i < 10; ++i) dish10 += dishes[i];
    // Twelve 50-byte dishes make one packet of ten and one of two. YCL holds the categories
    // flagged 1, the first and third. The user lines are padded with spaces to 20, 11, 11 and 100
    // bytes, and each password line is its own packet.
    const Lines expected = {
        "CLB " + cut(cats[0]) + cut(cats[1]) + cut(cats[2]),
        "CPB " + dish10,
        "CPB " + dishes[10] + dishes[11],
        "YCL " + cut(cats[0]) + cut(cats[2]),
        "YHXX" + std::string("shop") + std::string(16, ' ') + "tel" + std::string(8, ' ') + "x" +
            std::string(10, ' ') + "addr" + std::string(96, ' '),
        "XGMMpw1",
        "XGMMpw2",
    };
    EXPECT_EQ(p.packets, expected);
}

TEST_F(TablePackager, FlaggedDishTables) {
    // Eleven lines of 52: the first ten quick dishes (flag before the last), the 11th not;
    // lines 2 and 11 go into YCP (last flag).
    std::vector<std::string> flags(11, "10");
    flags[1] = "11";
    flags[10] = "01";
    const Lines dishes = Table(11, 52, flags);
    Write(DishFile(dir.path()), dishes);
    DownloadSwitches sw;
    sw.categories = sw.users = sw.passwords = false;
    auto p = PackageTables(dir.path(), sw);
    ASSERT_TRUE(p.ok);
    // The flag-driven codes follow CPB in the header; "YCP " keeps its trailing space.
    EXPECT_EQ(p.Header(), "QBKSCPB KJCPYCP ");
    std::string quick;
    for (int i = 0; i < 10; ++i) quick += dishes[i].substr(0, 50);
    ASSERT_EQ(p.packets.size(), 2u + 2u + 1u);
    // Ten 52-byte lines give 500 record bytes once their two flag bytes are dropped.
    EXPECT_EQ(p.packets[0].size(), 4u + 500u);  // records without their flags
    EXPECT_EQ(p.packets[2], "KJCP" + quick);
    EXPECT_EQ(p.packets[3], "KJCP");  // the unflagged last line still closes the table
    EXPECT_EQ(p.packets[4], "YCP " + dishes[1].substr(0, 50) + dishes[10].substr(0, 50));
}

TEST_F(TablePackager, NoQuickDishGivesOneEmptyPacket) {
    Write(DishFile(dir.path()), Table(3, 52, {"00", "00", "00"}));
    DownloadSwitches sw;
    sw.categories = sw.users = sw.passwords = false;
    auto p = PackageTables(dir.path(), sw);
    ASSERT_TRUE(p.ok);
    // With no flag set, KJCP and YCP are still sent, each as one packet without records.
    EXPECT_EQ(p.packets, (Lines{"CPB " + Table(3, 52)[0].substr(0, 50) + Table(3, 52)[1].substr(0, 50) +
                                    Table(3, 52)[2].substr(0, 50),
                                "KJCP", "YCP "}));
}

struct ErrorCase {
    const char* name;
    Lines categories;
    Lines dishes;
    std::optional<std::string> error;
};

TEST_F(TablePackager, Errors) {
    Lines short2 = Table(3, 50);
    short2[1].pop_back();
    Lines bad_cat = Table(2, 14);
    bad_cat[1] += "xx";
    const ErrorCase cases[] = {
        {"too many categories", Table(101, 14), Table(1, 50), "菜品类别条数大于所要求的最大下载条数100,下载停止！"},
        {"category line 1", Table(2, 13), Table(1, 50), "菜品类别表第1行格式有错误,下载停止！"},
        {"category line 2", bad_cat, Table(1, 50), "菜品类别表第2行格式有错误,下载停止！"},
        {"too many dishes", Table(1, 14), Table(5001, 50), "菜品条数大于所要求的最大下载条数5000,下载停止！"},
        {"dish line 1", Table(1, 14), Table(1, 51), "菜品表第1行格式有错误,下载停止！"},
        {"dish line 2", Table(1, 14), short2, "菜品表第2行格式有错误,下载停止！"},
        {"empty category file", {}, Table(1, 50), "菜品类别表文件中没有任何行,下载停止！"},
        {"empty dish file", Table(1, 14), {}, "菜品表文件中没有任何行,下载停止！"},
    };
    // Every case rewrites both files in the same folder, so nothing from the previous case
    // remains.
    for (const auto& c : cases) {
        Write(CategoryFile(dir.path()), c.categories);
        Write(DishFile(dir.path()), c.dishes);
        auto p = Run();
        EXPECT_FALSE(p.ok) << c.name;
        EXPECT_EQ(p.error, c.error) << c.name;
    }
}

struct FrameBoundCase {
    const char* name;
    Lines users, passwords;
    std::optional<std::string> error;
    // why holds the detail text given along with the error, and is empty when packaging succeeds.
    const char* why;
};

// A packet is at most one frame's payload (65532 bytes, the four-byte code included).
TEST_F(TablePackager, APacketThatOneFrameCannotCarryStopsThePackaging) {
    const Lines users = {"shop", "tel", "x", "addr"};  // 20 + 11 + 11 + 100 bytes as records
    // Extra lines follow the four fixed ones and enter at their own length, as the size sums below
    // show.
    auto with = [&](std::vector<size_t> sizes) {
        Lines l = users;
        for (size_t n : sizes) l.push_back(std::string(n, 'u'));
        return l;
    };
    const FrameBoundCase cases[] = {
        {"ten user lines of exactly one frame", with({65386 - 5 * 10000, 10000, 10000, 10000, 10000, 10000}), {"pw"},
         std::nullopt, ""},
        {"one byte more", with({65387 - 5 * 10000, 10000, 10000, 10000, 10000, 10000}), {"pw"},
         "用户信息第1至10行超出一个下载包的长度,下载停止！", "第1至10行组成的下载包有65533字节，一帧最多65532字节"},
        {"the second packet of users", with({1, 1, 1, 1, 1, 1, 65529}), {"pw"},
         "用户信息第11行超出一个下载包的长度,下载停止！", "第11行组成的下载包有65533字节，一帧最多65532字节"},
        {"a password of exactly one frame", users, {"pw", std::string(65528, 'p')}, std::nullopt, ""},
        {"a password one byte longer", users, {"pw", std::string(65529, 'p')},
         "管理员密码第2行超出一个下载包的长度,下载停止！", "第2行组成的下载包有65533字节，一帧最多65532字节"},
        // Its LEN would be FF 15, and one record cannot be cut.
        {"a password of 65,294 bytes", users, {std::string(65294, 'p')},
         "管理员密码第1行无法组成终端可读的下载包,下载停止！", "第1行组成的第4个下载包有65298字节，其帧头会含帧头标记FF 15"},
    };
    Write(CategoryFile(dir.path()), Table(1, 14));
    Write(DishFile(dir.path()), Table(1, 50));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(UserFile(dir.path()), c.users);
        Write(PasswordFile(dir.path()), c.passwords);
        auto p = Run();
        EXPECT_EQ(p.ok, !c.error);
        EXPECT_EQ(p.error, c.error);
        EXPECT_EQ(p.why, c.why);
        if (c.error) {
            EXPECT_TRUE(p.packets.empty());
            // failed_file names the file the error came from; rfind at position 0 tests whether
            // the error text starts with that prefix.
            EXPECT_EQ(p.failed_file, c.error->rfind("管理员密码", 0) == 0 ? "管理员密码.txt" : "用户信息.txt");
        }
        // Successful runs also keep every packet within one frame.
        for (const auto& packet : p.packets) EXPECT_LE(packet.size(), 65532u);
    }
}

TEST_F(TablePackager, RecordsKeepTheirWidthsWhenTheirBytesAreNotGbk) {
    // Line 1 of the users is cut to 20 bytes in the middle of 表; a password holds 0xFF.
    Write(UserFile(dir.path()), {std::string(19, 'a') + "表"});
    // The literal is split after \x15 so that '1' is not read as part of the hex escape; the
    // explicit length holds exactly three bytes.
    Write(PasswordFile(dir.path()), {std::string("\xFF\x15" "1", 3)});
    DownloadSwitches sw;
    sw.categories = sw.dishes = false;
    auto p = PackageTables(dir.path(), sw);
    ASSERT_TRUE(p.ok);
    // Each byte that is not valid GBK becomes one '?', so the user record stays 20 bytes and the
    // password 3.
    EXPECT_EQ(p.packets, (Lines{"YHXX" + std::string(19, 'a') + "?", std::string("XGMM?\x15" "1", 7)}));
}

TEST_F(TablePackager, ElevenCategoriesGiveTwoPackets) {
    Write(CategoryFile(dir.path()), Table(11, 14));
    DownloadSwitches sw;
    sw.dishes = sw.users = sw.passwords = false;
    auto p = PackageTables(dir.path(), sw);
    ASSERT_EQ(p.packets.size(), 2u);
    // Ten records of 14 bytes, then the eleventh alone.
    EXPECT_EQ(p.packets[0].size(), 4u + 140u);
    EXPECT_EQ(p.packets[1].size(), 4u + 14u);
}

TEST_F(TablePackager, APacketWhoseHeaderWouldHoldTheHeadPairGoesOneRecordShorter) {
    // Packet 19 goes with SEQ 15: eight dish records of 63 bytes would make its LEN 01 FF.
    const Lines dishes = Table(178, 65, Lines(178, "00"));
    Write(CategoryFile(dir.path()), Table(20, 14));
    Write(DishFile(dir.path()), dishes);
    // The first user packet would be 65,298 bytes: LEN FF 15.
    Write(UserFile(dir.path()), {"shop", "tel", "x", "addr", std::string(10000, 'a'), std::string(10000, 'b'),
                                 std::string(10000, 'c'), std::string(10000, 'd'), std::string(10000, 'e'),
                                 std::string(15152, 'f')});
    Write(PasswordFile(dir.path()), {"pw"});
    auto p = Run();
    ASSERT_TRUE(p.ok) << p.why;
    // At its own sequence number, no packet may have a header that holds the head pair.
    for (size_t i = 0; i < p.packets.size(); ++i) EXPECT_FALSE(HeaderHoldsHead(PacketSeq(i), 1, p.packets[i].size())) << i;
    // 2 category packets, then dishes: packet 19 holds seven records, the eighth goes alone.
    ASSERT_EQ(p.packets.size(), 2u + 19 + 2 + 2 + 1);
    // Concatenates n 63-byte dish records, starting at index first.
    const auto records = [&](size_t first, size_t n) {
        std::string r;
        for (size_t i = first; i < first + n; ++i) r += dishes[i].substr(0, 63);
        return r;
    };
    EXPECT_EQ(p.packets[18], "CPB " + records(160, 10));
    EXPECT_EQ(p.packets[19], "CPB " + records(170, 7));
    EXPECT_EQ(p.packets[20], "CPB " + records(177, 1));
    EXPECT_EQ(p.packets[21], "KJCP");
    EXPECT_EQ(p.packets[22], "YCP ");
    // The first user packet would be 4 + 142 + 50000 + 15152 = 65298 bytes. Dropping its last
    // record leaves 50146, and that record gets a packet of its own.
    EXPECT_EQ(p.packets[23].size(), 65298u - 15152);
    EXPECT_EQ(p.packets[24], "YHXX" + std::string(15152, 'f'));
    EXPECT_EQ(p.packets[25], "XGMMpw");
}

}  // namespace
}  // namespace zentor
