// Describe and Modify answer alike through a DataStore and through the data window control:
// one table of statements, each run on a fresh DataStore and a fresh control of one layout.
#include <gtest/gtest.h>

#include <functional>

#include "tollmere/datawindow/data_window_control.h"
#include "tollmere/datawindow/datastore.h"
#include "tollmere/datawindow/layout_statements.h"
#include "tollmere/datawindow/row_expression.h"

namespace tollmere {
namespace {

Layout slip_layout() {
    Layout l;
    l.name = "d_slip";
    l.columns = {{"memo", ColumnType::Text}, {"amount", ColumnType::Decimal}};
    l.attributes = {{"DataWindow.Header.Height", "0"}};
    l.objects = {
        {"bitmap", "p_1", {{"band", "header"}, {"x", "375"}}},
        {"text", "t_1", {{"band", "header"}, {"text", "合计"}}},
        {"column", "memo", {{"band", "detail"}, {"width", "1097"}}},
        {"column", "amount", {{"band", "detail"}, {"x", "210"}, {"width", "301"}}},
        {"compute", "total", {{"band", "summary"}, {"expression", "amount * 2"}}},
        {"line", "l_1", {{"x2", "1097"}}},
    };
    return l;
}

// One way in: a DataStore of the layout, or a control that has it as its data object.
struct Way {
    const char* name;
    std::function<std::pair<std::string, std::string>(const std::string& modify, const std::string& describe)> run;
};

const Way kWays[] = {
    {"DataStore",
     [](const std::string& statements, const std::string& names) {
         DataStore ds(slip_layout());
         std::string answer = ds.modify(statements);
         return std::make_pair(answer, ds.describe(names));
     }},
    {"control",
     [](const std::string& statements, const std::string& names) {
         LayoutRegistry registry;
         registry.add("app.pbl", slip_layout());
         std::unique_ptr<MessageObject> message;
         DataWindowControl dw(registry, message);
         dw.set_dataobject(Text(std::string("d_slip")));
         std::string answer = dw.modify(statements);
         return std::make_pair(answer, dw.describe(names));
     }},
};

TEST(LayoutStatements, DataStoreAndControlAcceptRefuseAndDescribeAlike) {
    const struct {
        const char* statements;
        const char* answer;  // "" or the error text
        const char* names;   // described after it
        const char* described;
    } cases[] = {
        {"amount.width = 999", "", "amount.width", "999"},
        {"amount.widht = 5", "第1行第1列:未知属性widht", "amount.width", "301"},
        {"Memo.Width = 372 l_1.x2=372", "", "memo.width l_1.X2 amount.width", "372\n372\n301"},
        {"p_1.Filename='c:\\logo 1.bmp' datawindow.header.height = 288", "",
         "p_1.filename datawindow.header.height", "c:\\logo 1.bmp\n288"},
        {"datawindow.print.paper.size = 9 DataWindow.Zoom = 80", "", "datawindow.zoom datawindow.print.paper.size",
         "80\n9"},
        {"memo.width 372", "第1行第1列:语法错误", "memo.width", "1097"},
        {"amount.x='abc'", "第1行第1列:此处应为整数", "amount.x", "210"},
        {"nosuch.x=1", "第1行第1列:未知对象nosuch", "nosuch.x", "!"},
        {"l_1.y = 3", "第1行第1列:未知属性y", "l_1.y", "!"},
        // Statements before the bad one stand, as the runtime applies them in order.
        {"amount.width = 5 amount.x=", "第1行第27列:此处应有值", "amount.width amount.x", "5\n210"},
        {"t_1.text='open", "第1行第15列:字符串缺少结束引号", "t_1.text", "合计"},
        {"total.expression='amount +'", "第1行第1列:表达式错误:此处不应有''", "total.expression",
         "amount * 2"},
        {"total.expression='describe(~'amount.width~')'", "", "total.type", "compute"},
        {"destroy l_1", "", "datawindow.objects", "p_1\tt_1\tmemo\tamount\ttotal"},
        // 0x80 is "€" on its own, not the first byte of a character: the quote after it
        // closes the value. A trail byte that looks like "~" escapes nothing.
        {"t_1.text='5\x80' t_1.x=7", "", "t_1.text t_1.x", "5\x80\n7"},
        {"t_1.text='\x81\x7e' t_1.x=7", "", "t_1.text t_1.x", "\x81\x7e\n7"},
    };
    for (const Way& way : kWays) {
        for (const auto& c : cases) {
            const auto [answer, described] = way.run(c.statements, c.names);
            EXPECT_EQ(answer, c.answer) << way.name << ": " << c.statements;
            EXPECT_EQ(described, c.described) << way.name << ": " << c.statements;
        }
    }
}

// An expression nested past the bound, assigned or created, is refused as a bad expression
// and the layout keeps what it had.
TEST(LayoutStatements, DeepExpressionsAreRefused) {
    auto repeated = [](const std::string& part, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += part;
        return out;
    };
    const std::string refused = "第1行第1列:表达式错误:嵌套层数过多";
    const std::string statements[] = {
        "total.expression='" + repeated("(", 100000) + "amount" + repeated(")", 100000) + "'",
        "total.expression='" + repeated("not ", 100000) + "amount'",
        "total.expression='" + repeated("-", 200000) + "amount'",
        "create compute(band=detail name=deep expression=\"" + repeated("(", 100000) + "1" +
            repeated(")", 100000) + "\")",
    };
    for (const Way& way : kWays) {
        for (const std::string& s : statements) {
            const auto [answer, described] = way.run(s, "total.expression deep.type");
            EXPECT_EQ(answer, refused) << way.name << ": " << s.substr(0, 40);
            EXPECT_EQ(described, "amount * 2\n!") << way.name;
        }
        const auto [answer, described] =
            way.run("total.expression='" + repeated("(", 200) + "amount" + repeated(")", 200) + "'", "total.type");
        EXPECT_EQ(answer, "") << way.name << ": a few hundred levels stand";
    }
}

TEST(LayoutStatements, WithoutALayoutNothingIsDescribedOrChanged) {
    DataStore none;
    EXPECT_EQ(none.describe("datawindow.objects memo.width"), "!\n!");
    EXPECT_EQ(none.modify("memo.width = 1"), "第1行第1列:未指定数据窗口对象");
    EXPECT_EQ(describe_layout(nullptr, "", ""), "!");
}

// The control's modify changes the rows' own layout: what the DataStore describes, and what
// an expression shown on the control reads, is the one layout.
TEST(LayoutStatements, TheControlAndItsRowsShareOneLayout) {
    LayoutRegistry registry;
    registry.add("app.pbl", slip_layout());
    std::unique_ptr<MessageObject> message;
    DataWindowControl dw(registry, message);
    dw.set_dataobject(Text(std::string("d_slip")));
    ASSERT_EQ(dw.modify("amount.width = 640"), "");
    EXPECT_EQ(dw.rows().describe("amount.width"), "640");
    ASSERT_EQ(dw.rows().modify("t_1.text='5\x80'"), "");
    EXPECT_EQ(dw.describe("t_1.text"), "5\x80");
    ASSERT_EQ(dw.modify("total.expression='describe(~'t_1.text~') + string(amount)'"), "");
    dw.rows().set_item(dw.insert_row(0), "amount", 3);
    EXPECT_EQ(dw.shown_text(*dw.layout().find_object("total"), 1), "5\x80" "3");
}

// An expression with "€" in a literal: its quote still closes it.
TEST(LayoutStatements, EuroSignInAnExpression) {
    const Layout layout = slip_layout();
    std::string error;
    auto e = RowExpression::parse("'5\x80' + memo", layout, error);
    ASSERT_TRUE(e) << error;
    EXPECT_EQ(e->evaluate({Value("x"), Value()}).as_text().value(), "5\x80x");
    auto literal = RowExpression::parse("'5\x80~''", layout, error);
    ASSERT_TRUE(literal) << error;
    EXPECT_EQ(literal->evaluate({Value(), Value()}).as_text().value(), "5\x80'");
}

}  // namespace
}  // namespace tollmere
