// A COMMIT that reached the server and whose answer never came back (the link cut right after
// it): the server holds the record, so neither road may say it was rolled back. Both give the
// one text of an unknown outcome, which tells whoever reads it to check before printing again.
#include <unistd.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "testing/database_relay.h"
#include "testing/plain/monotonic_clock.h"
#include "testing/plain/temp_dir.h"
#include "tollmere/bill/pre_bill.h"
#include "tollmere/bill/tests/bill_fixture.h"
#include "tollmere/bill/w_tollmere.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;
using tollmere::Text;

// A desk on the test's server whose sqlca goes through a relay that can cut it.
struct RelayedDesk {
    bill_test::BillContext ctx{true, testing_support::Engine::PostgreSQL};
    testing_support::TempDir relay_dir;
    testing_support::DatabaseRelay relay{ctx.database.server_name, relay_dir.path()};

    RelayedDesk() {
        EXPECT_TRUE(ctx.g.sqlca.disconnect().ok());
        ctx.g.sqlca.ServerName = relay.socket_dir();
        if (const tollmere::SqlResult connected = ctx.g.sqlca.connect(); !connected.ok())
            throw std::runtime_error("connect: " + connected.error);
    }
    std::string unknown_outcome() const {
        return "数据库服务器" + relay.socket_dir() +
               ":5432未应答COMMIT,事务可能已提交,也可能未提交:请先核对数据库中的结果,不要直接重做";
    }
    // The server may finish the COMMIT a little after the desk has seen its link go.
    Rows a01_once_committed() {
        const long long until = testing_support::monotonic_ms() + 30000;
        Rows rows = ctx.a01();
        while (rows != Rows{{"1", "P"}} && testing_support::monotonic_ms() < until) {
            usleep(20 * 1000);
            rows = ctx.a01();
        }
        return rows;
    }
};

TEST(UnansweredCommit, OfTheHostsTransactionIsOfUnknownOutcomeAndItsRecordStands) {
    RelayedDesk desk;
    ASSERT_EQ(tollmere::f_wf_print_bill(desk.ctx.g, Text("A01"), Text("001"), Text("B001"), Text("1")), "");
    desk.relay.cut_after_next_commit();
    const tollmere::SqlResult committed = desk.ctx.g.sqlca.commit();
    EXPECT_EQ(desk.relay.cuts(), 1);
    EXPECT_TRUE(committed.outcome_unknown());
    EXPECT_EQ(committed.error, desk.unknown_outcome());
    EXPECT_EQ(desk.ctx.g.sqlca.SQLCode, -1);
    EXPECT_EQ(desk.ctx.g.sqlca.SQLErrText, desk.unknown_outcome());
    EXPECT_EQ(desk.a01_once_committed(), (Rows{{"1", "P"}}));
}

TEST(UnansweredCommit, OfTheLibrarysOwnRecordIsOfUnknownOutcomeAndNothingPrints) {
    RelayedDesk desk;
    desk.ctx.g.gs_appparm = "A01,001,1";
    tollmere::w_tollmere window(desk.ctx.g);
    desk.relay.cut_after_next_commit();
    window.open();
    EXPECT_EQ(desk.relay.cuts(), 1);
    EXPECT_EQ(window.pre_bill_result(), desk.unknown_outcome());
    EXPECT_EQ(desk.ctx.com1_bytes(), "");
    EXPECT_EQ(desk.a01_once_committed(), (Rows{{"1", "P"}}));
}

// The slip did not print, and the COMMIT that takes its record back went out and was never
// answered: the server may have taken the record back (it has, here), so the text says the
// outcome is unknown and never that the record stayed.
TEST(UnansweredCommit, OfAPutBackIsOfUnknownOutcomeAndNeverSaysTheRecordStayed) {
    RelayedDesk desk;
    desk.ctx.sql("update mesk_sys_plane set vch_com = 'COM3' where plane = '3'");  // COM3 cannot be opened
    desk.relay.keep_round_trip("int_print - 1");
    desk.ctx.g.gs_appparm = "A01,001,3";
    std::string result = "not returned";
    std::thread road([&] {
        tollmere::w_tollmere window(desk.ctx.g);
        window.open();
        result = window.pre_bill_result();
    });
    const long long until = testing_support::monotonic_ms() + 60000;
    while (!desk.relay.keeping() && testing_support::monotonic_ms() < until) usleep(5 * 1000);
    EXPECT_TRUE(desk.relay.keeping());
    desk.relay.cut_after_next_commit();
    desk.relay.release();
    road.join();
    EXPECT_EQ(desk.relay.cuts(), 1);
    EXPECT_EQ(result, "向指定打印机发送打印任务失败!" + desk.unknown_outcome());
    const long long committed_by = testing_support::monotonic_ms() + 30000;
    while (desk.ctx.a01() != Rows{{"0", "1"}} && testing_support::monotonic_ms() < committed_by) usleep(20 * 1000);
    EXPECT_EQ(desk.ctx.a01(), (Rows{{"0", "1"}}));
}

// A link lost before the COMMIT goes out had nothing committed: that one is a rollback, and
// says so.
TEST(UnansweredCommit, ALinkLostBeforeTheCommitWentOutIsARollback) {
    RelayedDesk desk;
    ASSERT_EQ(tollmere::f_wf_print_bill(desk.ctx.g, Text("A01"), Text("001"), Text("B001"), Text("1")), "");
    ASSERT_EQ(desk.ctx.peek.rows("select count(pg_terminate_backend(pid, 10000)) from pg_stat_activity where "
                                 "datname = current_database() and application_name like 'tollmere%'"),
              (Rows{{"1"}}));
    const tollmere::SqlResult committed = desk.ctx.g.sqlca.commit();
    EXPECT_TRUE(committed.failed());
    EXPECT_FALSE(committed.outcome_unknown());
    EXPECT_NE(committed.error.find("事务已回滚"), std::string::npos) << committed.error;
    EXPECT_EQ(desk.ctx.a01(), (Rows{{"0", "1"}}));
}

}  // namespace
