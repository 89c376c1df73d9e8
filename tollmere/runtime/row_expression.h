// The expressions of DataStore Find (and of computed values): column names, literals ('x',
// "x", numbers), = <> != < > <= >=, and or not, + - * /, parentheses, and the functions
// isnull, trim, lefttrim, righttrim, upper, lower, len, left, right, mid, pos, string,
// integer, long, dec, number and if. Comparisons with NULL are not true; keywords, functions
// and column names ignore ASCII case.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tollmere/runtime/layout.h"
#include "tollmere/runtime/value.h"

namespace tollmere {

class RowExpression {
public:
    virtual ~RowExpression() = default;
    // nullptr with `error` set when the text is not an expression over these columns.
    static std::unique_ptr<RowExpression> parse(const std::string& text, const Layout& layout, std::string& error);
    virtual Value evaluate(const std::vector<Value>& row) const = 0;
    // The value as a condition: true only for a value that is not NULL and not 0.
    bool holds(const std::vector<Value>& row) const;
};

// A text as a quoted literal of these expressions ('a~'b' for a'b), so a value from a
// setting or a file can stand in a Find expression without changing what it says.
std::string expression_literal(const std::string& text);

}  // namespace tollmere
