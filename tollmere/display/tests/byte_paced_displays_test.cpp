// The BA63 and IBM 4610 displays: every command through the paced string output (one open
// per command, one write per byte), the text right-aligned in 20 columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tollmere/base/text.h"
#include "tollmere/display/tests/display_fixture.h"
#include "tollmere/display/tests/driver_record.h"

namespace tollmere {
namespace {

using namespace display_test;

// The record of the paced output of each command: its own open, a write per byte (and the
// pause after it, when there is one), its close.
std::string paced(const std::vector<std::string>& commands, int pause_ms = 0) {
    std::string all;
    for (const std::string& command : commands) {
        all += "open COM1\n";
        for (const char byte : command) {
            all += "write COM1: " + hex_bytes(std::string(1, byte)) + "\n";
            if (pause_ms > 0) all += "pause " + std::to_string(pause_ms) + "\n";
        }
        all += "close COM1\n";
    }
    return all;
}

const std::string kClear = "\x1b\x5b\x32\x4a";
const std::string kHome = "\x1b\x5b\x31\x3b\x31\x48";

TEST(BytePacedDisplays, Ba63SetsItsLineUpThenSendsItsThreeCommands) {
    DisplayContext c(DisplayContext::Com1::File);
    c.gvar().gs_custdisp_type = "WINCOR BA63";
    c.gfunc().pos_f_displayer_wincor_ba63(T("WELCOME"));
    const std::string log = c.log();
    const std::string commands = paced({kClear, kHome, blanks(13) + "WELCOME"});
    ASSERT_GE(log.size(), commands.size());
    EXPECT_EQ(log.substr(log.size() - commands.size()), commands);
    EXPECT_NE(log.find("RunWait mode.com COM1 9600,n,8,1"), std::string::npos) << log;
}

TEST(BytePacedDisplays, TextRightAlignedInTwentyColumns) {
    const struct {
        const char* what;
        Text text;
        std::string ba63_line;  // what the third command carries
    } cases[] = {
        {"empty", T(""), blanks(20)},
        {"short", T("12.50"), blanks(15) + "12.50"},
        {"24 bytes keep their last 20", T("ABCDEFGHIJKLMNOPQRSTUVWX"), "EFGHIJKLMNOPQRSTUVWX"},
        // The cut would halve the first character: a blank stands in its place.
        {"cut keeps whole characters", T("欢迎使用餐饮系统欢迎1"), " 迎使用餐饮系统欢迎1"},
    };
    for (const auto& k : cases) {
        DisplayContext c(DisplayContext::Com1::File);
        c.gvar().gs_custdisp_type = "WINCOR BA63";
        c.gfunc().pos_f_displayer_wincor_ba63(k.text);
        const std::string log = c.log();
        const std::string tail = paced({k.ba63_line});
        EXPECT_EQ(log.substr(log.size() - std::min(log.size(), tail.size())), tail) << k.what;

        c.gfunc().pos_f_custdisp_ibm4610(k.text);
        EXPECT_EQ(c.log(), paced(std::vector<std::string>(20, "\x08")) + paced({"\x10\x14" + k.ba63_line})) << k.what;
    }
}

TEST(BytePacedDisplays, NullTextSendsNothingForTheText) {
    DisplayContext c(DisplayContext::Com1::File);
    c.gfunc().pos_f_custdisp_ibm4610(Text());
    EXPECT_EQ(c.log(), paced(std::vector<std::string>(20, "\x08")) + paced({""}));
    c.gvar().gs_custdisp_type = "WINCOR BA63";
    c.gfunc().pos_f_displayer_wincor_ba63(Text());
    const std::string log = c.log();
    const std::string tail = paced({kClear, kHome, ""});
    EXPECT_EQ(log.substr(log.size() - std::min(log.size(), tail.size())), tail);
}

TEST(BytePacedDisplays, PrintTimePausesAfterEveryByte) {
    // Beyond 39 the setting is taken for a mistake and the usual 8 ms apply.
    for (const auto& [setting, pause_ms] : {std::pair{"30", 30}, {"50", 8}}) {
        DisplayContext c(DisplayContext::Com1::File);
        c.ini(std::string("print_time=") + setting + "\n");
        c.gfunc().pos_f_custdisp_ibm4610(T("1"));
        EXPECT_EQ(c.log(), paced(std::vector<std::string>(20, "\x08"), pause_ms) +
                               paced({"\x10\x14" + blanks(19) + "1"}, pause_ms))
            << setting;
    }
}

}  // namespace
}  // namespace tollmere
