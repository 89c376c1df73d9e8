// The expressions of DataStore Find and of computed fields: column names, literals ('x',
// "x", numbers), = <> != < > <= >=, and or not, + - * /, parentheses, the functions
// isnull, trim, lefttrim, righttrim, upper, lower, len, left, right, mid, pos, string,
// integer, long, dec, number and if, case(x when v then r ... else e), and describe('...'),
// getrow() and sum(x) where a data window answers them. Comparisons with NULL are not true;
// keywords, functions and column names ignore ASCII case. Parentheses, arguments, NOTs and
// signs nested deeper than kMaxNesting (nesting.h) are a parse error, kNestedTooDeeply.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tollmere/base/value.h"
#include "tollmere/datawindow/layout.h"

namespace tollmere {

// What an expression asks of the data window it is shown in.
class ExpressionContext {
public:
    virtual ~ExpressionContext() = default;
    virtual std::string describe(const std::string& names) const = 0;
    // The rows an aggregate (sum) runs over: their count and the values of one, followed by its
    // row number, which getrow() reads. A context without rows has none.
    virtual long row_count() const { return 0; }
    virtual std::vector<Value> row_values(long /*row*/) const { return {}; }
};

class RowExpression {
public:
    virtual ~RowExpression() = default;
    // nullptr with `error` set when the text is not an expression over these columns. Without
    // a context, describe() is an error; with one, it must outlive the expression.
    static std::unique_ptr<RowExpression> parse(const std::string& text, const Layout& layout, std::string& error,
                                                const ExpressionContext* context = nullptr);
    virtual Value evaluate(const std::vector<Value>& row) const = 0;
    // The value as a condition: true only for a value that is not NULL and not 0.
    bool holds(const std::vector<Value>& row) const;
};

}  // namespace tollmere
