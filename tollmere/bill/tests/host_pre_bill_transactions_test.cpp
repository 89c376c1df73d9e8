// A host's pre-bill and the transactions of its sqlca: whatever Lock says, a slip that printed
// keeps its record through the host's COMMIT, though a serializable writer met it while it
// printed; a host's own transaction whose COMMIT could still lose the record is refused before
// anything is read; with AutoCommit true the record is committed before the slip prints and put
// back when the slip did not print, so no count stands for a slip that is not on paper.
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "testing/plain/monotonic_clock.h"
#include "testing/postgres_cluster.h"
#include "testing/postgres_session.h"
#include "tollmere/bill/pre_bill.h"
#include "tollmere/bill/tests/bill_fixture.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;
using tollmere::Text;

std::string host_pre_bill(bill_test::BillContext& ctx, const char* terminal) {
    return tollmere::f_wf_print_bill(ctx.g, Text("A01"), Text("001"), Text("B001"), Text(terminal));
}

// While the slip goes to the printer, another program's serializable transaction reads A01's
// row, which the pre-bill has counted, and adds a line to the bill the pre-bill has read, and
// commits: its reads and the pre-bill's cross. A serializable pre-bill would lose to it at the
// host's COMMIT, with its slip already on paper; the pre-bill's own transaction is repeatable
// read, whose conflicts all surface before the first byte, so the COMMIT keeps the record.
TEST(HostPreBillOnTheServer, APrintedSlipKeepsItsRecordThoughASerializableWriterMetItWhilePrinting) {
    for (const char* lock : {"TS", "SS", "RR", "RU"}) {
        SCOPED_TRACE(lock);
        bill_test::BillContext ctx(true, testing_support::Engine::PostgreSQL);
        ctx.reconnect(lock);
        std::string result = "not returned";
        std::thread host([&] { result = host_pre_bill(ctx, "1"); });
        const std::string first = ctx.com1.read(1, 60000);  // the record is in: the slip prints

        testing_support::PostgresSession other(
            testing_support::PostgresCluster::shared().conninfo(ctx.database.database));
        other.value("BEGIN ISOLATION LEVEL SERIALIZABLE");
        EXPECT_EQ(other.value("select int_print from mesk_u_table where ch_tableno = 'A01'"), "0");
        other.value("insert into mesk_u_orderdish (ch_billno, ch_tableno, ch_dishno, num_num, num_back, num_price, "
                    "num_price_org, num_price_add, int_discount, ch_specialflag, ch_presentflag, vch_operID, "
                    "dt_operdate) values ('B001', 'A01', '1002', 2, 0, 32, 32, 0, 100, 'N', 'N', '001', "
                    "'2026-12-14 11:50:00')");
        other.value("COMMIT");
        host.join();

        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(result, "");
        const std::string slip = first + ctx.com1_bytes();
        EXPECT_NE(slip.find("预打结账单(1)"), std::string::npos) << tollmere::gbk_to_utf8(slip);
        const tollmere::SqlResult committed = ctx.g.sqlca.commit();
        EXPECT_TRUE(committed.ok()) << tollmere::gbk_to_utf8(committed.error);
        EXPECT_EQ(ctx.a01(), (Rows{{"1", "P"}}));
    }
}

// A host's own transaction, begun by a statement of its own before the call, holds work the
// pre-bill cannot end. At the serializable level its COMMIT could still fail as a conflict after
// the slip printed, so the pre-bill does nothing there and says why; at any other level it
// records in it.
TEST(HostPreBillOnTheServer, AHostsOwnSerializableTransactionIsRefusedBeforeAnythingIsRead) {
    const std::string refused =
        "未预打:调用方的事务为可串行化级别(Lock TS/SS),提交时可能因冲突丢失预打记录,请先提交或回滚该事务!";
    struct Case {
        const char* lock;
        std::string result;
        Rows record;
    };
    const Case cases[] = {
        {"TS", refused, {{"0", "1"}}},
        {"SS", refused, {{"0", "1"}}},
        {"RR", "", {{"1", "P"}}},
        {"RU", "", {{"1", "P"}}},
    };
    bill_test::BillContext ctx(true, testing_support::Engine::PostgreSQL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lock);
        ctx.reset_a01();
        ctx.reconnect(c.lock);
        long tables = 0;
        ASSERT_EQ(ctx.g.sqlca.select_into("select count(*) from mesk_u_table", {}, {tables}).code, 0)
            << ctx.g.sqlca.SQLErrText;
        const long statements = ctx.g.sqlca.statements();
        EXPECT_EQ(host_pre_bill(ctx, "1"), c.result);
        if (!c.result.empty()) {
            EXPECT_EQ(ctx.g.sqlca.statements(), statements);
            EXPECT_EQ(ctx.com1_bytes(), "");
        }
        EXPECT_TRUE(ctx.g.sqlca.commit().ok()) << ctx.g.sqlca.SQLErrText;
        EXPECT_EQ(ctx.a01(), c.record);
    }
}

// A host's own transaction at read committed, and another desk holding the writers' turn over a
// dish it has added to the bill and not yet committed. The pre-bill takes the turn in the host's
// transaction before it reads, so the dish, committed while it waited, is on the slip whose
// record it writes; reading first, it printed the bill without the dish and recorded it all the
// same once its first write got the turn.
TEST(HostPreBillOnTheServer, InTheHostsOwnTransactionReadsAfterTheWritersTurn) {
    bill_test::BillContext ctx(true, testing_support::Engine::PostgreSQL);
    ctx.reconnect("RU");
    tollmere::Transaction other(ctx.clock);
    frame_test::use_database(other, ctx.database);
    ASSERT_TRUE(other.connect().ok());
    ASSERT_TRUE(other.begin_write().ok());
    ASSERT_TRUE(other
                    .execute("insert into mesk_u_orderdish (ch_billno, ch_tableno, ch_dishno, num_num, num_back, "
                             "num_price, num_price_org, num_price_add, int_discount, ch_specialflag, ch_presentflag, "
                             "vch_operID, dt_operdate) values ('B001', 'A01', '1002', 1, 0, 1000, 1000, 0, 100, 'N', "
                             "'N', '001', '2026-12-14 12:20:00')")
                    .ok())
        << other.SQLErrText;

    std::string pid;  // a statement of the host's own: its transaction is open
    ASSERT_TRUE(ctx.g.sqlca.select_into("select pg_backend_pid()", {}, {pid}).ok());
    std::string result = "not returned";
    std::atomic<bool> returned{false};
    std::thread host([&] {
        result = host_pre_bill(ctx, "1");
        returned = true;
    });
    const long long until = testing_support::monotonic_ms() + 60000;
    while (!returned &&
           ctx.peek.rows("select count(*) from pg_stat_activity where wait_event_type = 'Lock' and pid = " + pid) !=
               Rows{{"1"}} &&
           testing_support::monotonic_ms() < until)
        usleep(10 * 1000);
    ASSERT_TRUE(other.commit().ok()) << other.SQLErrText;
    host.join();

    EXPECT_EQ(result, "");
    const std::string slip = ctx.com1_bytes();
    EXPECT_NE(slip.find("1000.00"), std::string::npos) << tollmere::gbk_to_utf8(slip);
    EXPECT_TRUE(ctx.g.sqlca.commit().ok()) << ctx.g.sqlca.SQLErrText;
    EXPECT_EQ(ctx.a01(), (Rows{{"1", "P"}}));
}

class HostWithAutoCommit : public ::testing::TestWithParam<testing_support::Engine> {
protected:
    bill_test::BillContext ctx{true, GetParam()};
};

// A sqlca that commits each statement by itself holds no transaction of the host's that a
// rollback could take the record back from: the pre-bill commits the record before its slip
// prints, as the library's own road does, and puts it back when nothing of the slip went out.
// AutoCommit is true again after the call, with nothing left open.
TEST_P(HostWithAutoCommit, ASlipThatFailsLeavesTheTableAsItWasAndOneThatPrintsKeepsItsRecord) {
    ctx.sql("update mesk_sys_plane set vch_com = 'COM3' where plane = '3'");  // COM3 cannot be opened
    struct Case {
        const char* terminal;
        std::string result;
        Rows record;
    };
    const Case cases[] = {
        {"3", "向指定打印机发送打印任务失败!", {{"0", "1"}}},
        {"1", "", {{"1", "P"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.terminal);
        ctx.reset_a01();
        ctx.g.sqlca.AutoCommit = true;
        EXPECT_EQ(host_pre_bill(ctx, c.terminal), c.result);
        EXPECT_TRUE(ctx.g.sqlca.AutoCommit);
        EXPECT_FALSE(ctx.g.sqlca.in_transaction());
        EXPECT_TRUE(ctx.g.sqlca.rollback().ok());  // what a host does after a failure: nothing to undo
        EXPECT_EQ(ctx.a01(), c.record);
        EXPECT_EQ(ctx.com1_bytes().empty(), !c.result.empty());
        ctx.g.sqlca.AutoCommit = false;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, HostWithAutoCommit, ::testing::ValuesIn(testing_support::kEngines),
                         [](const auto& info) { return testing_support::engine_name(info.param); });

}  // namespace
