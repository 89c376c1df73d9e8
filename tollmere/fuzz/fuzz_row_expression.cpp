// Any text as a Find or computed-field expression over a small layout, with a data window that
// answers describe(), getrow() and sum(). It parses or is refused with a reason; what parses
// evaluates over rows of NULLs, of plain values and of numbers at the ends of their range, and
// fails, if at all, only the runtime's way (RoutineFailure, as an amount out of range does).
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tollmere/base/failure.h"
#include "tollmere/datawindow/row_expression.h"

namespace {

using tollmere::Value;

// The drawer-count layout the tests find rows of, with an amount beside it.
tollmere::Layout fuzz_layout() {
    tollmere::Layout l;
    l.name = "d_fuzz";
    l.columns = {{"oper_date", tollmere::ColumnType::Text, 10},
                 {"cashier_id", tollmere::ColumnType::Text, 20},
                 {"open_number", tollmere::ColumnType::Long},
                 {"other1", tollmere::ColumnType::Text, 20},
                 {"amount", tollmere::ColumnType::Decimal}};
    return l;
}

// The columns, and the row number getrow() reads.
const std::vector<std::vector<Value>> kRows = {
    {Value(), Value(), Value(), Value(), Value(), Value(1)},
    {Value("2026-01-02"), Value("007"), Value(3), Value(""), Value(tollmere::Decimal::from_units(125000)), Value(2)},
    {Value("-9223372036854775808"), Value("\x81\x7E'~"), Value(LLONG_MAX), Value("x"),
     Value(tollmere::Decimal::from_units(INT64_MAX)), Value(3)},
    {Value(""), Value("9223372036854775807"), Value(LLONG_MIN), Value(" "),
     Value(tollmere::Decimal::from_units(-INT64_MAX)), Value(4)},
};

struct Window : tollmere::ExpressionContext {
    std::string describe(const std::string& names) const override { return names; }
    long row_count() const override { return long(kRows.size()); }
    std::vector<Value> row_values(long row) const override { return kRows[std::size_t(row - 1)]; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const tollmere::Layout layout = fuzz_layout();
    static const Window window;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const tollmere::ExpressionContext* context : {static_cast<const tollmere::ExpressionContext*>(nullptr),
                                                       static_cast<const tollmere::ExpressionContext*>(&window)}) {
        std::string error;
        auto expression = tollmere::RowExpression::parse(text, layout, error, context);
        if (!expression) {
            if (error.empty()) std::abort();
            continue;
        }
        for (const auto& row : kRows) {
            try {
                expression->holds(row);
                (void)expression->evaluate(row).as_text();
            } catch (const tollmere::RoutineFailure&) {
            }
        }
    }
    return 0;
}
