// The pre-bill road at its limits: a terminal's port as the settings editor may have stored it,
// a terminal number with trailing blanks, an amount beyond what money can hold, and a text in
// a numeric column of a database made before its columns refused one. What did not print is
// never committed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testing/plain/scoped_env.h"
#include "tollmere/bill/tests/bill_fixture.h"
#include "tollmere/bill/w_tollmere.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

class PreBillLimits : public ::testing::Test {
protected:
    void SetUp() override { no_scheduler.set((ctx.dir / "no-scheduler.sock").string()); }
    std::string open(const std::string& parameter) {
        ctx.g.gs_appparm = parameter;
        tollmere::w_tollmere window(ctx.g);
        window.open();
        return window.pre_bill_result();
    }
    bill_test::BillContext ctx;
    testing_support::ScopedEnv no_scheduler{"CUPS_SERVER"};
};

TEST_F(PreBillLimits, TerminalPortsAsStored) {
    const std::string no_printer = "点菜机[3]没有设置结帐打印机!";
    struct Case {
        const char* vch_com;  // SQL literal
        std::string result;
        bool printed_on_com2;
        bool committed;
    };
    const Case cases[] = {
        {"''", no_printer, false, false},
        {"NULL", no_printer, false, false},
        {"'   '", no_printer, false, false},
        {"' COM2'", "", true, true},
        {"'COM2 '", "", true, true},
        {"' com2 '", "", true, true},
        {"'NONE'", "", false, true},  // a name that is no port: nothing printed, counted as printed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vch_com);
        ctx.reset_a01();
        ctx.dir.write("com2.prn", "");
        ctx.sql(std::string("update mesk_sys_plane set vch_com = ") + c.vch_com + " where plane = '3'");
        EXPECT_EQ(open("A01,001,3"), c.result);
        EXPECT_EQ(!ctx.com2().empty(), c.printed_on_com2);
        EXPECT_EQ(ctx.a01(), c.committed ? (Rows{{"1", "P"}}) : (Rows{{"0", "1"}}));
    }
}

TEST_F(PreBillLimits, KeysIgnoreTrailingBlanks) {
    for (const char* parameter : {"A01,001,1 ", "A01 ,001,1", "A01  ,001,1  "}) {
        SCOPED_TRACE(parameter);
        ctx.reset_a01();
        EXPECT_EQ(open(parameter), "");
        EXPECT_EQ(ctx.a01(), (Rows{{"1", "P"}}));
    }
    // A leading blank is part of the key.
    EXPECT_EQ(open("A01, 001, 1").substr(0, 18), "修改待结状态失败!");
}

TEST_F(PreBillLimits, AnAmountOutOfRangeFailsTheRoutineBeforeAnythingPrints) {
    struct Case {
        const char* what;
        const char* sql;
    };
    const Case cases[] = {
        {"price beyond the range", "update mesk_u_orderdish set num_price = 9.3e14 where ch_tableno = 'A01' and ch_dishno = '1001'"},
        {"product beyond the range",
         "update mesk_u_orderdish set num_price = 9.0e14, num_num = 2 where ch_tableno = 'A01' and ch_dishno = '1001'"},
        {"sum beyond the range",
         "update mesk_u_orderdish set num_price = 5.0e14 where ch_tableno = 'A01' and ch_dishno in ('1001', '3002')"},
        {"infinite price", "update mesk_u_orderdish set num_price = 1e999 where ch_tableno = 'A01' and ch_dishno = '1001'"},
        // Last: it stays. A minute a block with the lowest tolerance is more blocks than money holds.
        {"time blocks past the range",
         "update mesk_bt_table_type set ch_service_mode = '1', int_unit_minute = 1, num_unit_amount = 10, "
         "int_over = -9223372036854775807 - 1 where ch_typeno = (select ch_typeno from mesk_bt_table where "
         "ch_tableno = 'A01')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctx.sql("update mesk_u_orderdish set num_price = 28, num_num = 1 where ch_tableno = 'A01' and ch_dishno = '1001';"
                "update mesk_u_orderdish set num_price = 30 where ch_tableno = 'A01' and ch_dishno = '3002'");
        ctx.sql(c.sql);
        EXPECT_EQ(open("A01,001,1"), "金额超出可计算的范围!");
        EXPECT_EQ(ctx.com1_bytes(), "");
        EXPECT_EQ(ctx.a01(), (Rows{{"0", "1"}}));
    }
}

// Each numeric input of the road holding a text that is no number: the schema refuses to write
// it; in a database made before that (written here past the checks), the pre-bill ends with
// the read's failure text, nothing printed and nothing recorded, never with other money.
TEST(PreBillNonNumbers, AreRefusedWhenWrittenAndEndTheRoadWhenRead) {
    struct Case {
        const char* what;
        const char* sql;
        std::string result;
    };
    const std::string no_number = "转换失败:'";
    const Case cases[] = {
        {"discount", "update mesk_u_orderdish set int_discount = '90x' where ch_tableno = 'A01' and ch_dishno = '2001'",
         "无点菜记录!" + no_number + "90x'不是数字"},
        {"quantity returned",
         "update mesk_u_orderdish set num_back = '1x' where ch_tableno = 'A01' and ch_dishno = '3001'",
         "无点菜记录!" + no_number + "1x'不是数字"},
        {"price", "update mesk_u_orderdish set num_price = '28x' where ch_tableno = 'A01' and ch_dishno = '1001'",
         "无点菜记录!" + no_number + "28x'不是数字"},
        {"bill deposit", "update mesk_u_master set num_deposit = 'abc' where ch_billno = 'B001'",
         "读取押金失败!" + no_number + "abc'不是数字"},
        {"table deposit", "update mesk_u_table set num_deposit = 'abc' where ch_tableno = 'A01'",
         "读取押金失败!" + no_number + "abc'不是数字"},
        {"payment", "update mesk_u_checkout_temp set num_realamount = '30元' where ch_paymodeno = '03'",
         "读取已收款失败!" + no_number + "30元'不是数字"},
        {"voucher rate", "update mesk_bt_dish_type set num_giftamount = 'one' where ch_typeno = '1'",
         "计算礼券失败!" + no_number + "one'不是数字"},
        {"service rate", "update mesk_bt_table_type set int_rate = '10%' where ch_typeno = '1'",
         "计算服务费失败!" + no_number + "10%'不是数字"},
        {"minimum charge", "update mesk_bt_table_type set num_lowcost = 'x' where ch_typeno = '1'",
         "计算低消失败!" + no_number + "x'不是数字"},
        {"persons", "update mesk_u_table set int_person = 'four' where ch_tableno = 'A01'",
         "计算低消失败!" + no_number + "four'不是数字"},
        {"pre-print count", "update mesk_u_table set int_print = 'x' where ch_tableno = 'A01'",
         "修改预打次数失败!" + no_number + "x'不是数字"},
    };
    const testing_support::ScopedEnv no_scheduler("CUPS_SERVER", "/nonexistent/no-scheduler.sock");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bill_test::BillContext ctx;
        EXPECT_THROW(ctx.sql(c.sql), std::runtime_error);
        ctx.sql(std::string("PRAGMA ignore_check_constraints = ON;") + c.sql);
        const std::string record = "select u.int_print, t.ch_state, t.ch_kind from mesk_u_table u join mesk_bt_table t "
                                   "using (ch_tableno) where ch_tableno = 'A01'";
        const Rows before = ctx.peek.rows(record);
        ctx.g.gs_appparm = "A01,001,1";
        tollmere::w_tollmere window(ctx.g);
        window.open();
        EXPECT_EQ(window.pre_bill_result(), c.result);
        EXPECT_EQ(ctx.com1_bytes(), "");
        EXPECT_EQ(ctx.peek.rows(record), before);
    }
}

}  // namespace
