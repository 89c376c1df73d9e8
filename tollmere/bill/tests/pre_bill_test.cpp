#include "tollmere/bill/pre_bill.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testing/plain/scoped_env.h"
#include "testing/tollmere/database/sql_result_codes.h"
#include "tollmere/bill/pre_bill_record.h"
#include "tollmere/bill/pre_bill_transactions.h"
#include "tollmere/bill/tests/bill_fixture.h"
#include "tollmere/bill/w_tollmere.h"

namespace {

using tollmere::Text;
using Rows = std::vector<std::vector<std::string>>;

bool holds(const std::string& bytes, const std::string& line) { return bytes.find(line + "\n") != std::string::npos; }

// The bill road on both engines: the embedded file and the server.
class PreBill : public ::testing::TestWithParam<testing_support::Engine> {
protected:
    std::string print(const char* table, const char* bill, const char* plane = "1") {
        return tollmere::f_wf_print_bill(ctx.g, Text(table), Text("001"), Text(bill), Text(plane));
    }
    Rows tables(const char* bill) {
        return ctx.peek.rows(std::string("select t.ch_tableno, u.int_print, t.ch_state from mesk_bt_table t join "
                                         "mesk_u_table u on u.ch_tableno = t.ch_tableno where t.ch_billno = '") +
                             bill + "' order by 1");
    }
    bill_test::BillContext ctx{true, GetParam()};
};

TEST_P(PreBill, CountsThePrintAndWaitsForSettlementUncommitted) {
    EXPECT_EQ(print("A01", "B001"), "");
    const std::string first = ctx.com1_bytes();
    EXPECT_TRUE(holds(first, std::string(15, ' ') + "预打结账单(1)")) << first;
    EXPECT_TRUE(holds(first, "抹零:-0.04      应收:37.00")) << first;
    EXPECT_EQ(tables("B001"), (Rows{{"A01", "0", "1"}})) << "nothing committed by the procedure";
    EXPECT_TRUE(ctx.g.sqlca.commit().ok());
    EXPECT_EQ(tables("B001"), (Rows{{"A01", "1", "P"}}));

    // A reprint: the table is already waiting, the count still rises.
    EXPECT_EQ(print("A01", "B001"), "");
    EXPECT_TRUE(holds(ctx.com1_bytes(), std::string(15, ' ') + "预打结账单(2)"));
    EXPECT_TRUE(ctx.g.sqlca.commit().ok());
    EXPECT_EQ(tables("B001"), (Rows{{"A01", "2", "P"}}));
}

TEST_P(PreBill, FailuresLeaveTheDatabaseAsItWas) {
    // No order lines; a table without its row in mesk_u_table has no count to raise.
    ctx.sql("insert into mesk_bt_table (ch_tableno, ch_typeno, ch_billno, ch_state) values ('Z01', '1', 'B009', '1');"
            "insert into mesk_u_orderdish (ch_billno, ch_tableno, ch_dishno, num_num, num_price) values "
            "('B009', 'Z01', '1001', 1, 28)");
    EXPECT_EQ(print("Z99", ""), "无点菜记录!");
    EXPECT_EQ(print("Z01", "B009"), "修改预打次数失败!");
    EXPECT_EQ(ctx.peek.rows("select ch_state from mesk_bt_table where ch_tableno = 'Z01'"), (Rows{{"1"}}));
    // The dispatch fails after the updates: they stay pending for the caller to decide.
    ctx.sql("update mesk_sys_plane set vch_com = 'COM3' where plane = '3'");
    EXPECT_EQ(print("A01", "B001", "3"), "向指定打印机发送打印任务失败!");
    EXPECT_TRUE(ctx.g.sqlca.rollback().ok());
    EXPECT_EQ(tables("B001"), (Rows{{"A01", "0", "1"}}));
    EXPECT_EQ(ctx.com1_bytes(), "");
}

TEST_P(PreBill, WholeBillWhenMoreThanOneTableIsOpen) {
    ctx.parameter("bp_identifier", "1");
    EXPECT_EQ(print("A02", "B002"), "");
    EXPECT_TRUE(ctx.g.sqlca.commit().ok());
    // Both tables wait for settlement; only the requested one counts the print.
    EXPECT_EQ(tables("B002"), (Rows{{"A02", "1", "P"}, {"A03", "0", "P"}}));
    const std::string bytes = ctx.com1_bytes();
    // Time blocks on A02 (90 minutes: 20 and one unit of 10) and the fixed 15 of A03; the 100
    // paid by card on A02 counts for the bill; the bill's deposit 50 and both tables' 40.
    EXPECT_TRUE(holds(bytes, "消费:170.00     服务费:45.00")) << bytes;
    EXPECT_TRUE(holds(bytes, "折扣:2.40       已收:100.00")) << bytes;
    EXPECT_TRUE(holds(bytes, "押金:90.00      抹零:-0.40")) << bytes;
    EXPECT_TRUE(holds(bytes, "应收:23.00      ")) << bytes;
    EXPECT_TRUE(holds(bytes, "发礼券:9.80     ")) << bytes;
    EXPECT_EQ(bytes.find("相关餐桌"), std::string::npos) << bytes;
}

TEST_P(PreBill, ServiceChargeTowardTheMinimum) {
    struct Case {
        const char* handwork;
        const char* low_service;
        const char* cells;
    };
    // A01: service 6.96, shortfall 30.40.
    const Case cases[] = {
        {"0", "1", "低消:23.44"},  // 30.40 - 6.96
        {"1", "1", "低消:30.40"},  // no computed service: 30.40 - 0
        {"1", "0", "低消:30.40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.handwork) + c.low_service);
        ctx.parameter("service_handwork", c.handwork);
        ctx.parameter("low_service", c.low_service);
        EXPECT_EQ(print("A01", "B001"), "");
        const std::string bytes = ctx.com1_bytes();
        EXPECT_NE(bytes.find(c.cells), std::string::npos) << bytes;
        EXPECT_EQ(bytes.find("服务费:") != std::string::npos, std::string(c.handwork) == "0") << bytes;
        EXPECT_TRUE(ctx.g.sqlca.rollback().ok());
    }
}

// The library's own road: the window splits the parameter, finds the bill, and commits only
// what printed.
class PreBillWindow : public ::testing::TestWithParam<testing_support::Engine> {
protected:
    void SetUp() override { no_scheduler.set((ctx.dir / "no-scheduler.sock").string()); }
    std::string open(const char* parameter) {
        ctx.g.gs_appparm = parameter;
        tollmere::w_tollmere window(ctx.g);
        window.open();
        EXPECT_EQ(window.mode(), tollmere::w_tollmere::Mode::PreBill);
        EXPECT_FALSE(window.is_open());
        return window.pre_bill_result();
    }
    bill_test::BillContext ctx{true, GetParam()};
    testing_support::ScopedEnv no_scheduler{"CUPS_SERVER"};
};

TEST_P(PreBillWindow, CommitsWhatPrintedAndRollsBackWhatDidNot) {
    ctx.sql("update mesk_sys_plane set vch_com = 'COM3' where plane = '3'");
    EXPECT_EQ(open("A01,001,3"), "向指定打印机发送打印任务失败!");
    EXPECT_EQ(ctx.peek.rows("select u.int_print, t.ch_state from mesk_u_table u join mesk_bt_table t using (ch_tableno) "
                            "where ch_tableno = 'A01'"),
              (Rows{{"0", "1"}}));
    EXPECT_EQ(open("A01,001,1"), "");
    EXPECT_EQ(ctx.peek.rows("select u.int_print, t.ch_state from mesk_u_table u join mesk_bt_table t using (ch_tableno) "
                            "where ch_tableno = 'A01'"),
              (Rows{{"1", "P"}}));
    EXPECT_EQ(ctx.g.gs_appparm, "001,1");  // the rest of the parameter stays behind
    EXPECT_EQ(open("Z99,001,1"), "无点菜记录!");
    EXPECT_EQ(open("A01,001,1,x"), "修改待结状态失败!");  // terminal "1,x" has no row
}

// A record is taken back only while no later pre-bill of the bill has moved a count: that one's
// slip is out and relies on the tables waiting. A second desk between the record and the put
// back is what the whole road cannot stage, so the steps are called one by one.
TEST(PreBillRecordSteps, PutBackOnlyWhileNoLaterPreBillMovedACount) {
    struct Case {
        const char* later;  // another desk's pre-bill between the two, "" for none
        Rows after;
    };
    const Case cases[] = {
        {"", {{"A02", "0", "1"}, {"A03", "0", "1"}}},
        {"update mesk_u_table set int_print = 2 where ch_tableno = 'A02'", {{"A02", "2", "P"}, {"A03", "0", "P"}}},
        {"update mesk_u_table set int_print = 1 where ch_tableno = 'A03'", {{"A02", "1", "P"}, {"A03", "1", "P"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.later);
        bill_test::BillContext ctx;
        auto tables = [&] {
            return ctx.peek.rows("select t.ch_tableno, u.int_print, t.ch_state from mesk_bt_table t join mesk_u_table u "
                                 "on u.ch_tableno = t.ch_tableno where t.ch_billno = 'B002' order by 1");
        };
        const tollmere::Outcome<tollmere::RecordWritten> record = tollmere::record_pre_bill(
            ctx.g.sqlca, tollmere::plan_pre_bill_transactions(ctx.g.sqlca, tollmere::PreBillRecord::OwnTransactions),
            true, Text("B002"), Text("A02")).written;
        ASSERT_TRUE(record.ok()) << record.failure();
        EXPECT_EQ(tables(), (Rows{{"A02", "1", "P"}, {"A03", "0", "P"}}));
        if (*c.later) ctx.sql(c.later);
        const tollmere::Outcome<> back = tollmere::put_back_pre_bill(ctx.g.sqlca, *record, Text("B002"), Text("A02"));
        EXPECT_TRUE(back.ok()) << back.failure();
        EXPECT_EQ(tables(), c.after);
    }
}

// The demo pre-bill leaves the same bytes on the printer and the same rows in the database,
// whichever engine holds the restaurant.
TEST(PreBillOnBothEngines, SameSlipBytesAndDatabaseEffects) {
    struct Outcome {
        std::string bytes;
        Rows rows;
    };
    auto run = [](testing_support::Engine engine) {
        bill_test::BillContext ctx(true, engine);
        std::string result = tollmere::f_wf_print_bill(ctx.g, Text("A01"), Text("001"), Text("B001"), Text("1"));
        EXPECT_EQ(result, "") << testing_support::engine_name(engine);
        EXPECT_EQ(ctx.g.sqlca.commit(), 0) << ctx.g.sqlca.SQLErrText;
        return Outcome{ctx.com1_bytes(),
                       ctx.peek.rows("select u.ch_tableno, u.int_print, t.ch_state, t.ch_billno from mesk_u_table u "
                                     "join mesk_bt_table t on t.ch_tableno = u.ch_tableno order by 1")};
    };
    Outcome embedded = run(testing_support::Engine::SQLite);
    Outcome server = run(testing_support::Engine::PostgreSQL);
    EXPECT_TRUE(holds(embedded.bytes, "抹零:-0.04      应收:37.00")) << embedded.bytes;
    EXPECT_EQ(server.bytes, embedded.bytes);
    EXPECT_EQ(server.rows, embedded.rows);
    EXPECT_EQ(server.rows[0], (std::vector<std::string>{"A01", "1", "P", "B001"}));
}

// On the server a host without a transaction of its own gets one that reads the bill at one
// moment, the pre-bill's reads and its record alike; a host's own transaction, begun by a
// statement of its own, is left at the level it began with.
TEST(PreBillOnTheServer, TheHostRoadReadsAtOneMomentUnlessTheHostBeganItsOwn) {
    bill_test::BillContext ctx(true, testing_support::Engine::PostgreSQL);
    auto level = [&] {
        std::string isolation;
        EXPECT_EQ(ctx.g.sqlca.select_into("select current_setting('transaction_isolation')", {}, {isolation}), 0)
            << ctx.g.sqlca.SQLErrText;
        return isolation;
    };
    ASSERT_EQ(ctx.g.sqlca.rollback(), 0);  // nothing of the host's is open
    EXPECT_EQ(tollmere::f_wf_print_bill(ctx.g, Text("A01"), Text("001"), Text("B001"), Text("1")), "");
    EXPECT_EQ(level(), "repeatable read");
    EXPECT_EQ(ctx.g.sqlca.commit(), 0) << ctx.g.sqlca.SQLErrText;
    EXPECT_EQ(ctx.a01(), (Rows{{"1", "P"}}));

    EXPECT_EQ(level(), "read committed");  // the host's own transaction begins here
    EXPECT_EQ(tollmere::f_wf_print_bill(ctx.g, Text("A01"), Text("001"), Text("B001"), Text("1")), "");
    EXPECT_EQ(level(), "read committed");
    EXPECT_EQ(ctx.g.sqlca.commit(), 0) << ctx.g.sqlca.SQLErrText;
    EXPECT_EQ(ctx.a01(), (Rows{{"2", "P"}}));
}

INSTANTIATE_TEST_SUITE_P(Engines, PreBill, ::testing::ValuesIn(testing_support::kEngines),
                         [](const auto& info) { return testing_support::engine_name(info.param); });
INSTANTIATE_TEST_SUITE_P(Engines, PreBillWindow, ::testing::ValuesIn(testing_support::kEngines),
                         [](const auto& info) { return testing_support::engine_name(info.param); });

}  // namespace
