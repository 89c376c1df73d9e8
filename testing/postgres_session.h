// A connection of a test's own to a database of the private server, outside the library: for
// statements that hold locks or a transaction across the steps of a test, as another program
// at the restaurant would. Statements are UTF-8; a failure throws with the server's text.
#pragma once

#include <string>

struct pg_conn;

namespace testing_support {

class PostgresSession {
public:
    explicit PostgresSession(const std::string& conninfo);
    ~PostgresSession();
    PostgresSession(const PostgresSession&) = delete;
    PostgresSession& operator=(const PostgresSession&) = delete;

    // The first column of the first row, "" for none.
    std::string value(const std::string& sql);
    // Polls a query until it gives `wanted` (true) or the time is up (false).
    bool wait_for(const std::string& sql, const std::string& wanted, long long timeout_ms = 30000);

private:
    pg_conn* conn_;
};

}  // namespace testing_support
