#include <gtest/gtest.h>

#include <string>

#include "tollmere/base/failure.h"
#include "tollmere/bill/bill_money.h"
#include "tollmere/bill/tests/bill_fixture.h"

namespace {

using tollmere::Decimal;
using tollmere::Nullable;
using tollmere::Text;

Nullable<Decimal> amount(const char* text) { return *Decimal::parse(text); }
std::string shown(const Nullable<Decimal>& d) { return d.is_null() ? "NULL" : d.value().text(); }

TEST(SmallChange, WipesOffOrRoundsAsConfigured) {
    struct Case {
        const char* blotout_round;  // nullptr: no row, the default
        const char* mode;           // blotout_mode or round_mode
        const char* amount;
        const char* result;
    };
    const Case cases[] = {
        {"1", "1", "123.46", "0"},        {"1", "2", "123.46", "0.46"},  {"1", "3", "123.46", "3.46"},
        {"1", "4", "123.46", "23.46"},    {"1", "9", "123.46", "0"},     {"2", "1", "123.46", "0"},
        {"2", "2", "123.46", "-0.04"},    {"2", "3", "123.46", "0.46"},  {"2", "4", "123.46", "3.46"},
        {"2", "4", "127.46", "-2.54"},    {nullptr, nullptr, "99.6", "-0.4"}, {nullptr, nullptr, "99.4", "0.4"},
        {"2", "4", "125", "-5"},          {"2", "4", "124.99", "4.99"},  {"2", "9", "124.99", "0"},
        {"1", "2", "-3.25", "-0.25"},  // the remainder keeps the amount's sign
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " round " + (c.blotout_round ? c.blotout_round : "-") + " mode " +
                     (c.mode ? c.mode : "-"));
        bill_test::BillContext ctx(false);
        if (c.blotout_round) ctx.parameter("blotout_round", c.blotout_round);
        if (c.mode) ctx.parameter(std::string(c.blotout_round && std::string(c.blotout_round) == "1" ? "blotout_mode" : "round_mode"), c.mode);
        EXPECT_EQ(shown(tollmere::f_ord_ub_blotout(ctx.g, amount(c.amount))), c.result);
    }
}

// One bill B1 on table T1 of a table type whose rule the case sets, opened `minutes` ago.
class ServiceCharge : public ::testing::Test {
protected:
    void table_type(const std::string& columns_values) {
        ctx.sql("insert into mesk_bt_table_type (ch_typeno, " + columns_values + ")");
    }
    void open_table(const std::string& table, const std::string& type, int minutes, const char* state = "1") {
        const tollmere::DateTime opened = ctx.clock.now().plus_ms(-60000LL * minutes);
        ctx.sql("insert into mesk_bt_table (ch_tableno, ch_typeno, ch_billno, ch_state) values ('" + table + "', '" +
                type + "', 'B1', '1'); insert into mesk_u_table (ch_billno, ch_tableno, ch_state, dt_operdate) values "
                "('B1', '" + table + "', '" + state + "', '" + opened.text() + "')");
    }
    void line(const std::string& table, const std::string& dish, int num, int back, int price, int discount,
              const char* present = "N", const char* payno = "NULL") {
        ctx.sql("insert into mesk_u_orderdish (ch_billno, ch_tableno, ch_dishno, num_num, num_back, num_price, "
                "int_discount, ch_presentflag, ch_payno) values ('B1', '" + table + "', '" + dish + "', " +
                std::to_string(num) + ", " + std::to_string(back) + ", " + std::to_string(price) + ", " +
                std::to_string(discount) + ", '" + present + "', " + payno + ")");
    }
    std::string service(const char* scope = "1", const char* table = "T1") {
        return shown(tollmere::f_ord_ub_get_service(ctx.g, Text("B1"), Text(table), Text(scope)));
    }
    bill_test::BillContext ctx{false};
};

TEST_F(ServiceCharge, TimeBlocksChargeWholeBlocksWhileMoreThanTheToleranceRemains) {
    struct Case {
        int minutes;
        int unit_minute;
        int max_service;
        const char* result;
    };
    const Case cases[] = {
        {100, 30, 0, "40"},  // 20 for the first hour, two units of 10
        {100, 30, 15, "35"},  // the cap limits the first block only
        {5, 30, 0, "0"},     // just the tolerance: nothing
        {6, 30, 0, "20"},    // one minute more: the first block
        {65, 30, 0, "20"},   // first block + tolerance: the first block only
        {66, 30, 0, "30"},   // one minute more: one unit
        {500, 0, 0, "20"},   // a unit of no length charges no further units
        {500, -5, 0, "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.minutes) + " minutes");
        ctx.sql("delete from mesk_bt_table_type; delete from mesk_bt_table; delete from mesk_u_table");
        table_type("ch_service_mode, int_begin_time, int_start_minute, num_start_amount, int_unit_minute, "
                   "num_unit_amount, int_over, num_max_service) values ('1', '1', 0, 60, 20, " +
                   std::to_string(c.unit_minute) + ", 10, 5, " + std::to_string(c.max_service));
        open_table("T1", "1", c.minutes);
        EXPECT_EQ(service(), c.result);
    }
}

// The time blocks as the rule reads, one unit amount a turn while more than the tolerance
// remains: what the charge must come to for every ordinary rule.
long long blocks_by_turns(long long minutes, long long begin, long long start_minute, long long unit_minute,
                          long long over) {
    const long long start_amount = 20, unit_amount = 10;
    long long left = minutes - begin;
    if (left <= over) return 0;
    long long total = start_amount;
    left -= start_minute;
    while (unit_minute > 0 && left > over) {
        total += unit_amount;
        left -= unit_minute;
    }
    return total;
}

TEST_F(ServiceCharge, TimeBlocksCountedAtOnceComeToWhatTurnByTurnGives) {
    table_type("ch_service_mode, num_start_amount, num_unit_amount) values ('1', '1', 20, 10");
    open_table("T1", "1", 0);
    for (long long minutes : {0, 1, 59, 60, 61, 66, 100, 125, 1440})
        for (long long begin : {0, 15})
            for (long long start_minute : {0, 60})
                for (long long unit_minute : {-1, 0, 1, 7, 30})
                    for (long long over : {-20, 0, 5}) {
                        SCOPED_TRACE(std::to_string(minutes) + " minutes, begin " + std::to_string(begin) + ", start " +
                                     std::to_string(start_minute) + ", unit " + std::to_string(unit_minute) +
                                     ", over " + std::to_string(over));
                        ctx.sql("update mesk_bt_table_type set int_begin_time = " + std::to_string(begin) +
                                ", int_start_minute = " + std::to_string(start_minute) + ", int_unit_minute = " +
                                std::to_string(unit_minute) + ", int_over = " + std::to_string(over) +
                                "; update mesk_u_table set dt_operdate = '" +
                                ctx.clock.now().plus_ms(-60000 * minutes).text() + "'");
                        EXPECT_EQ(service(), std::to_string(blocks_by_turns(minutes, begin, start_minute, unit_minute, over)));
                    }
}

// A tolerance anywhere in 64 bits ends the charge at once: a sum money can hold is charged, one
// past it fails the routine as any other amount out of range does.
TEST_F(ServiceCharge, TimeBlocksWithAnyToleranceEndAtOnce) {
    table_type("ch_service_mode, int_start_minute, num_start_amount, int_unit_minute, num_unit_amount) values "
               "('1', '1', 60, 20, 1, 10");
    open_table("T1", "1", 100);
    ctx.sql("update mesk_bt_table_type set int_over = -1000000000000");
    EXPECT_EQ(service(), "10000000000420");  // 20, then 10 for each of 40 + 10^12 minutes
    ctx.sql("update mesk_bt_table_type set int_over = -9223372036854775807 - 1");
    EXPECT_THROW(service(), tollmere::AmountOutOfRange);
    ctx.sql("update mesk_bt_table_type set int_over = 9223372036854775807");
    EXPECT_EQ(service(), "0");
}

TEST_F(ServiceCharge, RatesFixedAmountsAndTheirCaps) {
    table_type("ch_service_mode, ch_serviceflag, int_rate, num_max_service) values ('2', '2', 'Y', 10, 0");
    table_type("ch_service_mode, ch_serviceflag, int_rate, num_max_service) values ('2g', '2', 'N', 10, 3");
    table_type("ch_service_mode, num_ration, num_max_service) values ('3', '3', 15, 10");
    table_type("ch_service_mode, ch_serviceflag, int_rate) values ('4', '4', 'Y', 10");
    table_type("ch_service_mode, int_rate) values ('2n', '2', NULL");
    ctx.sql("insert into mesk_bt_dish (ch_dishno, ch_serviceflag) values ('S', 'Y'), ('N', 'N')");
    const struct {
        const char* type;
        const char* result;
    } cases[] = {
        {"2", "16.86"},  // 10 % of the discounted charged lines, settled ones included
        {"2g", "3"},    // 10 % of the gross 99.6 would be 9.96: capped at 3
        {"3", "15"},    // a fixed amount is never capped
        {"4", "2.16"},  // service dishes only, unsettled, charged: 21.6
        {"2n", "NULL"},  // a NULL rate makes the result NULL
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ctx.sql("delete from mesk_bt_table; delete from mesk_u_table; delete from mesk_u_orderdish");
        open_table("T1", c.type, 30);
        line("T1", "N", 1, 0, 28, 100);
        line("T1", "S", 2, 0, 12, 90);
        line("T1", "N", 3, 1, 10, 100, "N", "'P9'");
        line("T1", "S", 1, 0, 30, 100, "Y");
        line("T1", "S", 1, 0, 99, 100, "N", "'P9'");
        EXPECT_EQ(service(), c.result);
    }
}

TEST_F(ServiceCharge, ScopeAndTableStateChooseTheTables) {
    table_type("ch_service_mode, num_ration) values ('3', '3', 15");
    table_type("ch_service_mode, num_ration) values ('3b', '3', 7");
    open_table("T1", "3", 10);
    open_table("T2", "3b", 10);
    open_table("T3", "3", 10, "0");
    EXPECT_EQ(service("1", "T1"), "15");
    EXPECT_EQ(service("2", "T1"), "22");  // every open table with its own rule
    EXPECT_EQ(service("1", "T3"), "0");   // not open
    EXPECT_EQ(service("1", "T_"), "0");   // "_" is the character itself, not a wildcard
    EXPECT_EQ(service("1", "%"), "0");
    EXPECT_EQ(shown(tollmere::f_ord_ub_get_service(ctx.g, Text("B9"), Text("T1"), Text("1"))), "0");
}

TEST_F(ServiceCharge, MinimumChargeShortfallCountsUnsettledChargedLowDishes) {
    ctx.sql("insert into mesk_bt_dish (ch_dishno, ch_lowflag) values ('L', 'Y'), ('X', 'N')");
    table_type("ch_low_mode, num_lowcost) values ('1', '1', 100");
    table_type("ch_low_mode, num_lowcost) values ('p', '2', 30");
    const struct {
        const char* type;
        const char* persons;
        const char* result;
    } cases[] = {
        {"1", "4", "10"},      // 100 - 90
        {"p", "4", "30"},      // 4 persons x 30 - 90
        {"p", "3", "0"},       // 90 - 90: exactly met
        {"p", "NULL", "0"},    // unknown persons count 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.persons);
        ctx.sql("delete from mesk_bt_table; delete from mesk_u_table; delete from mesk_u_orderdish");
        open_table("T1", c.type, 10);
        ctx.sql(std::string("update mesk_u_table set int_person = ") + c.persons);
        line("T1", "L", 1, 0, 90, 100);
        line("T1", "L", 1, 0, 50, 100, "Y");            // a present does not count
        line("T1", "X", 1, 0, 50, 100);                 // nor a dish outside the minimum
        line("T1", "L", 1, 0, 50, 100, "N", "'P9'");    // nor a settled line
        EXPECT_EQ(shown(tollmere::f_ord_ub_lowcost(ctx.g, Text("B1"), Text("T1"), Text("1"))), c.result);
    }
    ctx.sql("update mesk_u_table set int_person = 3; update mesk_u_orderdish set num_price = 89 where num_price = 90");
    EXPECT_EQ(shown(tollmere::f_ord_ub_lowcost(ctx.g, Text("B1"), Text("T1"), Text("1"))), "1");
}

TEST(GiftVouchers, RoundDownToWholeUnitsOfTheVoucher) {
    struct Case {
        const char* minamount;  // nullptr: no row
        const char* result;
    };
    // Gift dishes worth 180 at one voucher per unit of consumption.
    const Case cases[] = {{"50", "150"}, {nullptr, "180"}, {"0", "180"}, {"abc", "180"}, {"  ", "180"},
                          {"-5", "0"},   {"200", "0"},     {"0.07", "179.97"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minamount ? c.minamount : "no row");
        bill_test::BillContext ctx(false);
        ctx.sql("insert into mesk_bt_dish_type (ch_typeno, ch_giftflag, num_giftamount, num_giftunit) values ('G', "
                "'Y', 1, 1); insert into mesk_bt_dish (ch_dishno, ch_typeno) values ('D', 'G'); insert into "
                "mesk_u_orderdish (ch_billno, ch_tableno, ch_dishno, num_num, num_back, num_price) values ('B1', "
                "'T1', 'D', 3, 1, 60)");  // 3 ordered count, the return not subtracted
        if (c.minamount) ctx.parameter("gift_minamount", c.minamount);
        EXPECT_EQ(shown(tollmere::f_ord_ub_giftamount(ctx.g, Text("B1"), Text("T1"), Text("1"))), c.result);
    }
}

TEST(GiftVouchers, EveryVoucherRateEarnsItsShareAndLargeQuotientsStayWhole) {
    bill_test::BillContext ctx(false);
    ctx.sql("insert into mesk_bt_dish_type (ch_typeno, ch_giftflag, num_giftamount, num_giftunit) values "
            "('A', 'Y', 1, 10), ('B', 'Y', 5, 100), ('C', 'N', 9, 1); insert into mesk_bt_dish (ch_dishno, "
            "ch_typeno) values ('a', 'A'), ('b', 'B'), ('c', 'C'); insert into mesk_u_orderdish (ch_billno, "
            "ch_tableno, ch_dishno, num_num, num_price, ch_presentflag, ch_payno) values "
            "('B1', 'T1', 'a', 1, 50, 'N', NULL), ('B1', 'T2', 'b', 2, 100, 'N', NULL), "
            "('B1', 'T2', 'c', 1, 100, 'N', NULL), ('B1', 'T2', 'a', 1, 100, 'Y', NULL), "
            "('B1', 'T2', 'a', 1, 70, 'N', 'P1')");
    EXPECT_EQ(shown(tollmere::f_ord_ub_giftamount(ctx.g, Text("B1"), Text("T1"), Text("2"))), "15");  // 5 + 10
    EXPECT_EQ(shown(tollmere::f_ord_ub_giftamount(ctx.g, Text("B1"), Text("T2"), Text("1"))), "17");  // 10 + 7
    ctx.parameter("gift_minamount", "0.0001");  // 150000 units: no 16-bit quotient
    EXPECT_EQ(shown(tollmere::f_ord_ub_giftamount(ctx.g, Text("B1"), Text("T1"), Text("2"))), "15");
    ctx.sql("update mesk_sys_parameter set vch_value = NULL where vch_parameter = 'gift_minamount'");
    EXPECT_EQ(shown(tollmere::f_ord_ub_giftamount(ctx.g, Text("B1"), Text("T1"), Text("2"))), "NULL");
}

// A host reads the failure of a money routine's read from sqlca: the routine answers as it
// always has (a table without its rule charges nothing), and SQLCode -1 with the database's
// text tells that answer from a bill with no charge, whatever statement ran after the failure.
TEST(BillMoney, AFailedReadIsLeftInSqlcaForTheHost) {
    struct Case {
        const char* what;
        const char* sql;
        Nullable<Decimal> (*routine)(tollmere::Globals&, const Text&, const Text&, const Text&);
        const char* answer;
        const char* error;
    };
    const Case cases[] = {
        // A file written by another program need not hold the schema's checks.
        {"a text as minimum charge",
         "pragma ignore_check_constraints = 1; update mesk_bt_table_type set num_lowcost = 'abc'",
         tollmere::f_ord_ub_lowcost,
         "0", "转换失败:'abc'不是数字"},
        {"the rule table gone", "drop table mesk_bt_table_type", tollmere::f_ord_ub_get_service, "0",
         "no such table: mesk_bt_table_type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bill_test::BillContext ctx;
        ctx.sql(c.sql);
        EXPECT_EQ(shown(c.routine(ctx.g, Text("B001"), Text("A01"), Text("1"))), c.answer);
        EXPECT_EQ(ctx.g.sqlca.SQLCode, -1);
        EXPECT_NE(ctx.g.sqlca.SQLErrText.find(c.error), std::string::npos) << ctx.g.sqlca.SQLErrText;
    }
}

TEST(BillMoney, DemoTableA01) {
    bill_test::BillContext ctx;
    EXPECT_EQ(shown(tollmere::f_ord_ub_get_service(ctx.g, Text("B001"), Text("A01"), Text("1"))), "6.96");
    EXPECT_EQ(shown(tollmere::f_ord_ub_lowcost(ctx.g, Text("B001"), Text("A01"), Text("1"))), "30.4");
    EXPECT_EQ(shown(tollmere::f_ord_ub_giftamount(ctx.g, Text("B001"), Text("A01"), Text("1"))), "2.8");
    EXPECT_EQ(shown(tollmere::f_ord_ub_blotout(ctx.g, amount("56.96"))), "-0.04");
}

}  // namespace
