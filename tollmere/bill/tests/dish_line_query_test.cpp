/*
 * Checks the dish-line statement f_ord_get_bill_sql builds for a bill: its exact text by default,
 * which pieces the bp_ switches and the scope put in or leave out, and the rows it returns on the
 * demo data. rows_of runs a statement through sqlsa and a cursor so that rows can be compared as
 * plain strings.
 */
#include "tollmere/bill/dish_line_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/tollmere/database/sql_result_codes.h"
#include "tollmere/base/text.h"
#include "tollmere/bill/tests/bill_fixture.h"
#include "tollmere/database/cursor.h"

namespace {

using tollmere::Text;

// Every row of the statement through sqlsa and a dynamic cursor: dish number, quantity,
// amount, present flag, discount, memo, joined by "|".
std::vector<std::string> rows_of(bill_test::BillContext& ctx, const std::string& sql) {
    // The statement is prepared into sqlsa on sqlca and the cursor is opened on it; an open()
    // result of 0 means success, and otherwise SQLErrText is printed with the failure.
    ctx.g.sqlsa.prepare(ctx.g.sqlca, sql);
    tollmere::Cursor cursor(ctx.g.sqlca, ctx.g.sqlsa);
    EXPECT_EQ(cursor.open(), 0) << ctx.g.sqlca.SQLErrText;
    std::vector<std::string> rows;
    Text series, dish, variant, present, special, memo;
    tollmere::Nullable<tollmere::Decimal> quantity, price, amount;
    long discount = 0, flow = 0;
    // The eleven targets match the statement's eleven columns in order, and fetch returns non-zero
    // once the rows run out, which ends the loop. Variant, price, special flag and flow are
    // fetched but left out of the row string.
    while (cursor.fetch({series, dish, variant, quantity, price, amount, present, special, discount, memo, flow}) == 0)
        rows.push_back(series.value_or("") + "|" + dish.value_or("") + "|" + quantity.value().text() + "|" +
                       amount.value().text() + "|" + present.value_or("") + "|" + std::to_string(discount) + "|" +
                       memo.value_or(""));
    EXPECT_TRUE(cursor.close().ok());
    return rows;
}

// With no parameters set, the lines are merged: one group per dish, spec, price, flags and flow
// id, and groups whose sum comes to 0 are dropped. The quote in the bill number is doubled, so B'1
// is written as 'B''1'.
TEST(DishLineQuery, WithoutParametersLikeLinesAreMerged) {
    bill_test::BillContext ctx(false);
    EXPECT_EQ(tollmere::f_ord_get_bill_sql(ctx.g, Text("B'1"), Text("A01"), Text("1"), Text("P1")),
              "Select '',a.ch_dishno,a.vch_spec,sum(a.num_num - a.num_back),a.num_price + a.num_price_add,"
              "sum((a.num_num - a.num_back) * (a.num_price + a.num_price_add)),a.ch_presentflag,a.ch_specialflag,"
              "100,'' ,0 from mesk_u_orderdish a,mesk_bt_dish b where a.ch_dishno = b.ch_dishno and a.ch_billno = "
              "'B''1' and a.ch_tableno = 'A01' and a.ch_payno is null group by a.ch_dishno,a.vch_spec,a.num_price + "
              "a.num_price_add,a.ch_presentflag,a.ch_specialflag,a.int_flowID having sum((a.num_num - a.num_back) * "
              "(a.num_price + a.num_price_add)) <> 0  order by int_flowID");
}

TEST(DishLineQuery, ShapesFollowTheSwitchesAndTheScope) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> parameters;
        const char* scope;
        std::vector<const char*> present;  // pieces the text holds
        std::vector<const char*> absent;   // pieces it does not
    };
    // Each case pairs switch values and a scope with pieces that must and must not appear. Scope 2
    // filters by bill alone and scope 3 by pay number alone. In the last case "01" and " 1" do not
    // count as "1": the series grouping stays out and the unmerged union all stays in.
    const Case cases[] = {
        {{{"bp_group_only", "1"}, {"bp_group", "1"}}, "1", {"group by b.ch_seriesno order by", "'N','N',100,'',0"},
         {"a.ch_dishno,"}},
        {{{"bp_group", "1"}, {"bp_disdetail", "1"}, {"bp_printmemo", "1"}, {"bp_presentflag", "0"}},
         "1",
         {"order by b.ch_seriesno,a.ch_dishno", ",'N',a.ch_specialflag,a.int_discount,IsNull(a.vch_print_memo,'') ",
          "a.num_price_add,a.ch_specialflag,a.int_discount,IsNull(a.vch_print_memo,'')  having"},
         {"a.ch_presentflag"}},
        {{{"bp_dishunite", "0"}}, "2",
         {"\"num\" = -num_back", "union all", "and num_price + num_price_add <> 0 and num_back <> 0 order by int_flowID",
          "where ch_billno = 'B1' and ch_payno is null "},
         {"ch_tableno"}},
        {{{"bp_dishunite", "0"}, {"bp_pricezero", "1"}}, "3", {"where ch_payno = 'P1' and num_num <> 0"},
         {"num_price + num_price_add <> 0", "B1"}},
        {{{"bp_group", "01"}, {"bp_dishunite", " 1"}}, "1", {"union all"}, {"b.ch_seriesno"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scope);
        bill_test::BillContext ctx(false);
        for (const auto& [key, value] : c.parameters) ctx.parameter(key, value);
        const std::string sql = tollmere::f_ord_get_bill_sql(ctx.g, Text("B1"), Text("T1"), Text(c.scope), Text("P1"));
        for (const char* piece : c.present) EXPECT_NE(sql.find(piece), std::string::npos) << piece << "\n" << sql;
        for (const char* piece : c.absent) EXPECT_EQ(sql.find(piece), std::string::npos) << piece << "\n" << sql;
    }
}

TEST(DishLineQuery, NullArgumentsCountAsEmpty) {
    bill_test::BillContext ctx(false);
    // Null bill, table, scope and pay number act as empty texts, and the empty scope puts in the
    // pay-number filter with ''.
    const std::string sql = tollmere::f_ord_get_bill_sql(ctx.g, Text(), Text(), Text(), Text());
    EXPECT_NE(sql.find("a.ch_payno = '' "), std::string::npos) << sql;
}

TEST(DishLineQuery, RowsOnTheDemoRestaurant) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> parameters;
        const char* scope;
        std::vector<std::string> rows;
    };
    // In the merged case, 3001 ordered 3 and returned 1 nets to 2 at 20.00; with bp_dishunite 0
    // the order (3, 30) and the return (-1, -10) are separate lines. Only with bp_disdetail does
    // 2001 show its discount of 90; elsewhere the column is 100. With bp_group_only the dish is
    // empty and series 10 sums 28 + 70 = 98.
    const Case cases[] = {
        // Merged: the returns netted, lines of value 0 (free rice, a dish returned in full) left out.
        {{}, "1", {"|1001|1|28|N|100|", "|2001|2|24|N|100|", "|3001|2|20|N|100|", "|3002|1|30|Y|100|"}},
        // Every order line and every return; zero-price lines only with bp_pricezero.
        {{{"bp_dishunite", "0"}, {"bp_disdetail", "1"}},
         "1",
         {"|1001|1|28|N|100|", "|2001|2|24|N|90|", "|3001|3|30|N|100|", "|3001|-1|-10|N|100|", "|3002|1|30|Y|100|",
          "|5001|1|15|N|100|", "|5001|-1|-15|N|100|"}},
        {{{"bp_dishunite", "0"}, {"bp_pricezero", "1"}},
         "1",
         {"|1001|1|28|N|100|", "|2001|2|24|N|100|", "|3001|3|30|N|100|", "|3001|-1|-10|N|100|", "|3002|1|30|Y|100|",
          "|4001|2|0|N|100|", "|5001|1|15|N|100|", "|5001|-1|-15|N|100|"}},
        // By series over the bill's two tables, with the cooking memos.
        {{{"bp_group", "1"}, {"bp_printmemo", "1"}},
         "2",
         {"10|1001|1|28|N|100|", "10|1002|2|70|N|100|少放盐", "20|2001|1|12|N|100|加醋", "30|3001|6|60|N|100|"}},
        {{{"bp_group_only", "1"}}, "2", {"10||0|98|N|100|", "20||0|12|N|100|", "30||0|60|N|100|"}},
    };
    for (const Case& c : cases) {
        bill_test::BillContext ctx;
        for (const auto& [key, value] : c.parameters) ctx.parameter(key, value);
        // Scope "1" reads bill B001 on table A01; the other scopes read B002, which spans two
        // tables.
        const bool b001 = std::string(c.scope) == "1";
        const std::string sql = tollmere::f_ord_get_bill_sql(ctx.g, Text(b001 ? "B001" : "B002"), Text("A01"),
                                                             Text(c.scope), Text(""));
        EXPECT_EQ(rows_of(ctx, sql), c.rows) << sql;
    }
}

}  // namespace
