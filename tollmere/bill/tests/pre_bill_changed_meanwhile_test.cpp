// On a database file the pre-bill of the library's own road (and of a host whose sqlca commits
// each statement by itself) reads in a transaction of its own and records in a writer's
// transaction after it. Another desk that commits in between, a settlement it held open while
// the pre-bill read or a dish added to the bill, must not have the record written on a bill that
// is no longer the one read: the bill is read again in the writer's transaction, so a settled
// table stays settled and no slip asks for a paid bill, and a slip shows the dish it counts.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/plain/scoped_env.h"
#include "testing/tollmere/database/faulty_sql_backend.h"
#include "tollmere/bill/pre_bill.h"
#include "tollmere/bill/tests/bill_fixture.h"
#include "tollmere/bill/w_tollmere.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;
using tollmere::Text;

// Another desk's write transaction on the file, held open until commit().
class OtherDesk {
public:
    OtherDesk(const std::string& file, const std::string& gbk_sql) {
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open " + file);
        run("BEGIN IMMEDIATE; " + tollmere::gbk_to_utf8(gbk_sql));
    }
    ~OtherDesk() { sqlite3_close(db_); }
    OtherDesk(const OtherDesk&) = delete;
    OtherDesk& operator=(const OtherDesk&) = delete;
    void commit() {
        if (!committed_) run("COMMIT");
        committed_ = true;
    }

private:
    void run(const std::string& sql) {
        char* error = nullptr;
        const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
        const std::string text = error ? error : "";
        sqlite3_free(error);
        if (rc != SQLITE_OK) throw std::runtime_error(text);
    }
    sqlite3* db_ = nullptr;
    bool committed_ = false;
};

enum class Road { Window, HostWithAutoCommit };

class PreBillOnAFile : public ::testing::TestWithParam<Road> {
protected:
    std::string pre_bill() {
        if (GetParam() == Road::Window) {
            ctx.g.gs_appparm = "A01,001,1";
            tollmere::w_tollmere window(ctx.g);
            window.open();
            return window.pre_bill_result();
        }
        ctx.g.sqlca.AutoCommit = true;
        return tollmere::f_wf_print_bill(ctx.g, Text("A01"), Text("001"), Text("B001"), Text("1"));
    }

    const testing_support::ScopedEnv no_scheduler{"CUPS_SERVER", "/nonexistent/no-scheduler.sock"};
    bill_test::BillContext ctx;
};

TEST_P(PreBillOnAFile, AfterAnotherDesksCommitIsWrittenOnlyOnTheBillItRead) {
    struct Case {
        const char* name;
        std::string other_desk;
        std::string result;
        Rows record;
        std::string on_the_slip;  // "" when nothing may print
    };
    const Case cases[] = {
        {"a settlement of the bill",
         "update mesk_u_orderdish set ch_payno = 'P009' where ch_billno = 'B001';"
         "update mesk_u_table set ch_payno = 'P009', ch_state = '3' where ch_billno = 'B001';"
         "update mesk_bt_table set ch_state = 'Y' where ch_tableno = 'A01'",
         "无点菜记录!", Rows{{"0", "Y"}}, ""},
        {"a dish added to the bill",
         "insert into mesk_u_orderdish (ch_billno, ch_tableno, ch_dishno, num_num, num_back, num_price, "
         "num_price_org, num_price_add, int_discount, ch_specialflag, ch_presentflag, vch_operID, dt_operdate) "
         "values ('B001', 'A01', '1002', 1, 0, 1000, 1000, 0, 100, 'N', 'N', '001', '2026-12-14 12:20:00')",
         "", Rows{{"1", "P"}}, "鱼香肉丝"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctx.reset_a01();
        EXPECT_TRUE(ctx.g.sqlca.disconnect().ok());
        // The other desk holds its write transaction while the pre-bill reads, and commits as
        // the pre-bill asks for the writer's turn of its record.
        OtherDesk other(ctx.database.database, c.other_desk);
        auto plan = std::make_shared<runtime_test::FaultPlan>();
        plan->before = [&](const std::string& operation) {
            if (operation == "begin_write") other.commit();
        };
        ASSERT_TRUE(ctx.g.sqlca.connect(std::make_unique<runtime_test::FaultySqlBackend>(ctx.clock, plan)).ok());

        EXPECT_EQ(pre_bill(), c.result);
        other.commit();
        EXPECT_EQ(ctx.a01(), c.record);
        const std::string slip = ctx.com1_bytes();
        if (c.on_the_slip.empty()) {
            EXPECT_EQ(slip, "");
        } else {
            EXPECT_NE(slip.find(c.on_the_slip), std::string::npos) << tollmere::gbk_to_utf8(slip);
        }
        ctx.g.sqlca.AutoCommit = false;
        ctx.sql("delete from mesk_u_orderdish where ch_dishno = '1002' and ch_billno = 'B001';"
                "update mesk_u_orderdish set ch_payno = null where ch_billno = 'B001';"
                "update mesk_u_table set ch_payno = null, ch_state = '1' where ch_billno = 'B001'");
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, PreBillOnAFile, ::testing::Values(Road::Window, Road::HostWithAutoCommit),
                         [](const auto& info) {
                             return std::string(info.param == Road::Window ? "Window" : "HostWithAutoCommit");
                         });

}  // namespace
