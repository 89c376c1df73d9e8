// Texts from the database and the start parameter reach the receipt printer without control
// bytes: a hostile dish name, memo, waiter, slip title or operator prints exactly as the same
// slip with blanks in place of its control bytes, so no command byte lands out of place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testing/plain/scoped_env.h"
#include "tollmere/bill/pre_bill.h"
#include "tollmere/bill/tests/bill_fixture.h"
#include "tollmere/bill/w_tollmere.h"

namespace {

using tollmere::Text;
using tollmere::Value;

class ControlBytes : public ::testing::Test {
protected:
    // Puts `text` (between markers) in every outside field of A01's pre-bill and prints it on
    // terminal 3 (COM2, a file); the bytes the port received.
    std::string pre_bill_with(const std::string& text) {
        const std::string field = "<" + text + ">";
        tollmere::Transaction& sqlca = ctx.g.sqlca;
        EXPECT_TRUE(
            sqlca.execute("update mesk_bt_dish set vch_dishname = ? where ch_dishno = '1001'", {Value(field)}).ok());
        EXPECT_TRUE(sqlca
                        .execute("update mesk_u_table set vch_waiter = ? , vch_memo = ? where ch_tableno = 'A01'",
                                 {Value(field), Value(field)})
                        .ok());
        EXPECT_TRUE(sqlca.execute("delete from mesk_sys_parameter where vch_parameter = 'bp_title'", {}).ok());
        EXPECT_TRUE(
            sqlca
                .execute("insert into mesk_sys_parameter ( vch_parameter , vch_value ) values ( 'bp_title' , ? )",
                         {Value(field)})
                .ok());
        ctx.dir.write("com2.prn", "");
        const std::string result = tollmere::f_wf_print_bill(ctx.g, Text("A01"), Text(field), Text("B001"), Text("3"));
        EXPECT_TRUE(sqlca.rollback().ok());
        EXPECT_EQ(result, "");
        return ctx.com2();
    }
    bill_test::BillContext ctx;
};

TEST_F(ControlBytes, OutsideTextsPrintWithBlanksInPlaceOfControlBytes) {
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"drawer kick ESC p", std::string("\x1bp0\x19\xfa", 5)},
        {"paper cut GS V", std::string("\x1dV0", 3)},
        {"reset and double size", std::string("\x1b@\x1b!8", 5)},
        {"NUL", std::string("a\0b", 3)},
        {"CR LF", "a\r\nb"},
        {"DEL", "a\x7f" "b"},
        {"control byte inside a GBK pair", std::string("\xd6\x1b\xd0", 3)},
        {"every control byte", [] {
             std::string all;
             for (int b = 0; b < 0x20; ++b) all += char(b);
             return all + '\x7f';
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string clean = c.text;
        for (char& byte : clean)
            if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f) byte = ' ';
        ASSERT_NE(clean, c.text);
        const std::string hostile_bytes = pre_bill_with(c.text);
        const std::string clean_bytes = pre_bill_with(clean);
        EXPECT_EQ(hostile_bytes, clean_bytes);
        // Every field did print: the dish, waiter, memo, operator and title.
        for (const char* label : {"服务员:<", "备注:<", "工号:<"})
            EXPECT_NE(clean_bytes.find(std::string(label)), std::string::npos) << label << "\n" << clean_bytes;
        std::size_t markers = 0;
        for (std::size_t at = clean_bytes.find('<'); at != std::string::npos; at = clean_bytes.find('<', at + 1))
            ++markers;
        EXPECT_EQ(markers, 5u) << clean_bytes;  // title, operator, waiter, memo, dish
    }
}

TEST_F(ControlBytes, TheStartParameterCannotKickTheDrawer) {
    const testing_support::ScopedEnv no_scheduler("CUPS_SERVER", (ctx.dir / "no-scheduler.sock").string());
    ctx.dir.write("com2.prn", "");
    // The window's own split of "table,operator,terminal".
    ctx.g.gs_appparm = std::string("A01,\x1bp\x01\x19\xfa,3");
    tollmere::w_tollmere window(ctx.g);
    window.open();
    EXPECT_EQ(window.pre_bill_result(), "");
    const std::string bytes = ctx.com2();
    EXPECT_EQ(bytes.find("\x1bp"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("工号: p  \xfa"), std::string::npos) << bytes;
}

}  // namespace
