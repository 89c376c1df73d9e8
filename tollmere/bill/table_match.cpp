#include "tollmere/bill/table_match.h"

#include <string>

#include "tollmere/bill/bill_money.h"

namespace tollmere {
namespace {

bool every_table(const Text& as_type) { return equals(as_type, Text(kOpenTablesScope)); }

}  // namespace

std::string tables_condition(const std::string& column, const Text& as_type) {
    // rtrim on both sides makes the comparison plain bytes on either engine: the column's own
    // blank-ignoring collation is not carried through, and none folds case.
    return every_table(as_type) ? "rtrim ( " + column + " ) like ?" : "rtrim ( " + column + " ) = ?";
}

Text tables_value(const Text& as_type, const Text& as_tableno) {
    if (every_table(as_type)) return Text("%");
    if (as_tableno.is_null()) return as_tableno;  // matches no table, as "=" with NULL does
    std::string value = as_tableno.value();
    while (!value.empty() && value.back() == ' ') value.pop_back();
    return Text(value);
}

}  // namespace tollmere
