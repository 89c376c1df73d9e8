// The keys and dates a pre-bill's money is worked out from, as a front desk meets them: a table
// number asked with a blank after it, stored padded, or holding a LIKE class bracket gets the
// same money as the plain one on both engines, and one that differs from another table of its
// bill only in letter case is charged for itself alone; an opening time that is no date is refused where
// it is written and, in a database made before that, ends the pre-bill where it is read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testing/plain/scoped_env.h"
#include "tollmere/bill/pre_bill.h"
#include "tollmere/bill/tests/bill_fixture.h"
#include "tollmere/bill/w_tollmere.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;
using tollmere::Text;

// The slip's lines that carry money worked out from the table number.
std::vector<std::string> money_lines(const std::string& bytes) {
    std::vector<std::string> money;
    for (const std::string& line : bill_test::lines_of(bytes))
        for (const char* label : {"服务费", "低消", "应收"})
            if (line.find(label) != std::string::npos) money.push_back(line);
    return money;
}

class TableNumbers : public ::testing::TestWithParam<testing_support::Engine> {};

TEST_P(TableNumbers, MatchAsEqualsDoesForTheServiceAndMinimumCharges) {
    struct Case {
        const char* stored;  // A01 renamed to this on every table of the bill
        const char* asked;
        const char* sibling = nullptr;  // an open table of the same bill, with its own charges and lines
    };
    const Case cases[] = {{"A01", "A01"},     {"A01", "A01 "},     {"A01 ", "A01"},     {"A[0]1", "A[0]1"},
                          {"A_1%", "A_1%"},   {"q9", "q9", "Q9"},  {"Q9", "Q9", "q9"}};
    std::vector<std::string> plain;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("stored '") + c.stored + "', asked '" + c.asked + "'");
        bill_test::BillContext ctx(true, GetParam());
        for (const char* table : {"mesk_bt_table", "mesk_u_table", "mesk_u_orderdish", "mesk_u_checkout_temp"})
            ctx.sql(std::string("update ") + table + " set ch_tableno = '" + c.stored + "' where ch_tableno = 'A01'");
        if (c.sibling) {
            // Settled at the front desk ('Y'), so the pre-bill stays one of a single table, but
            // still open on the bill with a fixed service of 15 and a minimum of 30 a person:
            // charged to the pre-bill only when the match folds case.
            const std::string t = c.sibling;
            ctx.sql("insert into mesk_bt_table (ch_tableno, vch_tablename, ch_typeno, ch_billno, ch_state, ch_kind) "
                    "values ('" + t + "', 'x', '3', 'B001', 'Y', '1');"
                    "insert into mesk_u_table (ch_billno, ch_tableno, ch_state, dt_operdate, int_person, int_print, "
                    "num_deposit) values ('B001', '" + t + "', '1', '2026-12-14 11:30:00', 3, 0, 0);"
                    "insert into mesk_u_orderdish (ch_billno, ch_tableno, ch_dishno, num_num, num_back, num_price, "
                    "num_price_org, num_price_add, int_discount, ch_specialflag, ch_presentflag, vch_operID, "
                    "dt_operdate) values ('B001', '" + t + "', '1001', 1, 0, 28, 28, 0, 100, 'N', 'N', '001', "
                    "'2026-12-14 11:35:00')");
        }
        EXPECT_EQ(tollmere::f_wf_print_bill(ctx.g, Text(c.asked), Text("001"), Text("B001"), Text("1")), "");
        const std::vector<std::string> money = money_lines(ctx.com1_bytes());
        if (plain.empty()) {
            plain = money;
            ASSERT_EQ(plain.size(), 3u) << ctx.com1_bytes();
            EXPECT_NE(plain[2].find("应收:37.00"), std::string::npos) << plain[2];
        }
        if (!c.sibling) {
            EXPECT_EQ(money, plain);
        } else {
            // The sibling's dish is in 消费 (a slip's lines are its whole bill's), but none of its
            // service or minimum is charged to this table.
            ASSERT_EQ(money.size(), 3u) << ctx.com1_bytes();
            EXPECT_NE(money[0].find("服务费:6.96"), std::string::npos) << money[0];
            EXPECT_EQ(money[1].rfind("低消:30.40", 0), 0u) << money[1];
        }
        EXPECT_TRUE(ctx.g.sqlca.rollback().ok());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, TableNumbers, ::testing::ValuesIn(testing_support::kEngines),
                         [](const auto& info) { return testing_support::engine_name(info.param); });

// An opening time the library cannot read as a date and time: the schema refuses to write it;
// in a database made before that (written here past the check), the pre-bill ends with the
// service charge's read failing and the value named, nothing printed and nothing recorded. A
// NULL time is no time: the table is charged no time and the slip prints.
TEST(OpeningTimes, ThatAreNoDateAreRefusedWhenWrittenAndEndThePreBillWhenRead) {
    const testing_support::ScopedEnv no_scheduler{"CUPS_SERVER", "/nonexistent/no-scheduler.sock"};
    for (const char* when : {"2026/12/15 01:45:09", "2026-12-15 1:45:09", "", "2026-02-30 10:00:00", "yesterday"}) {
        SCOPED_TRACE(when);
        bill_test::BillContext ctx;
        const std::string write = std::string("update mesk_u_table set dt_operdate = '") + when + "' where ch_tableno = 'A01'";
        EXPECT_THROW(ctx.sql(write), std::runtime_error);
        ctx.sql("PRAGMA ignore_check_constraints = ON;" + write);
        ctx.g.gs_appparm = "A01,001,1";
        tollmere::w_tollmere window(ctx.g);
        window.open();
        EXPECT_EQ(window.pre_bill_result(), std::string("计算服务费失败!转换失败: '") + when + "' 不是日期时间");
        EXPECT_EQ(ctx.com1_bytes(), "");
        EXPECT_EQ(ctx.a01(), (Rows{{"0", "1"}}));
    }
    for (const char* when : {"NULL", "'2026-12-14 11:00'", "'2026-12-14T11:00:00.5'"}) {
        SCOPED_TRACE(when);
        bill_test::BillContext ctx;
        ctx.sql(std::string("update mesk_u_table set dt_operdate = ") + when + " where ch_tableno = 'A01'");
        ctx.g.gs_appparm = "A01,001,1";
        tollmere::w_tollmere window(ctx.g);
        window.open();
        EXPECT_EQ(window.pre_bill_result(), "");
        EXPECT_EQ(ctx.a01(), (Rows{{"1", "P"}}));
    }
}

}  // namespace
