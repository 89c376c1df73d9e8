/*
 * Finds a column's zero-based index by name, trimming the wanted name and comparing both in lower
 * case; -1 when absent.
 */
#include "tollmere/runtime/layout.h"

#include "tollmere/runtime/text.h"

namespace tollmere {

int Layout::column_index(const std::string& column) const {
    std::string wanted = lower(trim(column));
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (lower(columns[i].name) == wanted) return int(i);
    return -1;
}

}  // namespace tollmere
