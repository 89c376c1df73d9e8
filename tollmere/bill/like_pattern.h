// A table number matched with LIKE matches as "=" does on the key columns: trailing blanks count
// on neither side (like_literal cuts them from the value, like_match from the column), and
// every character either engine's LIKE reads as more than itself ("%", "_", "[" and the escape
// character "\") is escaped, the statement saying ESCAPE '\'. Double-byte characters are copied
// whole, so a trail byte that happens to look like one of those is never touched.
#pragma once

#include <string>

#include "tollmere/base/nullable.h"

namespace tollmere {

Text like_literal(const Text& value);
// The condition matching the column against the pattern bound to its "?".
std::string like_match(const std::string& column);
// The pattern of a bill scope's tables: every table for the open-tables scope, else as_tableno.
Text tables_pattern(const Text& as_type, const Text& as_tableno);

}  // namespace tollmere
