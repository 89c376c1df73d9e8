// The cash-drawer openers: every drawer model's kick as the device receives it, the opener
// switch, the drawer program, and the count read back from opendrawer.dbf with shapelib.
#include <gtest/gtest.h>
#include <shapefil.h>
#include <sys/stat.h>

#include <thread>
#include <vector>

#include "tollmere/receipt/tests/receipt_fixture.h"

namespace tollmere {
namespace {

using receipt_test::ReceiptContext;

// oper_date, cashier_id, open_number of every row, as an independent dBase reader sees them.
std::vector<std::string> count_rows(const std::filesystem::path& file) {
    std::vector<std::string> rows;
    // DBFOpen returns null for a file it cannot open, and then no rows are returned, which the
    // tests read as nothing counted.
    DBFHandle dbf = DBFOpen(file.c_str(), "rb");
    if (!dbf) return rows;
    for (int i = 0; i < DBFGetRecordCount(dbf); ++i) {
        // Each read reuses shapelib's one buffer: copy before the next.
        const std::string date = DBFReadStringAttribute(dbf, i, DBFGetFieldIndex(dbf, "oper_date"));
        const std::string cashier = DBFReadStringAttribute(dbf, i, DBFGetFieldIndex(dbf, "cashier_id"));
        // The field name is cut to open_numbe because a dBase field name holds at most ten
        // characters.
        const int number = DBFReadIntegerAttribute(dbf, i, DBFGetFieldIndex(dbf, "open_numbe"));
        rows.push_back(date + "|" + cashier + "|" + std::to_string(number));
    }
    DBFClose(dbf);
    return rows;
}

// Each test starts with cashier 007, a pulse drawer on COM1 with a five-byte command list, and the
// count file in the context's own folder.
class CashDrawer : public ::testing::Test {
protected:
    CashDrawer() {
        gvar().gs_opendrawerfile = count_file().string();
        gvar().gs_cashierno = "007";
        gvar().gs_drawer = "COM1";
        gvar().gs_drawer_ord = "27,112,0,128,128";
    }
    n_global& gvar() { return c_.gvar(); }
    std::filesystem::path count_file() const { return c_.dir / "opendrawer.dbf"; }
    std::vector<std::string> counts() const { return count_rows(count_file()); }

    ReceiptContext c_;
};

TEST_F(CashDrawer, EveryModelKicksItsDrawer) {
    struct Case {
        const char* drawer;
        const char* command;
        std::string com1, lpt1, lpt2, mbdrawer;
        bool counted;
    };
    // The pulse matches the list 27,112,0,128,128 byte for byte: 0x1b, 0x70, 0x00, 0x80, 0x80.
    const std::string pulse("\x1b\x70\x00\x80\x80", 5);
    // Lower-case com1 still reaches COM1, and a trailing comma adds one zero byte. In
    // "27,a,300,-1" the letter becomes 0x00, 300 wraps to 0x2c (300 - 256 = 44) and -1 becomes
    // 0xff. In the LPT2 rows 500 becomes 0xfa (500 / 2 = 250), and a bare "632" sends zeros. An
    // unmatched drawer name, NONE or an empty command sends nothing and counts nothing.
    const Case cases[] = {
        {"COM1", "27,112,0,128,128", pulse, "", "", "", true},
        {"com1", "27,112,0,128,128", pulse, "", "", "", true},
        {"LPT1", "27,112,0,128,128,", "", pulse + std::string(1, '\0'), "", "", true},
        {"COM1", "27,a,300,-1", std::string("\x1b\x00\x2c\xff", 4), "", "", "", true},
        {"海信370", "1", "", "", "", "\x1b\x4f\x01", true},
        {"海信9575", "1", "", "", "", "\x1b\x4f\x02", true},
        {"海信460/560", "x", "", "", "", "\x1b\x4f\x03", true},
        {"海信563/760", "1", "", "", "", "\x1b\x4f\x04", true},
        // opend(500, 500, 632): the pulse drawer on the port at 0x278 (LPT2), 2 ms units.
        {"桑达CR3001/CR3001A", "632,633,500,500", "", "", std::string("\x1b\x70\x00\xfa\xfa", 5), "", true},
        {"桑达CR3001/CR3001A", "632,633,500,500,27,112", "", "", std::string("\x1b\x70\x00\xfa\xfa", 5), "", true},
        {"桑达CR3001/CR3001A", "632", "", "", std::string("\x1b\x70\x00\x00\x00", 5), "", true},
        {"海信563/564/760/761/85610/6921", "1", "", "", "", "", false},
        {"NONE", "27,112,0,128,128", "", "", "", "", false},
        {"COM1", "", "", "", "", "", false},
        {"COM4", "27,112", "", "", "", "", true},  // a port that cannot be opened still counts
    };
    // Each case gets a fresh context, so the devices and the count file start empty.
    for (const auto& k : cases) {
        ReceiptContext c;
        c.gvar().gs_opendrawerfile = (c.dir / "opendrawer.dbf").string();
        c.gvar().gs_cashierno = "007";
        c.gvar().gs_drawer = k.drawer;
        c.gvar().gs_drawer_ord = k.command;
        c.gfunc().of_open_drawer();
        EXPECT_EQ(c.com1_bytes(), k.com1) << k.drawer << " " << k.command;
        EXPECT_EQ(c.lpt1(), k.lpt1) << k.drawer << " " << k.command;
        EXPECT_EQ(c.lpt2(), k.lpt2) << k.drawer << " " << k.command;
        EXPECT_EQ(c.mbdrawer(), k.mbdrawer) << k.drawer << " " << k.command;
        // A counted case leaves exactly one row: the fixture clock's day, cashier 007, count 1.
        EXPECT_EQ(count_rows(c.dir / "opendrawer.dbf"),
                  k.counted ? std::vector<std::string>{"2026-01-02|007|1"} : std::vector<std::string>{})
            << k.drawer << " " << k.command;
    }
}

TEST_F(CashDrawer, SwitchChoosesTheOpener) {
    struct Case {
        std::int32_t open_drawer;
        int full_kicks, last_kicks;
    };
    // The switch works like this: 0 kicks only in of_open_drawer, 1 only in of_open_drawer_last,
    // and 2 or -1 in both. The row's count is the sum of kicks.
    const Case cases[] = {{0, 1, 0}, {1, 0, 1}, {2, 1, 1}, {-1, 1, 1}};
    const std::string pulse("\x1b\x70\x00\x80\x80", 5);
    for (const auto& k : cases) {
        ReceiptContext c;
        c.gvar().gs_opendrawerfile = (c.dir / "opendrawer.dbf").string();
        c.gvar().gs_drawer = "COM1";
        c.gvar().gs_drawer_ord = "27,112,0,128,128";
        c.gvar().gl_open_drawer = k.open_drawer;
        c.gfunc().of_open_drawer();
        EXPECT_EQ(c.com1_bytes(), k.full_kicks ? pulse : "") << k.open_drawer;
        c.gfunc().of_open_drawer_last();
        EXPECT_EQ(c.com1_bytes(), k.last_kicks ? pulse : "") << k.open_drawer;
        const int total = k.full_kicks + k.last_kicks;
        EXPECT_EQ(count_rows(c.dir / "opendrawer.dbf"),
                  total ? std::vector<std::string>{"2026-01-02||" + std::to_string(total)} : std::vector<std::string>{});
    }
}

// With only the last opener switched on, of_open_drawer_last handles neither the drawer program
// nor the LPT2 pulse drawer: no bytes go out and no row is written.
TEST_F(CashDrawer, LastOpenerKnowsNeitherProgramNorSangda) {
    gvar().gl_open_drawer = 1;
    for (const char* drawer : {"钱箱驱动文件", "桑达CR3001/CR3001A"}) {
        gvar().gs_drawer = drawer;
        gvar().gs_drawer_ord = "632,633,500,500";
        c_.gfunc().of_open_drawer_last();
    }
    EXPECT_EQ(c_.lpt2(), "");
    EXPECT_TRUE(counts().empty());
}

TEST_F(CashDrawer, CountsPerCashierReadableByAnyDbaseReader) {
    c_.gfunc().of_open_drawer();
    c_.gfunc().of_open_drawer();
    gvar().gs_cashierno = "012";
    c_.gfunc().of_open_drawer();
    // Moving the clock one day on starts a new row for the same cashier instead of adding to the
    // earlier one.
    c_.fake_clock.set_now(DateTime::from_parts(2026, 1, 3, 9, 0, 0));
    c_.gfunc().of_add_opendrawer_number();
    // Rows are kept per day and cashier, so 007's two openings sum to 2.
    EXPECT_EQ(counts(), (std::vector<std::string>{"2026-01-02|007|2", "2026-01-02|012|1", "2026-01-03|012|1"}));
}

TEST_F(CashDrawer, DamagedCountFileIsLeftAsItWas) {
    // These bytes are not a dBase file. The test checks that the drawer still opens, the file is
    // left byte for byte as it was, and no message box appears.
    const std::string damaged = "\x03garbage that no dBase reader accepts";
    c_.dir.write("opendrawer.dbf", damaged);
    c_.gfunc().of_open_drawer();
    EXPECT_EQ(c_.com1_bytes(), std::string("\x1b\x70\x00\x80\x80", 5));  // the drawer still opens
    EXPECT_EQ(testing_support::TempDir::read(count_file()), damaged);
    EXPECT_TRUE(c_.boxes.boxes().empty());
}

TEST_F(CashDrawer, DrawerProgramStartsWithoutArgumentsOnlyWhenExecutable) {
    const std::filesystem::path marker = c_.dir / "started";
    // The script writes its argument count into the marker, so "0" proves it started with no
    // arguments.
    const auto program = c_.dir.write("kick.sh", "#!/bin/sh\necho \"$#\" > '" + marker.string() + "'\n");
    gvar().gs_drawer = "钱箱驱动文件";

    // Not executable, or a command line with arguments: nothing starts, the opening counts.
    gvar().gs_drawer_ord = program.string();
    // This first call runs before the execute permission is set.
    c_.gfunc().of_open_drawer();
    gvar().gs_drawer_ord = program.string() + " --now";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    c_.gfunc().of_open_drawer();
    // A folder is executable but is no program either.
    gvar().gs_drawer_ord = c_.dir.path().string();  // a folder is no program
    c_.gfunc().of_open_drawer();
    EXPECT_FALSE(std::filesystem::exists(marker));
    // All three refused starts still count as openings, hence 3.
    EXPECT_EQ(counts(), std::vector<std::string>{"2026-01-02|007|3"});

    gvar().gs_drawer_ord = program.string();
    c_.gfunc().of_open_drawer();
    // The marker may appear only after the call returns, so the test polls up to 100 times at 50
    // ms, about five seconds.
    for (int i = 0; i < 100 && testing_support::TempDir::read(marker).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(testing_support::TempDir::read(marker), "0\n");
    EXPECT_EQ(counts(), std::vector<std::string>{"2026-01-02|007|4"});
}

TEST_F(CashDrawer, MissingDrawerLibraryEndsTheRoutineUncounted) {
    // Without the drawer library, a library drawer ends the routine with RoutineFailure before any
    // row is written.
    c_.platform->adrawerdll.reset();
    gvar().gs_drawer = "海信370";
    EXPECT_THROW(c_.gfunc().of_open_drawer(), RoutineFailure);
    EXPECT_TRUE(counts().empty());
}

}  // namespace
}  // namespace tollmere
