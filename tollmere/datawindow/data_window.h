// What a data window control and a drop-down child share: a layout found by name, its rows (a
// DataStore), and the layout statements, which are the DataStore's own (layout_statements.h):
// the control and its rows read and change one layout, and answer alike. Describe answers "!"
// for an unknown object or attribute and for everything without a layout; Modify applies its
// statements in order up to the first bad one and answers "" or that one's error text;
// neither ever throws.
#pragma once

#include <string>
#include <vector>

#include "tollmere/base/nullable.h"
#include "tollmere/datawindow/control_probe.h"
#include "tollmere/datawindow/datastore.h"
#include "tollmere/datawindow/layout_registry.h"
#include "tollmere/datawindow/row_expression.h"

namespace tollmere {

class DataWindow {
public:
    explicit DataWindow(const LayoutRegistry& registry) : registry_(registry) {}
    virtual ~DataWindow() = default;
    DataWindow(const DataWindow&) = delete;
    DataWindow& operator=(const DataWindow&) = delete;

    // The layout name: "" when none is assigned, NULL when a NULL was assigned. A name the
    // search list does not know leaves no layout and gives -1.
    const Text& dataobject() const { return dataobject_; }
    int set_dataobject(const Text& name);
    bool has_layout() const { return data_.has_layout(); }
    const Layout& layout() const { return data_.layout(); }

    // The rows, for the host's SetItem and GetItem.
    DataStore& rows() { return data_; }
    const DataStore& rows() const { return data_; }

    // Layout query: blank-separated "object.attribute" or "datawindow.attribute" names, one
    // answer per line. "DataWindow.Objects" lists the objects joined by tabs, "<obj>.type" and
    // "<obj>.band" answer in lower case, "datawindow.table.sort" as "name A" (", " between
    // keys). Names ignore ASCII case.
    std::string describe(const std::string& names);
    // Layout modification: blank-separated statements, each "object.attribute=value" (bare,
    // '...' or "..." values, ~ escapes the next character), "create compute(...)",
    // "create text(...)" or "destroy <name>".
    std::string modify(const std::string& statements);

    int set_redraw(bool on);
    bool redraw() const { return redraw_; }
    // Sort order "name [A|D], ..." over columns and computed fields of the detail band; a
    // NULL order is refused (-1). sort() is stable.
    int set_sort(const Text& order);
    int sort();
    long row_count() const { return data_.row_count(); }
    long insert_row(long before);

    // The text an object shows on a row (its text, its column's value or its expression's
    // result; "" for NULL). Outside the rows an expression sees NULL columns.
    std::string shown_text(const LayoutObject& object, long row) const;
    // The layout's answer without recording it, for the runtime's own drawing.
    std::string describe_unrecorded(const std::string& names) const;

    // Every later Describe, Modify, SetRedraw, SetSort and Sort is recorded there (nullptr: none).
    void set_probe(ControlProbe* probe) { probe_ = probe; }

protected:
    const LayoutRegistry& registry_;
    virtual void layout_replaced() {}

private:
    // What describe() in an expression reads: the layout as it stands, unrecorded.
    struct Context : ExpressionContext {
        explicit Context(const DataWindow& window) : window(window) {}
        std::string describe(const std::string& names) const override { return window.describe_unrecorded(names); }
        long row_count() const override { return window.row_count(); }
        std::vector<Value> row_values(long row) const override { return window.expression_row(row); }
        const DataWindow& window;
    };

    // A row's values as an expression reads them: the columns, then the row number.
    std::vector<Value> expression_row(long row) const;
    void record(const char* operation, const std::string& argument, const std::string& result) {
        if (probe_) probe_->record(operation, argument, result);
    }

    DataStore data_;
    Text dataobject_ = Text(std::string());
    bool redraw_ = true;
    ControlProbe* probe_ = nullptr;
    Context context_{*this};
};

}  // namespace tollmere
