// The Windows-driver route: a receipt buffered line by line and printed as one job on the
// current printer of a private print scheduler, whose raw queue hands the job to the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/cups_scheduler.h"
#include "tollmere/receipt/tests/receipt_fixture.h"

namespace tollmere {
namespace {

using receipt_test::ReceiptContext;

class DriverRoute : public testing_support::CupsSchedulerTest {
protected:
    void SetUp() override {
        CupsSchedulerTest::SetUp();
        if (IsSkipped()) return;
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

    print_receipt(c, "Tea 2 x 8.00");
    const auto first = cups_->next_job();
    ASSERT_TRUE(first) << cups_->error_log();
    EXPECT_NE(first->find("Tea 2 x 8.00"), std::string::npos) << *first;
    EXPECT_NE(first->find(gbk_to_utf8("结账单")), std::string::npos) << *first;
    EXPECT_NE(first->find(gbk_to_utf8("谢谢")), std::string::npos) << *first;

    print_receipt(c, "Rice 1 x 2.00");
    const auto second = cups_->next_job();
    ASSERT_TRUE(second) << cups_->error_log();
    EXPECT_NE(second->find("Rice 1 x 2.00"), std::string::npos) << *second;
    EXPECT_EQ(second->find("Tea"), std::string::npos) << "the first receipt printed again: " << *second;
    EXPECT_EQ(c.com1_bytes(), "");
}

}  // namespace
}  // namespace tollmere
