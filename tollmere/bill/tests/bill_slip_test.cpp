/*
 * Checks how bill slips are laid out, row by row. Each test builds a BillContext and adjusts its
 * parameters, tables, ini text or gvar. It then composes into a SlipRows whose DataStore uses the
 * d_ord_ub_tollmere layout and compares the rows that row_texts flattens. Slip drives
 * compose_bill_slip, which picks the route from the terminal's row; other tests call compose_head
 * or add_header_cells directly with a route or BillReads they build. Besides the texts, tests read
 * layout properties through describe, the route, port, model and title left in gvar, and the
 * failure text when composing stops.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tollmere/base/charset.h"
#include "tollmere/base/text.h"
#include "tollmere/bill/bill_reads.h"
#include "tollmere/bill/bill_slip.h"
#include "tollmere/bill/bill_slip_head.h"
#include "tollmere/bill/slip_rows.h"
#include "tollmere/bill/tests/bill_fixture.h"
#include "tollmere/layouts/d_ord_ub_tollmere.h"

namespace {

using tollmere::Decimal;
using tollmere::Text;

// Each row of a slip as its text and, when set, "#" and its flag.
std::vector<std::string> row_texts(const tollmere::DataStore& slip) {
    std::vector<std::string> out;
    // DataStore rows are numbered from 1, so the loop runs from 1 to row_count inclusive; a slip
    // with no rows gives an empty vector.
    for (long r = 1; r <= slip.row_count(); ++r) {
        // A NULL memo becomes the text <null>, which is how the blank spacer rows appear in the
        // expected lists.
        std::string row = slip.get_item_text(r, "memo").value_or("<null>");
        const auto flag = slip.get_item(r, "flag").as_long();
        // A NULL flag adds nothing, so only rows whose flag is set carry the #n suffix, as in the
        // column header's #2 and the closing #3.
        if (!flag.is_null()) row += "#" + std::to_string(*flag);
        out.push_back(row);
    }
    return out;
}

// A slip composed without dispatch, its route chosen from the terminal's row.
struct Slip {
    // Held by reference, so the context must outlive the Slip; every test declares the Slip after
    // its context.
    bill_test::BillContext& ctx;
    // Kept after compose returns, so tests can inspect rows.slip and rows' fields once the slip is
    // built.
    tollmere::SlipRows rows{tollmere::DataStore(tollmere::d_ord_ub_tollmere())};
    // Set by every compose call; tests read it when compose returns an empty vector.
    std::string failure{};

    // The kinds used here are 11 and 12, which print as pre-bills, and 0, which prints the
    // settlement head. plane defaults to terminal 1, whose row names the port route.
    std::vector<std::string> compose(int kind, const tollmere::st_ord_ub_printbill& p, const char* payno,
                                     const char* billno, const char* tableno, const char* plane = "1") {
        const tollmere::Outcome<> composed =
            tollmere::compose_bill_slip(ctx.g, rows, kind, p, Text(payno), Text(billno), Text(tableno), Text(plane));
        // The failure text is stored before ok() is checked, so a failed call still leaves its
        // text in failure while the returned vector is empty.
        failure = composed.failure();
        if (!composed.ok()) return {};
        return row_texts(rows.slip);
    }
};

// Amounts of the demo bill B001 on table A01; service 6.96, lowcost 30.4, blotout -0.04 and gift
// 2.8 are what the money routines give for that table.
tollmere::st_ord_ub_printbill demo_a01() {
    tollmere::st_ord_ub_printbill p;
    p.operid = Text("001");
    p.table = Text("A01");
    p.tables = Text("大厅一号");
    p.classno = Text("01");
    p.cost = Decimal(102);
    p.discount = *Decimal::parse("2.4");
    p.present = Decimal(30);
    p.service = *Decimal::parse("6.96");
    p.lowcost = *Decimal::parse("30.4");
    p.blotout = *Decimal::parse("-0.04");
    p.free = Decimal(20);
    p.already = Decimal(30);
    p.deposit = Decimal(20);
    p.gift = *Decimal::parse("2.8");
    // A fixed time, so the time cell prints 12-14 12:30 whatever the test clock reads.
    p.adt_datetime = tollmere::DateTime::from_parts(2026, 12, 14, 12, 30);
    return p;
}

class BillSlipOnEngine : public ::testing::TestWithParam<testing_support::Engine> {};

TEST_P(BillSlipOnEngine, PreBillOfOneTableOnThePortRoute) {
    bill_test::BillContext ctx(true, GetParam());
    // int_print 1 on A01 is what appears as the (1) in the pre-bill title; without this update the
    // title shows (0).
    ctx.sql("update mesk_u_table set int_print = 1 where ch_tableno = 'A01'");
    Slip slip{ctx};
    const std::vector<std::string> expected = {
        "               预打结账单(1)",
        "单号:B001           餐桌:A01",
        "工号:001            服务员:小王",
        "时间:12-14 12:30    ",
        "备注:靠窗",
        "相关餐桌:大厅一号",
        "品名          数量  价格   金额#2",
        "1.宫保鸡丁           1.00  28.00   28.00",
        "2.拍黄瓜             2.00  12.00   24.00",
        "3.青岛啤酒           2.00  10.00   20.00",
        "4.(赠)水果拼盘       1.00  30.00   30.00#3",
        "消费:102.00     服务费:6.96",
        "折扣:2.40       赠送:30.00",
        "低消:30.40      已收:30.00",
        "押金:20.00      免单:20.00",
        "抹零:-0.04      应收:37.00",
        "发礼券:2.80     #3",
        "<null>",
        "签名:",
    };
    // Due 37.00 traced: 102 + 6.96 service - 2.4 discount - 30 present + 30.4 lowcost - 30 already
    // - 20 deposit - 20 free - (-0.04) blotout.
    EXPECT_EQ(slip.compose(11, demo_a01(), "", "B001", "A01"), expected);
    // The route, port and model of terminal 1, the title of the parameters; no title row.
    EXPECT_EQ(ctx.gvar().gs_printflag, "1");
    EXPECT_EQ(ctx.gvar().gs_printer, "COM1");
    EXPECT_EQ(ctx.gvar().gs_printertype, "Epson TM-U220");
    EXPECT_EQ(ctx.gvar().gs_title, "演示餐厅");
    // describe answers the listed properties one per line, in the order asked: the memo width,
    // then the x2 of the two rule lines.
    EXPECT_EQ(slip.rows.slip.describe("memo.width l_1.x2 l_2.x2"), "1134\n1134\n1134");  // 248 pixels
}

// Each engine's name becomes the suffix of the instantiated test.
INSTANTIATE_TEST_SUITE_P(Engines, BillSlipOnEngine, ::testing::ValuesIn(testing_support::kEngines),
                         [](const auto& info) { return testing_support::engine_name(info.param); });

TEST(BillSlip, WholeBillOnTheDriverRouteWithTitleSeriesAndFooter) {
    bill_test::BillContext ctx;
    // Switches on the series subtotals, memos, specs, units, English names, persons, time at the
    // table, class, average and the logo, with three offset columns.
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"bp_group", "1"}, {"bp_printmemo", "1"}, {"bp_spec", "1"}, {"bp_unit", "1"}, {"bp_english", "1"},
             {"bp_person", "1"}, {"bp_times", "1"}, {"bp_class", "1"}, {"bp_avg", "1"}, {"print_logo", "1"},
             {"logoimage", "logo.bmp"}, {"bp_offcols", "3"}})
        ctx.parameter(key, value);
    // The |n marker splits the footer into the two last rows.
    ctx.gvar().gs_footer = "谢谢|n欢迎再来";
    tollmere::st_ord_ub_printbill p;
    p.operid = Text("002");
    p.table = Text("A02");
    p.tables = Text("");
    p.classno = Text("01");
    p.cost = Decimal(200);
    p.service = Decimal(10);
    // A waived service prints (免) after its amount and is left out of the due: 200 - 50 deposit =
    // 150.00.
    p.service_free = true;
    p.deposit = Decimal(50);
    // An empty Decimal still prints as 发礼券:0.00 in the expected rows.
    p.gift = Decimal();
    p.adt_datetime = tollmere::DateTime::from_parts(2026, 12, 14, 12, 30);
    Slip slip{ctx};
    const std::vector<std::string> expected = {
        "      演示餐厅",
        "               预打结账单(0)",
        "单号:B002           餐桌:A02",
        "工号:002            服务员:小李",
        "人数:6              时长:90",
        "时间:12-14 12:30    班次:午市",
        "品名          数量  价格   金额#2",
        "1.宫保鸡丁 份        1.00  28.00   28.00",
        "Kung Pao Chicken",
        "2.鱼香肉丝(微辣) 份  2.00  35.00   70.00",
        "Yu-Shiang Pork",
        "做法:少放盐",
        "                           热菜----98.00",
        "3.拍黄瓜 份          1.00  12.00   12.00",
        "Smashed Cucumber",
        "做法:加醋",
        "                           凉菜----12.00",
        "4.(特)青岛啤酒 瓶    6.00  10.00   60.00",
        "Tsingtao Beer",
        "                           酒水----60.00#3",
        "消费:200.00     服务费:10.00(免)押金:50.00",
        "应收:150.00     ",  // not the last of the line by the count, so padded
        "人均:25.00      发礼券:0.00     #3",
        "<null>",
        "签名:",
        "<null>",
        "谢谢",
        "欢迎再来",
    };
    // Terminal 2's row sends this slip to the driver route, as gs_printflag "0" shows. The average
    // 25.00 is the due 150 over 6 persons.
    EXPECT_EQ(slip.compose(12, p, "", "B002", "A02", "2"), expected);
    EXPECT_EQ(ctx.gvar().gs_printflag, "0");
    // The title row, the first row of the slip, is set in a font size of 18.
    EXPECT_EQ(slip.rows.slip.get_item(1, "fsize").as_long().value_or(0), 18);
    // On the driver route the logo's file name is set and the header grows to 288.
    EXPECT_EQ(slip.rows.slip.describe("p_1.filename datawindow.header.height"), "logo.bmp\n288");
}

TEST(BillSlip, SettlementWithPaymentsMembersAndVouchers) {
    bill_test::BillContext ctx;
    tollmere::st_ord_ub_printbill p;
    p.operid = Text("004");
    p.table = Text("T01");
    p.cost = Decimal(78);
    p.gift = Decimal();
    p.adt_datetime = tollmere::DateTime::from_parts(2026, 12, 14, 12, 30);
    Slip slip{ctx};
    // Settlement kind 0: the payment number P001 heads the slip and the bill number moves to its
    // own row.
    const std::vector<std::string> rows = slip.compose(0, p, "P001", "B004", "T01", "3");
    // The four head rows are checked one by one below; the rest are compared whole.
    const std::vector<std::string> tail(rows.begin() + 4, rows.end());
    const std::vector<std::string> expected = {
        "品名          数量  价格   金额#2",
        "1.宫保鸡丁           1.00  28.00   28.00",
        "2.青岛啤酒           5.00  10.00   50.00#3",
        "消费:78.00      应收:78.00",
        "发礼券:0.00     #3",
        "现金:100.00  找零:15.00",
        "会员挂账:20.00",
        "可挂账额:480.00  积分:122.00",
        "会员:张三(M0001)",
        "充值卡:10.00",
        "充值卡余额:70.00  积分:41.00",
        "会员:李四(H0009)",
        "代金券:50.00  面额:50.00",
        "编号:Q12345",
        "现金(押金):20.00",
        "跑单:8.00",
        "<null>",
        "签名:",
    };
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(rows[0], "               结  账  单");
    EXPECT_EQ(rows[1], "单号:P001           餐桌:T01");
    EXPECT_EQ(rows[2], "工号:004            时间:12-14 12:30");  // no waiter: the time moves up
    EXPECT_EQ(rows[3], "账号:B004           ");
}

// The settings the head and the dish lines share: without the table, one line per series with
// its amount to one place, and no column header above them.
TEST(BillSlip, SharedSettingsShapeTheHeadAndTheDishLinesAlike) {
    bill_test::BillContext ctx;
    // Drops the table cell, prints only one line per series, and prints amounts to one decimal
    // place.
    ctx.parameter("bp_table", "0");
    ctx.parameter("bp_group_only", "1");
    ctx.parameter("bp_amount_dec", "1");
    Slip slip{ctx};
    const std::vector<std::string> rows = slip.compose(11, demo_a01(), "", "B001", "A01");
    // Asserted before slicing, so a short result fails here instead of reading past the end.
    ASSERT_GE(rows.size(), 9u);
    const std::vector<std::string> expected = {
        "               预打结账单(0)",
        "单号:B001           工号:001",
        "服务员:小王         时间:12-14 12:30",
        "备注:靠窗",
        "1热菜                               28.0",
        "2凉菜                               24.0",
        "3酒水                               50.0",  // the beer and the fruit plate given away
        "4主食                                0.0",  // a free dish
        "5汤羹                                0.0#3",  // returned in full
    };
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 9), expected);
}

TEST(BillSlip, TerminalWithoutRowFailsBeforeTouchingTheSettings) {
    bill_test::BillContext ctx;
    // Preset to a value no route uses, to show that the failure leaves gvar untouched.
    ctx.gvar().gs_printflag = "9";
    Slip slip{ctx};
    EXPECT_TRUE(slip.compose(11, demo_a01(), "", "B001", "A01", "99").empty());
    EXPECT_EQ(slip.failure, "修改待结状态失败!");
    EXPECT_EQ(ctx.gvar().gs_printflag, "9");
    // The public entry returns the same failure text that compose_bill_slip reports.
    EXPECT_EQ(tollmere::f_ord_ub_print_bill(ctx.g, 11, demo_a01(), Text(""), Text("B001"), Text("A01"), Text("99")),
              "修改待结状态失败!");
}

// A terminals table that cannot be read is not taken for a terminal without a row: the
// database's text follows.
TEST(BillSlip, TerminalRowThatCannotBeReadGivesTheDatabasesText) {
    bill_test::BillContext ctx;
    // With the terminals table gone, the read fails rather than finding no row.
    ctx.sql("drop table mesk_sys_plane");
    Slip slip{ctx};
    EXPECT_TRUE(slip.compose(11, demo_a01(), "", "B001", "A01", "1").empty());
    // The database's text is appended directly after the fixed prefix.
    EXPECT_EQ(slip.failure, "修改待结状态失败!no such table: mesk_sys_plane");
}

TEST(BillSlip, TheHeadFollowsTheRoutePassedAndLeavesGvarAlone) {
    bill_test::BillContext ctx;
    ctx.parameter("print_logo", "1");
    ctx.parameter("logoimage", "logo.bmp");
    // gvar holds a different route, printer and title so the test can tell that compose_head uses
    // the route passed in and writes none of them back.
    ctx.gvar().gs_printflag = "1";
    ctx.gvar().gs_printer = "COM1";
    ctx.gvar().gs_title = "旧";
    struct Case {
        const char* flag;
        bool title_and_logo;  // the driver route draws them; the port's receipt header prints the title
    };
    for (const Case& c : {Case{"0", true}, Case{"1", false}}) {
        SCOPED_TRACE(c.flag);
        tollmere::SlipRows rows{tollmere::DataStore(tollmere::d_ord_ub_tollmere())};
        // A route given as flag, port and printer model, independent of any terminal row.
        const tollmere::SlipRoute route{c.flag, "COM3", "TP POS58热敏"};
        const tollmere::Outcome<> head =
            tollmere::compose_head(ctx.g, rows, route, 11, demo_a01(), Text(""), Text("B001"), Text("A01"));
        ASSERT_TRUE(head.ok()) << head.failure();
        const std::vector<std::string> texts = row_texts(rows.slip);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0] == "      演示餐厅", c.title_and_logo);
        EXPECT_EQ(rows.slip.describe("datawindow.header.height") == "288", c.title_and_logo);
        // The title from the parameters goes into rows.title on both routes, even when no title
        // row is drawn.
        EXPECT_EQ(rows.title, "演示餐厅");
        EXPECT_EQ(ctx.gvar().gs_printflag, "1");
        EXPECT_EQ(ctx.gvar().gs_printer, "COM1");
        EXPECT_EQ(ctx.gvar().gs_title, "旧");
    }
}

// A logo name the layout cannot take costs the slip its logo, never the slip, and says so.
TEST(BillSlip, ALogoNameTheLayoutRefusesIsOneLineOnStderr) {
    bill_test::BillContext ctx;
    ctx.parameter("print_logo", "1");
    // The quote in this name breaks the layout statement that sets the logo's file name.
    ctx.parameter("logoimage", "标志''s.bmp");
    tollmere::SlipRows rows{tollmere::DataStore(tollmere::d_ord_ub_tollmere())};
    const tollmere::SlipRoute driver{"0", "", ""};
    ::testing::internal::CaptureStderr();
    const tollmere::Outcome<> head =
        tollmere::compose_head(ctx.g, rows, driver, 11, demo_a01(), Text(""), Text("B001"), Text("A01"));
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The refused statement still leaves the head composed, with its title row and the 288 header
    // height.
    EXPECT_TRUE(head.ok()) << head.failure();
    EXPECT_EQ(row_texts(rows.slip).front(), "      演示餐厅");
    EXPECT_EQ(rows.slip.describe("datawindow.header.height"), "288");
    // The message is converted from GBK to UTF-8 before the comparison and ends in one newline.
    EXPECT_EQ(err, "tollmere: " + tollmere::gbk_to_utf8("结帐单格式修改\"p_1.Filename='标志's.bmp'\"未执行,照常打印:第1行第20列:语法错误") +
                       "\n");
}

// The table's row gives the waiter, the persons, the time at the table and the memo, and the
// persons of the average; a table without its row leaves those out, and the rest moves up.
TEST(BillSlipHead, ATableWithoutItsRowLeavesItsCellsOut) {
    bill_test::BillContext ctx;
    ctx.parameter("bp_person", "1");
    ctx.parameter("bp_times", "1");
    struct Case {
        const char* table;
        std::vector<std::string> lines;
        long persons;
    };
    const Case cases[] = {
        {"A01",
         {"单号:B001           餐桌:A01", "工号:001            服务员:小王", "人数:4              时长:60",
          "时间:12-14 12:30    ", "备注:靠窗", "相关餐桌:大厅一号"},
         4},
        {"Z99", {"单号:B001           餐桌:Z99", "工号:001            时间:12-14 12:30", "相关餐桌:大厅一号"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        tollmere::SlipRows rows{tollmere::DataStore(tollmere::d_ord_ub_tollmere())};
        // BillReads gathers read failures; reads.failed stays false for Z99, so a missing table
        // row counts as absent, not as an error.
        tollmere::BillReads reads(ctx.g);
        tollmere::st_ord_ub_printbill p = demo_a01();
        p.table = Text(c.table);
        // Only the header cells are added here, so the rows end after the related tables line.
        tollmere::add_header_cells(reads, rows, 11, p, Text(""), Text("B001"), Text(c.table));
        EXPECT_FALSE(reads.failed());
        EXPECT_EQ(row_texts(rows.slip), c.lines);
        // persons feeds the average later, and is 0 when the table has no row.
        EXPECT_EQ(rows.persons, c.persons);
    }
}

TEST(BillSlip, HeaderSwitchesNullCellsAndCuts) {
    bill_test::BillContext ctx;
    for (const char* key : {"bp_identifier", "bp_payno", "bp_table", "bp_operid", "bp_waiter", "bp_time",
                            "bp_billno", "bp_memo", "bp_gift", "bp_underwrite"})
        ctx.parameter(key, "0");
    ctx.parameter("bp_overstep_cut", "1");
    // A column header made of blanks only.
    ctx.ini("bp_coltext=   \n");
    // A name longer than the room, and a NULL name, on dishes 1001 and 2001.
    ctx.sql("update mesk_bt_dish set vch_dishname = '宫保鸡丁宫保鸡丁宫保鸡丁ab' where ch_dishno = '1001';"
            "update mesk_bt_dish set vch_dishname = NULL where ch_dishno = '2001'");
    // A print width of 41 bytes leaves 21 bytes for the dish name column.
    ctx.gvar().gi_prt_len = 41;
    tollmere::st_ord_ub_printbill p = demo_a01();
    p.discount = tollmere::Nullable<Decimal>();  // passed over like zero
    p.gift = tollmere::Nullable<Decimal>();
    Slip slip{ctx};
    const std::vector<std::string> rows = slip.compose(11, p, "", "B001", "A01");
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0], "<null>#1");  // a blank column header is a rule alone
    // 21 bytes of room: the cut never ends inside a character, a blank fills the byte.
    EXPECT_EQ(rows[1], "1.宫保鸡丁宫保鸡丁宫  1.00  28.00   28.00");
    EXPECT_EQ(rows[2], "2.2001                2.00  12.00   24.00");  // a NULL name prints the number
    EXPECT_EQ(rows.back(), "应收:39.40      #3");  // no discount cell: due 102 + 6.96 - 30 + 30.4 - 70 + 0.04
}

}  // namespace
