// The tollmere executable printing a pre-bill on a printer that needs Chinese mode: a character
// whose second byte reads as ASCII stays whole inside the mode, and the footer splits only at a
// "~n" that begins a character.
#include <gtest/gtest.h>

#include <string>

#include "tollmere/app/tests/demo_desk.h"
#include "tollmere/app/tests/tollmere_run.h"
#include "tollmere/base/charset.h"

namespace {

using namespace tollmere_run;

// 東坡雞 is 96 7C C6 C2 EB 75 and 皛 is B0 7E: second bytes that read as "|", "u" and "~".
TEST(ChineseModeProcess, APreBillKeepsEveryCharacterWholeInsideChineseMode) {
    DemoDesk desk("[pos]\r\nprt_len=40\r\nprint_time_row=0\r\nfooter=皛nABC~nXYZ\r\n");
    desk.exec("update mesk_sys_plane set vch_com_print = 'TP POS58热敏' where plane = '1';"
              "update mesk_bt_dish set vch_dishname = '東坡雞' where ch_dishno = '1001'");
    const ProcessRun run = run_tollmere(desk.run_dir, desk.env(), {"A01,001,1"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string on = "\x1c\x26", off = "\x1c\x2e";
    const std::string slip = desk.printer(1);
    const std::string dish_line = "\n1." + on + "東坡雞" + off + std::string(12, ' ') + " 1.00  28.00   28.00\n";
    EXPECT_NE(slip.find(dish_line), std::string::npos) << tollmere::gbk_to_utf8(slip);
    const std::string footer = "\n" + std::string(17, ' ') + on + "皛" + off + "nABC" + std::string(17, ' ') + "\n" +
                               std::string(18, ' ') + "XYZ" + std::string(19, ' ') + "\n";
    EXPECT_NE(slip.find(footer), std::string::npos) << tollmere::gbk_to_utf8(slip);
}

}  // namespace
