// A layout (a DataWindow object): a name, typed columns in order, and optionally the query a
// Retrieve runs and the table an Update writes. Layouts are C++ definitions (tollmere/layouts
// and the installation's own); the runtime finds them by name through the LayoutRegistry.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tollmere/datawindow/layout_object.h"

namespace tollmere {

enum class ColumnType { Text, Long, Decimal, Date, DateTime };

struct Column {
    std::string name;
    ColumnType type = ColumnType::Text;
    int width = 40;     // bytes of a text column in a dBase file
    bool key = false;   // part of the row's identity for Update
    bool updatable = true;
    // The database numbers it: Update leaves it out of INSERT and SET and reads the number
    // back into the new row, so that the row can be changed again before the next Retrieve.
    bool identity = false;
    // What insert_row puts into a new row (converted to the column's type); NULL without one.
    std::optional<std::string> initial = std::nullopt;
};

struct Layout {
    std::string name;
    std::vector<Column> columns;
    // Transact-SQL of Retrieve; the columns it returns fill the layout's columns in order.
    // Retrieve arguments bind to its "?" placeholders.
    std::string select;
    // The table Update writes; empty: the layout cannot update.
    std::string update_table;
    // The layout's own attributes by "datawindow.<name>" ("datawindow.header.height", ...),
    // names without regard to ASCII case; an object's attributes live with the object.
    std::map<std::string, std::string> attributes;
    // The presentation objects in list order (the order "datawindow.objects" reports). A
    // column of the rows that no object shows has no attributes to describe.
    std::vector<LayoutObject> objects;

    // 0-based index of a column (ASCII case ignored), -1 when there is none.
    int column_index(const std::string& column) const;
    // The presentation object of that name (ASCII case ignored), nullptr when there is none.
    const LayoutObject* find_object(const std::string& name) const;
    LayoutObject* find_object(const std::string& name);
};

}  // namespace tollmere
