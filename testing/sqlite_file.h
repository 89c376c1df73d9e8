// Another program on a SQLite file, for tests: each call opens a connection of its own (making
// the file when missing), runs its statements (each committing at once, as a second front desk
// would) and closes it.
#pragma once

#include <string>

namespace testing_support {

// Runs the statements; "" on success, else SQLite's error text.
std::string sqlite_exec(const std::string& path, const std::string& sql);
// Every cell of every row of a query, each followed by "|" ("NULL" for NULL): a whole result as
// one text an expectation can spell out. A failed query ends it with "error: " and SQLite's text.
std::string sqlite_cells(const std::string& path, const std::string& sql);

}  // namespace testing_support
