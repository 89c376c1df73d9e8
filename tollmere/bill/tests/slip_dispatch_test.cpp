/*
 * Checks how f_ord_ub_printbill_send prints a slip held in a d_ord_ub_tollmere DataStore, on the
 * route that gs_printflag selects. On "1" the port route writes text lines between a receipt
 * header and footer to the port file and pauses after each line. On "0" the driver route sends a
 * PDF to a print scheduler the test runs itself. slip() builds the rows from memo, flag and fsize,
 * and slip_lines turns each flag into dash rules. Failure cases check the returned message, that
 * nothing reaches a printer, and that the pre-bill's uncommitted updates are rolled back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>

#include "testing/cups_scheduler.h"
#include "testing/pdf_reader.h"
#include "tollmere/base/charset.h"
#include "tollmere/bill/slip_dispatch.h"
#include "tollmere/bill/tests/bill_fixture.h"
#include "tollmere/datawindow/datastore.h"
#include "tollmere/datawindow/layout_units.h"
#include "tollmere/layouts/d_ord_ub_tollmere.h"

namespace {

using tollmere::Text;

// One slip row; a zero or null field is never set, so that column of the DataStore stays NULL.
struct Row {
    const char* memo;  // nullptr: NULL
    long flag;         // 0: none
    long fsize;        // 0: none
};

// insert_row(0) adds each row after the last, as the order of kLines shows.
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

// As kLines shows, flag 2 draws a rule above and below the text, flag 1 one above and flag 3 one
// below. The null memo prints as an empty line, and fsize 18 adds nothing to the text.
const std::vector<Row> kSlip = {{"演示餐厅", 0, 18}, {"品名", 2, 0}, {nullptr, 1, 0}, {"1.茶", 3, 0}, {"签名:", 0, 0}};
// Ten dashes, the width passed to slip_lines below and set as gi_prt_len in the port tests.
const std::string kRule(10, '-');
const std::vector<std::string> kLines = {"演示餐厅", kRule, "品名", kRule, kRule, "", "1.茶", kRule, "签名:"};

TEST(SlipLines, RulesAreLinesOfDashesAndFontSizesArePassedOver) {
    EXPECT_EQ(tollmere::slip_lines(slip(kSlip), 10), kLines);
}

// The port route: the lines between the receipt printer's header and footer.
class PortRoute : public ::testing::Test {
protected:
    // Route "1" writes to COM1 with a text printer. gs_title is the text the receipt header
    // carries, and gi_prt_len 10 gives the ten-dash rules of kLines.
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
    // The clock is a fake, so the slept time is measured as a difference. Nine lines plus one
    // pause after the slip, at 200 ms each, give the 2000 ms lower bound.
    const auto slept = ctx.clock.slept_ms();
    EXPECT_EQ(tollmere::f_ord_ub_printbill_send(ctx.g, ds, false, Text("1")), "");
    std::string expected;
    for (const std::string& line : kLines) expected += line + "\n";
    const std::string bytes = ctx.com1_bytes();
    EXPECT_NE(bytes.find(expected), std::string::npos) << bytes;
    EXPECT_LT(bytes.find("演示餐厅"), bytes.find(expected)) << "the receipt header carries the title";
    EXPECT_GE(ctx.clock.slept_ms() - slept, 200 * 10) << "a pause after every line and one after the slip";
}

// The true argument leaves out the receipt header, so the title appears nowhere in the output.
TEST_F(PortRoute, OneLineIsPrintedWithoutTheReceiptHeader) {
    tollmere::DataStore ds = slip({{"只一行", 0, 0}});
    EXPECT_EQ(tollmere::f_ord_ub_printbill_send(ctx.g, ds, true, Text("1")), "");
    EXPECT_EQ(ctx.com1_bytes().find("演示餐厅"), std::string::npos);
}

// Each case gets a fresh slip. None of them may write to COM1, not even the refused routes that
// name it.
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
    // The base skips the test when no scheduler can run; the context is built only after that
    // check, so a skipped test never creates the database.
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

// A pre-bill as the composer makes it: the title at 18 points, rules around the column header
// and below the last dish and the last totals row.
const std::vector<Row> kDrawnSlip = {
    {"      演示餐厅", 0, 18},
    {"               预打结账单(1)", 0, 0},
    {"单号:B001          餐桌:A01", 0, 0},
    {"品名          数量  价格   金额", 2, 0},
    {"宫保鸡丁      1     28.00  28.00", 0, 0},
    {"米饭               2     2.00     104.00", 3, 0},  // 40 bytes: a full line
    {"消费合计:32.00", 0, 0},
    {"应付金额:32.00", 3, 0},
    {"谢谢惠顾", 0, 0},
};

// Squeezed the way testing_support::pdf_lines reads a page back.
std::vector<std::string> squeezed(const std::vector<Row>& rows) {
    // Converts each memo to UTF-8, drops leading blanks and folds each run of blanks into one; "
    // 演示餐厅" becomes "演示餐厅".
    std::vector<std::string> out;
    for (const Row& r : rows) {
        std::string line;
        for (char c : tollmere::gbk_to_utf8(r.memo))
            if (c != ' ' || (!line.empty() && line.back() != ' ')) line += c;
        out.push_back(line);
    }
    return out;
}

// Finds the first word equal to the converted text. On a miss it records a failure and returns a
// static empty word, so callers can dereference the result in every case.
const testing_support::PdfWord* word(const std::vector<testing_support::PdfWord>& words, const char* gbk) {
    for (const auto& w : words)
        if (w.text == tollmere::gbk_to_utf8(gbk)) return &w;
    ADD_FAILURE() << "no word " << tollmere::gbk_to_utf8(gbk);
    static const testing_support::PdfWord none;
    return &none;
}

// Also skips when the tools that read PDFs back are missing.
class DrawnSlip : public DriverRoute {
protected:
    void SetUp() override {
        DriverRoute::SetUp();
        if (IsSkipped()) return;
        const std::string missing = testing_support::pdf_tools_unavailable_reason();
        if (!missing.empty()) GTEST_SKIP() << missing;
    }
    // Sends the slip for terminal 2 ("前台") and returns the document the printer received.
    std::string print(tollmere::DataStore& ds) {
        EXPECT_EQ(tollmere::f_ord_ub_printbill_send(ctx->g, ds, false, Text("2")), "");
        // An absent job fails the check and yields "", so later checks fail instead of crashing.
        const auto job = cups_->next_job();
        EXPECT_TRUE(job) << cups_->error_log();
        return job.value_or("");
    }
    std::string print() {
        tollmere::DataStore ds = slip(kDrawnSlip);
        return print(ds);
    }
};

TEST_F(DrawnSlip, OnePdfJobNamedPrintWhoseTextIsTheRowsInOrder) {
    ctx->ini("driver_paper=9 A4\n");
    const std::string pdf = print();
    // rfind at position 0 checks only that the document starts with "%PDF".
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_EQ(testing_support::pdf_lines(pdf), squeezed(kDrawnSlip));
    // A full line stays within the line's width, its last digits drawn.
    const auto words = testing_support::pdf_words(pdf);
    // The bound is the text column's right edge, 110 + 1097 layout units, converted to points with
    // half a point of slack.
    EXPECT_LE(word(words, "104.00")->x_max, (110 + 1097) * tollmere::kPointsPerUnit + 0.5);
    // 宋体 is drawn in the installed Song/Ming face.
    EXPECT_NE(pdf.find("UMing"), std::string::npos) << "not in AR PL UMing";
    // The scheduler numbers this test's only job 1; its name is compared in UTF-8.
    ASSERT_EQ(cups_->wait_job_done(1), "completed");
    auto attrs = cups_->job_attributes(1);
    EXPECT_EQ(attrs["job-name"], tollmere::gbk_to_utf8("打印"));
    EXPECT_EQ(attrs["media"], "iso_a4_210x297mm");
}

// The title row has fsize 18 and its glyphs come out about twice as tall as the dish row's. A zoom
// of 50 then halves both heights.
TEST_F(DrawnSlip, TitleGlyphsAreTwiceTheRowsAndZoomHalvesThem) {
    const auto normal = testing_support::pdf_words(print());
    const double title = word(normal, "演示餐厅")->height(), dish = word(normal, "宫保鸡丁")->height();
    ASSERT_GT(dish, 0);
    EXPECT_NEAR(title / dish, 2.0, 0.2);

    ctx->ini("driver_printer_zoom=50\n");
    const auto zoomed = testing_support::pdf_words(print());
    EXPECT_NEAR(word(zoomed, "演示餐厅")->height() / title, 0.5, 0.05);
    EXPECT_NEAR(word(zoomed, "宫保鸡丁")->height() / dish, 0.5, 0.05);
}

TEST_F(DrawnSlip, RulesAroundTheColumnHeaderAndBelowTheLastDishAndTheTotals) {
    const std::string pdf = print();
    const auto words = testing_support::pdf_words(pdf);
    // At 144 dpi each point is two pixels; rules come back from pixels into points by dividing by
    // px.
    constexpr int kDpi = 144;
    const double px = kDpi / 72.0;
    const auto page = testing_support::pdf_page_image(pdf, kDpi);
    ASSERT_GT(page.width, 0);
    // Rules run the width of the text column; no row of text is that dark across.
    const double left = 110 * tollmere::kPointsPerUnit;
    // The band runs from 20 to 160 points right of the column's left edge, inside the text column,
    // as the comment above says.
    const auto rows = page.dark_rows(int((left + 20) * px), int((left + 160) * px), 0.9);
    std::vector<double> rules;  // centres, in points
    // Touching dark pixel rows form one rule, kept at its centre; rows 300 and 301 give 300.5 / 2
    // = 150.25 points.
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
        rules.push_back((rows[i] + rows[j]) / 2.0 / px);
        i = j + 1;
    }
    // The four rules come from 品名 (flag 2, two rules), 米饭 (flag 3) and 应付金额 (flag 3). Page y grows
    // downward, so a rule above a word has the smaller y.
    ASSERT_EQ(rules.size(), 4u);
    EXPECT_LT(rules[0], word(words, "品名")->y_min);
    EXPECT_GT(rules[1], word(words, "品名")->y_max);
    EXPECT_LT(rules[1], word(words, "宫保鸡丁")->y_min);
    EXPECT_GT(rules[2], word(words, "米饭")->y_max);
    EXPECT_LT(rules[2], word(words, "消费合计:32.00")->y_min);
    EXPECT_GT(rules[3], word(words, "应付金额:32.00")->y_max);
    EXPECT_LT(rules[3], word(words, "谢谢惠顾")->y_min);
}

TEST_F(DrawnSlip, LogoStandsInTheOpenedHeaderAndTheRowsStartBelowIt) {
    // A 40 by 30 image filled with opaque red; the picture's box is far larger, so a red box means
    // the image was stretched to fill it.
    GdkPixbuf* red = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 40, 30);
    gdk_pixbuf_fill(red, 0xff0000ff);
    const std::string logo = (temp_ / "logo.png").string();
    ASSERT_TRUE(gdk_pixbuf_save(red, logo.c_str(), "png", nullptr, nullptr));
    g_object_unref(red);

    tollmere::DataStore ds = slip(kDrawnSlip);
    // What the composer does when print_logo is 1.
    ds.modify("p_1.Filename='" + tollmere::utf8_to_gbk(logo) + "'");
    ds.modify("datawindow.header.height = 288");
    const std::string pdf = print(ds);

    // Offsets are in layout units from the band's top-left at 110, 96, and k turns them into
    // points; at 72 dpi one point is one pixel.
    const double k = tollmere::kPointsPerUnit, left = 110 * k, top = 96 * k;
    const auto page = testing_support::pdf_page_image(pdf, 72);
    ASSERT_GT(page.width, 0);
    // The box spans x 375 to 709 and y 28 to 280. Two of the points are corners inset by 20 units,
    // and 375 + 167, 28 + 126 is its middle.
    for (const auto& [x, y] : {std::pair{375 + 20, 28 + 20}, {375 + 167, 28 + 126}, {709 - 20, 280 - 20}}) {
        const unsigned char* p = page.at(int(left + x * k), int(top + y * k));
        EXPECT_GT(p[0], 200) << x << "," << y;
        EXPECT_LT(p[1] + p[2], 100) << x << "," << y;
    }
    // At x 300, left of the box, green stays high, so the red has not spread there.
    const unsigned char* beside = page.at(int(left + 300 * k), int(top + 150 * k));
    EXPECT_GT(beside[1], 200) << "the logo spills out of its place";
    // The title, the first row, starts at or below the 288-unit header.
    EXPECT_GE(word(testing_support::pdf_words(pdf), "演示餐厅")->y_min, top + 288 * k);
}

// The slip's text is unchanged, and stderr gets exactly one line, which names the missing file.
TEST_F(DrawnSlip, AMissingLogoPrintsTheSlipWithoutItAndSaysWhichFile) {
    tollmere::DataStore ds = slip(kDrawnSlip);
    const std::string logo = (temp_ / "gone.bmp").string();
    ds.modify("p_1.Filename='" + tollmere::utf8_to_gbk(logo) + "'");
    ds.modify("datawindow.header.height = 288");
    ::testing::internal::CaptureStderr();
    const std::string pdf = print(ds);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing_support::pdf_lines(pdf), squeezed(kDrawnSlip));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(logo), std::string::npos) << err;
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
    // Each case sets terminal 2's printer and the settings before sending.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.terminal_printer ? c.terminal_printer : "NULL");
        ctx->sql(std::string("update mesk_sys_plane set vch_print = ") +
                 (c.terminal_printer ? "'" + std::string(c.terminal_printer) + "'" : "NULL") + " where plane = '2'");
        ctx->ini(c.ini);
        EXPECT_EQ(send("2"), c.result);
    }
    // No job arrives within 300 ms after all three cases.
    EXPECT_FALSE(cups_->next_job(std::chrono::milliseconds(300)));
}

TEST_F(DriverRoute, PrinterFromTheSettingsWhenTheTerminalNamesNone) {
    ctx->sql("update mesk_sys_plane set vch_print = NULL where plane = '2'");
    // With no printer named on the terminal, driver_printer in the settings supplies it.
    ctx->ini("driver_printer=前台\n");
    EXPECT_EQ(send("2"), "");
    EXPECT_TRUE(cups_->next_job());
}

// A modify the layout refuses goes to stderr as exactly one line. The line starts "tollmere: " and
// quotes the statement with the row and column where it failed, and the slip still prints.
TEST_F(DriverRoute, APaperOrZoomTheLayoutRefusesIsOneLineOnStderrAndTheSlipPrints) {
    struct Case {
        const char* ini;
        const char* statement;
    };
    const Case cases[] = {
        {"driver_paper=A4 210x297\n", "datawindow.print.paper.size = A4"},
        {"driver_printer_zoom=abc\n", "DataWindow.Zoom = abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        ctx->ini(c.ini);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(send("2"), "");
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(cups_->next_job());
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.rfind("tollmere: " + tollmere::gbk_to_utf8(std::string("结帐单格式修改\"") + c.statement +
                                                               "\"未执行,照常打印:第1行第"),
                            0),
                  0u)
            << err;
    }
}

TEST_F(DriverRoute, UnknownTerminalRollsBackWhatThePreBillRecorded) {
    // An uncommitted update standing for what a pre-bill recorded; the fixture's value is 0.
    EXPECT_TRUE(ctx->g.sqlca.execute("update mesk_u_table set int_print = 7 where ch_tableno = 'A01'").ok());
    // Terminal 99 has no row, so the send fails and rolls back. The commit that follows then has
    // nothing to commit, and int_print reads 0.
    EXPECT_EQ(send("99"), "修改待结状态失败!");
    EXPECT_TRUE(ctx->g.sqlca.commit().ok());
    EXPECT_EQ(ctx->peek.rows("select int_print from mesk_u_table where ch_tableno = 'A01'"),
              (std::vector<std::vector<std::string>>{{"0"}}));
}

TEST_F(DriverRoute, TerminalRowThatCannotBeReadGivesTheDatabasesTextAndRollsBack) {
    ctx->sql("drop table mesk_sys_plane");
    EXPECT_TRUE(ctx->g.sqlca.execute("update mesk_u_table set int_print = 7 where ch_tableno = 'A01'").ok());
    // When the terminal row cannot be read, the database's own error text follows the message; the
    // update is rolled back as with the unknown terminal.
    EXPECT_EQ(send("1"), "修改待结状态失败!no such table: mesk_sys_plane");
    EXPECT_TRUE(ctx->g.sqlca.commit().ok());
    EXPECT_EQ(ctx->peek.rows("select int_print from mesk_u_table where ch_tableno = 'A01'"),
              (std::vector<std::vector<std::string>>{{"0"}}));
}

}  // namespace
