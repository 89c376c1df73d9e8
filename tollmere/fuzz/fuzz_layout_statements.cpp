// Any text as the statements of a Modify and as the names of a Describe, on a layout with an
// object of each kind, with a data window answering describe() inside an assigned expression.
// Modify answers "" or its error text; every expression it let into the layout parses again
// and evaluates; Describe reads the names. Nothing may crash or hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tollmere/base/failure.h"
#include "tollmere/datawindow/layout_statements.h"
#include "tollmere/datawindow/row_expression.h"

namespace {

using tollmere::Value;

tollmere::Layout slip_layout() {
    tollmere::Layout l;
    l.name = "d_slip";
    l.columns = {{"memo", tollmere::ColumnType::Text}, {"amount", tollmere::ColumnType::Decimal}};
    l.attributes = {{"DataWindow.Header.Height", "0"}};
    l.objects = {
        {"bitmap", "p_1", {{"band", "header"}, {"x", "375"}}},
        {"text", "t_1", {{"band", "header"}, {"text", "total"}}},
        {"column", "memo", {{"band", "detail"}, {"width", "1097"}}},
        {"column", "amount", {{"band", "detail"}, {"x", "210"}, {"width", "301"}}},
        {"compute", "total", {{"band", "summary"}, {"expression", "amount * 2"}}},
        {"line", "l_1", {{"x2", "1097"}}},
        {"button", "b_1", {{"text", "OK"}}},
    };
    return l;
}

struct Window : tollmere::ExpressionContext {
    explicit Window(const tollmere::Layout& layout) : layout(layout) {}
    std::string describe(const std::string& names) const override {
        return tollmere::describe_layout(&layout, "amount D", names);
    }
    const tollmere::Layout& layout;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tollmere::Layout layout = slip_layout();
    const Window window(layout);
    const std::string answer = tollmere::modify_layout(&layout, text, &window);
    if (!answer.empty() && answer.rfind("第1行第", 0) != 0) std::abort();

    const std::vector<Value> row = {Value("Fish"), Value(3)};
    for (const tollmere::LayoutObject& o : layout.objects) {
        const std::string* expression = tollmere::stored_attribute(o.attributes, "expression");
        if (!expression) continue;
        std::string error;
        auto compiled = tollmere::RowExpression::parse(*expression, layout, error, &window);
        if (!compiled) std::abort();  // Modify let in an expression that does not parse
        try {
            (void)compiled->evaluate(row).as_text();
        } catch (const tollmere::RoutineFailure&) {
        }
    }

    (void)tollmere::describe_layout(&layout, "amount D", text);
    return 0;
}
