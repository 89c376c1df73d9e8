/*
 * Looks up a layout's columns and presentation objects by name, ASCII case ignored, with a plain
 * scan that returns the first match in list order.
 */
#include "tollmere/datawindow/layout.h"

#include "tollmere/base/text.h"

namespace tollmere {

int Layout::column_index(const std::string& column) const {
    // Only the asked-for name is trimmed; stored column names are only lowered, so one stored with
    // blanks around it never matches.
    std::string wanted = lower(trim(column));
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (lower(columns[i].name) == wanted) return int(i);
    return -1;
}

const LayoutObject* Layout::find_object(const std::string& name) const {
    const std::string wanted = lower(name);
    for (const LayoutObject& o : objects)
        if (lower(o.name) == wanted) return &o;
    return nullptr;
}

LayoutObject* Layout::find_object(const std::string& name) {
    // Reuses the const lookup; casting const away is allowed because the object is reached through
    // this non-const Layout.
    return const_cast<LayoutObject*>(static_cast<const Layout&>(*this).find_object(name));
}

}  // namespace tollmere
