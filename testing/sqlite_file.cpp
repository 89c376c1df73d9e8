/*
 * Both calls share one helper. It opens the file read-write (creating it if needed), runs every
 * statement through sqlite3_exec, closes the file, and returns the error text or an empty string.
 * sqlite_cells adds a row callback that appends to a string.
 */
#include "testing/sqlite_file.h"

#include <sqlite3.h>

namespace testing_support {
namespace {

std::string run(const std::string& path, const std::string& sql,
                int (*each)(void*, int, char**, char**), void* rows) {
    sqlite3* db = nullptr;
    std::string error;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can return a handle even when it fails, so that handle's message is
        // preferred when there is one.
        error = db ? sqlite3_errmsg(db) : "cannot open " + path;
    } else {
        // Waits up to five seconds on a file another connection has locked before giving up as
        // busy.
        sqlite3_busy_timeout(db, 5000);
        char* text = nullptr;
        if (sqlite3_exec(db, sql.c_str(), each, rows, &text) != SQLITE_OK) error = text ? text : "failed";
        sqlite3_free(text);
    }
    // Closing a null handle does nothing, so this one call covers both branches.
    sqlite3_close(db);
    return error;
}

}  // namespace

std::string sqlite_exec(const std::string& path, const std::string& sql) {
    return run(path, sql, nullptr, nullptr);
}

std::string sqlite_cells(const std::string& path, const std::string& sql) {
    std::string cells;
    const std::string error = run(
        path, sql,
        [](void* out, int n, char** values, char**) {
            for (int i = 0; i < n; ++i)
                *static_cast<std::string*>(out) += std::string(values[i] ? values[i] : "NULL") + "|";
            return 0;
        },
        &cells);
    // Rows read before a failure are kept, so a result such as "1|2|error: ..." shows how far the
    // query got.
    return error.empty() ? cells : cells + "error: " + error;
}

}  // namespace testing_support
