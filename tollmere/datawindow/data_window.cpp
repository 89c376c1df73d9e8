/*
 * Carries out the data window's operations over its DataStore: assigning a layout, Describe and
 * Modify, redraw, sort and row insertion, and the text an object shows on a row. Describe, Modify,
 * SetRedraw, SetSort and Sort each record their argument and answer on the probe when one is hung.
 * A computed field's text comes from parsing its expression on every call and evaluating it over
 * the row's values, with the window as the expression's context.
 */
#include "tollmere/datawindow/data_window.h"

#include <map>

#include "tollmere/base/text.h"
#include "tollmere/datawindow/layout_statements.h"

namespace tollmere {

int DataWindow::set_dataobject(const Text& name) {
    dataobject_ = name;
    int rc = 1;
    // A NULL or empty name empties the rows and layout without a registry search. "" gives 1 and
    // NULL gives -1, though both leave no layout.
    if (name.is_null() || name.value().empty()) {
        data_ = DataStore();
        rc = name.is_null() ? -1 : 1;
    } else {
        rc = data_.set_dataobject(registry_, name.value());
    }
    // Runs whatever the outcome, failure included, so the control drops its row, scroll and
    // children along with the old layout.
    layout_replaced();
    return rc;
}

std::string DataWindow::describe(const std::string& names) {
    std::string answer = describe_unrecorded(names);
    record("Describe", names, answer);
    return answer;
}

std::string DataWindow::describe_unrecorded(const std::string& names) const { return data_.describe(names); }

std::string DataWindow::modify(const std::string& statements) {
    std::string answer = data_.modify(statements);
    record("Modify", statements, answer);
    return answer;
}

int DataWindow::set_redraw(bool on) {
    redraw_ = on;
    record("SetRedraw", on ? "true" : "false", "1");
    return 1;
}

int DataWindow::set_sort(const Text& order) {
    // A NULL order never reaches the DataStore; it is recorded with an empty argument and "-1".
    const int rc = order.is_null() ? -1 : data_.set_sort(order.value());
    record("SetSort", order.value_or(""), std::to_string(rc));
    return rc;
}

int DataWindow::sort() {
    const int rc = data_.sort();
    record("Sort", "", std::to_string(rc));
    return rc;
}

long DataWindow::insert_row(long before) { return data_.insert_row(before); }

std::string DataWindow::shown_text(const LayoutObject& object, long row) const {
    const std::string type = lower(object.type);
    if (type == "text" || type == "button") {
        const std::string* text = stored_attribute(object.attributes, "text");
        return text ? *text : "";
    }
    if (type == "column") return data_.get_item_text(row, object.name).value_or("");
    if (type != "compute") return "";
    const std::string* expression = stored_attribute(object.attributes, "expression");
    if (!expression) return "";
    std::string error;
    // context_ lets describe() inside the expression read this window's layout without recording
    // it.
    auto compiled = RowExpression::parse(*expression, layout(), error, &context_);
    if (!compiled) return "";
    return compiled->evaluate(expression_row(row)).as_text().value_or("");
}

std::vector<Value> DataWindow::expression_row(long row) const {
    // One slot per column plus one for the row number. With 3 columns and row 2 the result is the
    // three values, then 2. A row outside 1..row_count leaves every slot default.
    std::vector<Value> values(layout().columns.size() + 1);
    if (row < 1 || row > row_count()) return values;
    for (std::size_t c = 0; c + 1 < values.size(); ++c) values[c] = data_.get_item(row, layout().columns[c].name);
    values.back() = Value(row);
    return values;
}

}  // namespace tollmere
