// The library's statements are written in the Transact-SQL of the restaurant's server. This
// is the one place that turns them into SQLite's or PostgreSQL's; text inside string literals
// is never touched, a form that would run on SQLite with another meaning is rewritten or
// refused (error set), a statement whose groups and CASE blocks nest deeper than kMaxNesting
// (nesting.h) is refused, and anything else passes through unchanged. Each group is rewritten
// once, so the result grows with the statement, never faster:
//   IsNull(a, b)                 -> ifnull(a, b)
//   select top N ...             -> select ... LIMIT N (at the end of that select; a member of a
//                                   UNION is wrapped so its LIMIT stays its own)
//   select "alias" = expr, 'alias' = expr, alias = expr -> select expr AS "alias"
//   datediff(mi|hh|dd|ss, a, b)  -> datediff('mi', a, b)  (a function the back end registers)
//   a + b                        -> tsql_plus(a, b): joins two texts, adds numbers, with the
//                                   server's precedence (* / % before + -)
//   a / b, a % b                 -> a / tsql_divisor(b): a zero divisor fails the statement
//   a - b, a * b, -a, sum(a), avg(a) -> each operand (not a number literal) through
//                                   tsql_number(): a text that holds no number fails the
//                                   statement, as on the server, instead of counting as its
//                                   leading digits
//   getdate()                    -> kept: the back end registers it over the injectable clock
//   sysobjects                   -> kept: the back end provides it as a view
//   LIKE with [...] classes      -> kept: the back end's like() reads the server's patterns
//   INSERT table (...)           -> INSERT INTO table (...)
//   @@identity                   -> last_insert_rowid()  (the number an identity column, a
//                                   table's INTEGER PRIMARY KEY here, gave the last insert)
//   DELETE table WHERE ...       -> DELETE FROM table WHERE ...
//   DELETE t FROM <list> WHERE c -> DELETE FROM table WHERE rowid IN (SELECT t.rowid FROM <list> WHERE c)
//   UPDATE t SET t.c = ... FROM t [x], u [JOIN ...] WHERE ... -> UPDATE table AS x SET c = ... FROM u ...
// For PostgreSQL the same, except: IsNull -> coalesce, @@identity -> lastval(), getdate() -> the
// time given (a text literal), DELETE t FROM selects by ctid, a union member's top gets a name,
// a LIKE becomes tsql_like(a, p [, e]), "?" becomes $1, $2, ..., and the operators stay as
// written (the database's server objects, db/postgresql/server_objects.sql, give texts their +,
// the server fails a division by zero itself and its numeric columns hold numbers only).
#pragma once

#include <string>

namespace tollmere {

enum class SqlTarget { SQLite, PostgreSQL };

struct DialectOptions {
    SqlTarget target = SqlTarget::SQLite;
    std::string now;  // getdate() where the engine has no clock of ours: "yyyy-mm-dd hh:mm:ss.mmm"
};

struct Translation {
    std::string sql;    // the statement for the target engine; empty when refused
    std::string error;  // why the statement was refused; empty on success
    // The statement inserts, updates or deletes rows (REPLACE too), also behind a WITH.
    bool writes = false;
};

// Input and output are UTF-8 (the engine's side of the GBK edge).
Translation translate_tsql(const std::string& sql, const DialectOptions& options = {});

}  // namespace tollmere
