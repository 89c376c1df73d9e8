// A pre-bill on a printer that needs Chinese mode: every double-byte character of the slip goes
// out whole inside the mode, whatever its second byte, and the footer splits only at a "~n"
// that begins a character.
#include <gtest/gtest.h>

#include <string>

#include "tollmere/bill/pre_bill.h"
#include "tollmere/bill/tests/bill_fixture.h"

namespace {

using tollmere::Text;

const std::string kOn = "\x1c\x26", kOff = "\x1c\x2e";

// 東坡雞 is 96 7C C6 C2 EB 75 and 皛 is B0 7E: second bytes that read as "|", "u" and "~".
TEST(ChineseModeSlip, CharactersWithAnAsciiSecondByteStayWholeInsideChineseMode) {
    bill_test::BillContext ctx;
    ctx.sql("update mesk_sys_plane set vch_com_print = 'TP POS58热敏' where plane = '3';"
            "update mesk_bt_dish set vch_dishname = '東坡雞' where ch_dishno = '1001'");
    ctx.gvar().gs_footer = "皛nABC~nXYZ";
    ctx.gvar().gs_cut = "1";
    EXPECT_EQ(tollmere::f_wf_print_bill(ctx.g, Text("A01"), Text("001"), Text("B001"), Text("3")), "");
    EXPECT_TRUE(ctx.g.sqlca.rollback().ok());
    const std::string slip = ctx.com2();
    const std::string dish_line =
        "1." + kOn + "東坡雞" + kOff + std::string(12, ' ') + " 1.00  28.00   28.00\n";
    EXPECT_NE(slip.find("\n" + dish_line), std::string::npos) << tollmere::gbk_to_utf8(slip);
    const std::string footer = "\n" + std::string(17, ' ') + kOn + "皛" + kOff + "nABC" + std::string(17, ' ') +
                               "\n" + std::string(18, ' ') + "XYZ" + std::string(19, ' ') + "\n";
    EXPECT_NE(slip.find(footer), std::string::npos) << tollmere::gbk_to_utf8(slip);
}

}  // namespace
