// The server's operators that SQLite spells or means differently, registered on each SQLite
// connection: tsql_plus (two texts join, numbers add, a text beside a number must be a number),
// tsql_number (an operand of - * / % or of sum() and avg() must be a number or a text that holds
// one, "转换失败:'<text>'不是数字"), tsql_divisor (a zero divisor fails the
// statement, "division by zero"), and like() reading
// the server's patterns (% _ [abc] [a-f] [^x], ASCII case ignored) for every LIKE.
#pragma once

struct sqlite3;

namespace tollmere {

// false when SQLite refused one of them (out of memory).
bool register_server_operators(sqlite3* db);

}  // namespace tollmere
