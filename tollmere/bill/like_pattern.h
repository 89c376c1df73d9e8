// A table number matched with LIKE matches as "=" does on the key columns: trailing blanks count
// on neither side (like_literal cuts them from the value, like_column from the column), and
// every character either engine's LIKE reads as more than itself ("%", "_", "[" and the escape
// character "\") is escaped, the statement saying ESCAPE '\'. Double-byte characters are copied
// whole, so a trail byte that happens to look like one of those is never touched.
#pragma once

#include <string>

#include "tollmere/base/nullable.h"

namespace tollmere {

inline constexpr const char* kLikeEscape = " escape '\\'";

Text like_literal(const Text& value);
// The column as the pattern is matched against it.
std::string like_column(const std::string& column);

}  // namespace tollmere
