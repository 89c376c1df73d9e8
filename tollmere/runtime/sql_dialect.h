// The library's statements are written in the Transact-SQL of the restaurant's server. This
// is the one place that turns the few forms SQLite lacks into SQLite's; text inside string
// literals is never touched and anything not recognised passes through unchanged:
//   IsNull(a, b)              -> ifnull(a, b)
//   select top N ...          -> select ... LIMIT N (at the end of that select)
//   select "alias" = expr     -> select expr AS "alias"
//   datediff(mi|hh|dd|ss, a, b) -> datediff('mi', a, b)  (a function the back end registers)
//   getdate()                 -> kept: the back end registers it over the injectable clock
//   sysobjects                -> kept: the back end provides it as a view
//   INSERT table (...)        -> INSERT INTO table (...)
//   @@identity                -> last_insert_rowid()  (the number an identity column, a
//                                table's INTEGER PRIMARY KEY here, gave the last insert)
//   'text' + x, x + 'text'    -> 'text' || x, x || 'text'  (+ beside a string literal joins)
#pragma once

#include <string>

namespace tollmere {

// Input and output are UTF-8 (SQLite's side of the GBK edge).
std::string translate_tsql(const std::string& sql);

}  // namespace tollmere
