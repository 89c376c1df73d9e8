/*
 * Tests RowExpression parsing and evaluation against a three-column layout. One table of
 * expressions must each parse and hold on the second of two context rows, and another table of
 * calls must each fail to parse with a given error text. TwoRows answers describe, row_count and
 * row_values. That lets the calls needing a data window (describe, getrow, sum) be built when it
 * is passed to parse, and refused when it is not.
 */
#include "tollmere/datawindow/row_expression.h"

#include <gtest/gtest.h>

namespace tollmere {
namespace {

Layout words_layout() {
    Layout l;
    l.columns = {{"w", ColumnType::Text}, {"n", ColumnType::Long}, {"gone", ColumnType::Text}};
    return l;
}

// Two rows, 42 and 30; the row an expression is evaluated on is the second.
class TwoRows : public ExpressionContext {
public:
    std::string describe(const std::string& names) const override { return "of " + names; }
    long row_count() const override { return 2; }
    std::vector<Value> row_values(long row) const override {
        // Row 1 gives n = 42 and every other row 30, so sum(n) over the two rows is 72. gone is
        // NULL in every row, which the isnull cases read.
        return {Value(" aB c "), Value(row == 1 ? 42LL : 30LL), Value(), Value(static_cast<long long>(row))};
    }
};

// Each function answers for itself: a call wired to a neighbour's builder (left for right,
// integer for long, trim for lefttrim) breaks its line here.
TEST(RowExpression, EveryFunctionAnswersItsOwnCall) {
    const Layout layout = words_layout();
    const TwoRows rows;
    const char* holding[] = {
        "isnull(gone) and not isnull(w)",
        "trim(w) = 'aB c'",
        "lefttrim(w) = 'aB c '",
        "righttrim(w) = ' aB c'",
        "upper(w) = ' AB C '",
        "lower(w) = ' ab c '",
        "string(n) = '30'",
        "isnull(trim(gone)) and isnull(len(gone)) and isnull(mid(gone, 1))",
        "len(w) = 6",
        "left(w, 2) = ' a' and right(w, 2) = 'c '",
        "mid(w, 2, 2) = 'aB' and mid(w, 4) = ' c '",
        "pos(w, 'c') = 5 and pos(w, ' ', 3) = 4",
        "long('70000') = 70000 and integer('7') = 7 and integer('70000') <> 70000",
        "dec('1.5') = 1.5 and number('2.5') = 2.5 and real('3.5') = 3.5 and double('4.5') = 4.5",
        "if(n > 40, 'big', 'small') = 'small'",
        "describe('x.y') = 'of x.y'",
        "getrow() = 2",
        "sum(n) = 72",
    };
    for (const char* text : holding) {
        std::string error;
        // Passing &rows is what lets describe, getrow and sum be built here.
        auto e = RowExpression::parse(text, layout, error, &rows);
        ASSERT_TRUE(e) << text << ": " << error;
        // Evaluated on row 2's values, so n is 30 and if(n > 40, 'big', 'small') yields 'small'.
        EXPECT_TRUE(e->holds(rows.row_values(2))) << text;
    }
}

TEST(RowExpression, ACallThatCannotBeBuiltSaysWhy) {
    const Layout layout = words_layout();
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"trim(w, w)", "函数trim的参数个数不对"},
        {"mid(w)", "函数mid的参数个数不对"},
        {"getrow(1)", "函数getrow的参数个数不对"},
        {"describe('x')", "函数describe需要数据窗口"},
        {"sum(n)", "函数sum需要数据窗口"},
        {"Frob(n)", "未知函数frob"},
        {"frob(nowhere)", "未知列nowhere"},  // the arguments are read first
    };
    for (const auto& c : cases) {
        std::string error;
        // No context is passed, so describe and sum are refused for want of a data window.
        EXPECT_FALSE(RowExpression::parse(c.text, layout, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
}  // namespace tollmere
