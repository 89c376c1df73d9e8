#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/cups_scheduler.h"
#include "tollmere/bill/slip_dispatch.h"
#include "tollmere/bill/tests/bill_fixture.h"
#include "tollmere/layouts/d_ord_ub_tollmere.h"
#include "tollmere/runtime/datastore.h"

namespace {

using tollmere::Text;

struct Row {
    const char* memo;  // nullptr: NULL
    long flag;         // 0: none
    long fsize;        // 0: none
};

tollmere::DataStore slip(const std::vector<Row>& rows) {
    tollmere::DataStore ds(tollmere::d_ord_ub_tollmere());
    for (const Row& r : rows) {
        const long n = ds.insert_row(0);
        if (r.fsize) ds.set_item(n, "fsize", tollmere::Value(r.fsize));
        if (r.memo) ds.set_item(n, "memo", tollmere::Value(r.memo));
        if (r.flag) ds.set_item(n, "flag", tollmere::Value(r.flag));
    }
    return ds;
}

const std::vector<Row> kSlip = {{"演示餐厅", 0, 18}, {"品名", 2, 0}, {nullptr, 1, 0}, {"1.茶", 3, 0}, {"签名:", 0, 0}};
const std::string kRule(10, '-');
const std::vector<std::string> kLines = {"演示餐厅", kRule, "品名", kRule, kRule, "", "1.茶", kRule, "签名:"};

TEST(SlipLines, RulesAreLinesOfDashesAndFontSizesArePassedOver) {
    EXPECT_EQ(tollmere::slip_lines(slip(kSlip), 10), kLines);
}

// The port route: the lines between the receipt printer's header and footer.
class PortRoute : public ::testing::Test {
protected:
    void SetUp() override {
        ctx.gvar().gs_printflag = "1";
        ctx.gvar().gs_printer = "COM1";
        ctx.gvar().gs_printertype = "通用文本打印机";
        ctx.gvar().gs_title = "演示餐厅";
        ctx.gvar().gi_prt_len = 10;
        ctx.ini("print_time_row=2\nemptyline=0\n");
    }
    bill_test::BillContext ctx;
};

TEST_F(PortRoute, LinesGoToThePortFramedByTheReceiptHeaderAndFooter) {
    tollmere::DataStore ds = slip(kSlip);
    const auto slept = ctx.clock.slept_ms();
    EXPECT_EQ(tollmere::f_ord_ub_printbill_send(ctx.g, ds, false, Text("1")), "");
    std::string expected;
    for (const std::string& line : kLines) expected += line + "\n";
    const std::string bytes = ctx.com1_bytes();
    EXPECT_NE(bytes.find(expected), std::string::npos) << bytes;
    EXPECT_LT(bytes.find("演示餐厅"), bytes.find(expected)) << "the receipt header carries the title";
    EXPECT_GE(ctx.clock.slept_ms() - slept, 200 * 10) << "a pause after every line and one after the slip";
}

TEST_F(PortRoute, OneLineIsPrintedWithoutTheReceiptHeader) {
    tollmere::DataStore ds = slip({{"只一行", 0, 0}});
    EXPECT_EQ(tollmere::f_ord_ub_printbill_send(ctx.g, ds, true, Text("1")), "");
    EXPECT_EQ(ctx.com1_bytes().find("演示餐厅"), std::string::npos);
}

TEST_F(PortRoute, PortsThatCannotBeWrittenAndOtherRoutes) {
    struct Case {
        const char* route;
        const char* port;
        const char* result;
    };
    const Case cases[] = {
        {"1", "COM3", "向指定打印机发送打印任务失败!"},  // its folder does not exist
        {"1", "COM4", "向指定打印机发送打印任务失败!"},  // switched off in the device map
        {"1", "NONE", ""},                                 // not a port: nothing printed, as configured
        {"9", "COM1", "系统设置为不打结帐单!"},
        {"", "COM1", "系统设置为不打结帐单!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.route) + " " + c.port);
        ctx.gvar().gs_printflag = c.route;
        ctx.gvar().gs_printer = c.port;
        tollmere::DataStore ds = slip(kSlip);
        EXPECT_EQ(tollmere::f_ord_ub_printbill_send(ctx.g, ds, false, Text("1")), c.result);
    }
    EXPECT_EQ(ctx.com1_bytes(), "");
}

// The driver route on the test's own print scheduler: "前台" hands jobs to the test.
class DriverRoute : public testing_support::FrontDeskSchedulerTest {
protected:
    void SetUp() override {
        FrontDeskSchedulerTest::SetUp();
        if (IsSkipped()) return;
        ctx = std::make_unique<bill_test::BillContext>();
        ctx->gvar().gs_printflag = "0";
        ctx->gvar().gi_prt_len = 10;
    }
    std::string send(const char* plane) {
        tollmere::DataStore ds = slip(kSlip);
        return tollmere::f_ord_ub_printbill_send(ctx->g, ds, false, Text(plane));
    }
    std::unique_ptr<bill_test::BillContext> ctx;
};

TEST_F(DriverRoute, OneTextJobNamedPrintWithPaperSizeAndZoom) {
    ctx->ini("driver_paper=9 A4\ndriver_printer_zoom=80\n");
    EXPECT_EQ(send("2"), "");  // terminal 2 prints on "前台"
    const auto job = cups_->next_job();
    ASSERT_TRUE(job) << cups_->error_log();
    std::string expected;
    for (const std::string& line : kLines) expected += tollmere::gbk_to_utf8(line) + "\n";
    EXPECT_EQ(*job, expected);
    ASSERT_EQ(cups_->wait_job_done(1), "completed");
    auto attrs = cups_->job_attributes(1);
    EXPECT_EQ(attrs["job-name"], tollmere::gbk_to_utf8("打印"));
    EXPECT_EQ(attrs["media"], "iso_a4_210x297mm");
    EXPECT_EQ(attrs["cpi"], "13");
}

TEST_F(DriverRoute, FailuresSayWhichPrinterAndNothingIsPrinted) {
    struct Case {
        const char* terminal_printer;  // vch_print of terminal 2; nullptr: NULL
        const char* ini;
        const char* result;
    };
    const Case cases[] = {
        {nullptr, "", "请使用前台营业在Vesmar服务端设置有效的结帐打印机!"},
        {"后厨", "", "指定结帐打印机[后厨]失败,请核实该打印机是否正常!"},
        {"前", "", "指定结帐打印机[前]失败,请核实该打印机是否正常!"},  // found by substring, not selectable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.terminal_printer ? c.terminal_printer : "NULL");
        ctx->sql(std::string("update mesk_sys_plane set vch_print = ") +
                 (c.terminal_printer ? "'" + std::string(c.terminal_printer) + "'" : "NULL") + " where plane = '2'");
        ctx->ini(c.ini);
        EXPECT_EQ(send("2"), c.result);
    }
    EXPECT_FALSE(cups_->next_job(std::chrono::milliseconds(300)));
}

TEST_F(DriverRoute, PrinterFromTheSettingsWhenTheTerminalNamesNone) {
    ctx->sql("update mesk_sys_plane set vch_print = NULL where plane = '2'");
    ctx->ini("driver_printer=前台\n");
    EXPECT_EQ(send("2"), "");
    EXPECT_TRUE(cups_->next_job());
}

TEST_F(DriverRoute, UnknownTerminalRollsBackWhatThePreBillRecorded) {
    ctx->g.sqlca.execute("update mesk_u_table set int_print = 7 where ch_tableno = 'A01'");
    EXPECT_EQ(send("99"), "修改待结状态失败!");
    ctx->g.sqlca.commit();
    EXPECT_EQ(ctx->peek.rows("select int_print from mesk_u_table where ch_tableno = 'A01'"),
              (std::vector<std::vector<std::string>>{{"0"}}));
}

}  // namespace
