// The Windows-driver route: a receipt buffered line by line and printed as one drawn job on the
// current printer of a private print scheduler, whose raw queue hands the job to the test; the
// job's text is read back with pdftotext.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "testing/cups_scheduler.h"
#include "testing/pdf_reader.h"
#include "testing/plain/scoped_env.h"
#include "testing/silent_listener.h"
#include "tollmere/receipt/tests/receipt_fixture.h"

namespace tollmere {
namespace {

using receipt_test::ReceiptContext;

class DriverRoute : public testing_support::CupsSchedulerTest {
protected:
    void SetUp() override {
        CupsSchedulerTest::SetUp();
        if (IsSkipped()) return;
        const std::string missing = testing_support::pdf_tools_unavailable_reason();
        if (!missing.empty()) GTEST_SKIP() << missing;
        cups_->add_listener_queue("receipt");
        cups_->set_default("receipt");
    }

    void print_receipt(ReceiptContext& c, const std::string& body) {
        EXPECT_TRUE(c.gfunc().of_print_header());
        EXPECT_TRUE(c.gfunc().of_print(std::vector<Text>{Text(body), Text(), Text(std::string("  "))}));
        EXPECT_TRUE(c.gfunc().of_print_footer(true));
    }
};

TEST_F(DriverRoute, EachReceiptIsOneJobWithItsOwnLines) {
    ReceiptContext c;
    c.ini("emptyline=1\n");
    c.gvar().gs_printertype = "使用Windows驱动打印机";
    c.gvar().gs_title = "结账单";
    c.gvar().gi_prt_len = 12;
    c.gvar().gs_footer = "谢谢";

    print_receipt(c, "Tea 2 x 8.00 龙井");
    const auto first = cups_->next_job();
    ASSERT_TRUE(first) << cups_->error_log();
    EXPECT_EQ(first->rfind("%PDF", 0), 0u);
    // The header's printer commands are not drawn; its title, the lines and the footer are.
    const auto lines = testing_support::pdf_lines(*first);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], gbk_to_utf8("结账单"));
    EXPECT_EQ(lines[1], gbk_to_utf8("Tea 2 x 8.00 龙井"));
    EXPECT_NE(std::find(lines.begin(), lines.end(), gbk_to_utf8("谢谢")), lines.end()) << testing::PrintToString(lines);

    print_receipt(c, "Rice 1 x 2.00");
    const auto second = cups_->next_job();
    ASSERT_TRUE(second) << cups_->error_log();
    const std::string text = testing_support::pdf_text(*second);
    EXPECT_NE(text.find("Rice 1 x 2.00"), std::string::npos) << text;
    EXPECT_EQ(text.find("Tea"), std::string::npos) << "the first receipt printed again: " << text;
    EXPECT_EQ(c.com1_bytes(), "");
}

// The footer sends the receipt's job; a host that checks of_print_win afterwards, as well or
// instead, hears of a job that did not print from it too.
TEST_F(DriverRoute, AJobThatFailsIsFalseFromTheFooterAndFromPrintWin) {
    ReceiptContext c;
    c.gvar().gs_printertype = "使用Windows驱动打印机";
    print_receipt(c, "Tea 2 x 8.00");
    ASSERT_TRUE(cups_->next_job()) << cups_->error_log();
    EXPECT_TRUE(c.gfunc().of_print_win());

    cups_.reset();  // the scheduler is gone: nothing answers at its address
    const testing_support::ScopedEnv nowhere("CUPS_SERVER", (temp_ / "no-scheduler.sock").string());
    EXPECT_TRUE(c.gfunc().of_print_header());
    EXPECT_TRUE(c.gfunc().of_print(std::vector<Text>{Text(std::string("Rice 1 x 2.00"))}));
    EXPECT_FALSE(c.gfunc().of_print_footer(true));
    EXPECT_FALSE(c.gfunc().of_print_win());
    EXPECT_EQ(c.gvar().gds_printfile->row_count(), 0);  // the failed receipt never prints later
}

// A receipt whose print scheduler cannot be reached, or does not answer, is false from its footer
// and says why in one line; of_print_win answers for the same job without a second one.
TEST_F(DriverRoute, AReceiptWhoseSchedulerIsNotThereSaysSoInOneLine) {
    cups_.reset();
    testing_support::SilentListener silent;
    const std::string nowhere = (temp_ / "no-scheduler.sock").string();
    for (const std::string& server : {nowhere, silent.address()}) {
        SCOPED_TRACE(server);
        const testing_support::ScopedEnv scheduler("CUPS_SERVER", server);
        // On a thread of its own: libcups reads the scheduler's address once per thread.
        std::thread desk([&] {
            ReceiptContext c;
            c.gvar().gs_printertype = "使用Windows驱动打印机";
            EXPECT_TRUE(c.gfunc().of_print_header());
            EXPECT_TRUE(c.gfunc().of_print(std::vector<Text>{Text(std::string("Tea 2 x 8.00"))}));
            ::testing::internal::CaptureStderr();
            EXPECT_FALSE(c.gfunc().of_print_footer(true));
            EXPECT_FALSE(c.gfunc().of_print_win());
            EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                      "tollmere: " + gbk_to_utf8("收据未打印:打印服务") + server +
                          gbk_to_utf8("没有给出打印机(无法连接、未应答或没有默认打印机)") + "\n");
        });
        desk.join();
    }
}

}  // namespace
}  // namespace tollmere
