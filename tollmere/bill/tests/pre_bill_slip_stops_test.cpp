// A pre-bill slip that stops on its way to the printer, on the library's own road: once any of
// its lines reached the port the slip may be on paper and its record stays, saying so; a slip of
// which nothing went out, or one left by an exception while printing, is taken back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/plain/scoped_env.h"
#include "testing/small_filesystem.h"
#include "tollmere/base/failure.h"
#include "tollmere/bill/pre_bill.h"
#include "tollmere/bill/tests/bill_fixture.h"
#include "tollmere/bill/w_tollmere.h"

namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

class SlipStops : public ::testing::TestWithParam<testing_support::Engine> {
protected:
    void SetUp() override {
        ctx.sql("update mesk_sys_plane set vch_com = 'COM2' where plane = '3'");
    }
    std::string pre_bill() {
        ctx.g.gs_appparm = "A01,001,3";
        tollmere::w_tollmere window(ctx.g);
        window.open();
        return window.pre_bill_result();
    }
    const testing_support::ScopedEnv no_scheduler{"CUPS_SERVER", "/nonexistent/no-scheduler.sock"};
    bill_test::BillContext ctx{true, GetParam()};
};

// COM2 becomes a file on a disk of its own that has room for `room` more bytes: a printer that
// takes that much of the slip and then no more.
TEST_P(SlipStops, PartWayKeepsTheRecordAndNothingOutPutsItBack) {
    testing_support::SmallFilesystem disk(64 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why_not();

    ASSERT_EQ(pre_bill(), "");
    const std::string whole = ctx.com2();
    ASSERT_NE(whole.find("签名:"), std::string::npos) << whole;

    const fs::path paper = disk.path() / "printer";
    fs::remove(ctx.dir / "com2.prn");
    fs::create_symlink(paper, ctx.dir / "com2.prn");
    const std::string kept = "向指定打印机发送打印任务失败!结帐单可能未打印完整!预打次数和待结状态已保留!";
    struct Case {
        const char* what;
        std::size_t room;
        std::string result;
        Rows record;
    };
    const Case cases[] = {
        {"nothing", 0, "向指定打印机发送打印任务失败!", {{"0", "1"}}},
        {"half the slip", whole.size() / 2, kept, {{"1", "P"}}},
        {"all but the footer's end", whole.size() - 3, kept, {{"1", "P"}}},
    };
    // Every page of the disk taken, then the last one's tail given back: exactly `room` bytes.
    // Returns the size the paper had when full.
    const auto leave_room = [&](std::size_t room) {
        fs::remove(paper);
        disk.fill();
        fs::rename(disk.path() / ".filler", paper);
        const std::size_t full = fs::file_size(paper);
        EXPECT_TRUE(full % 4096 == 0 && room < 4096) << "the room must lie in the last page";
        EXPECT_EQ(::truncate(paper.c_str(), off_t(full - room)), 0);
        return full;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctx.reset_a01();
        const std::size_t full = leave_room(c.room);

        EXPECT_EQ(pre_bill(), c.result);
        const std::string out = testing_support::TempDir::read(paper).substr(full - c.room);
        EXPECT_EQ(out, whole.substr(0, c.room));
        EXPECT_EQ(ctx.a01(), c.record);
    }

    // A host's record waits in its own transaction: the text asks it to commit, not to roll back.
    ctx.reset_a01();
    leave_room(whole.size() / 2);
    const std::string host_text = tollmere::f_wf_print_bill(ctx.g, tollmere::Text("A01"), tollmere::Text("001"),
                                                       tollmere::Text("B001"), tollmere::Text("3"));
    EXPECT_EQ(host_text, "向指定打印机发送打印任务失败!结帐单可能已打印!请提交事务以保留预打次数和待结状态!");
    EXPECT_TRUE(tollmere::pre_bill_may_be_on_paper(host_text));
    EXPECT_FALSE(tollmere::pre_bill_may_be_on_paper("向指定打印机发送打印任务失败!"));
    EXPECT_FALSE(tollmere::pre_bill_may_be_on_paper(""));
    (void)ctx.g.sqlca.rollback();
}

// An exception while the slip prints (here the driver's line buffer missing) leaves the window
// as it always did, but takes the committed record back on its way.
TEST_P(SlipStops, AnExceptionWhilePrintingTakesTheRecordBack) {
    ctx.sql("update mesk_sys_plane set vch_com_print = '使用Windows驱动打印机' where plane = '3'");
    ctx.gvar().gds_printfile.reset();
    EXPECT_THROW(pre_bill(), tollmere::NullObjectFailure);
    EXPECT_EQ(ctx.a01(), (Rows{{"0", "1"}}));
}

INSTANTIATE_TEST_SUITE_P(Engines, SlipStops, ::testing::ValuesIn(testing_support::kEngines),
                         [](const auto& info) { return testing_support::engine_name(info.param); });

}  // namespace
