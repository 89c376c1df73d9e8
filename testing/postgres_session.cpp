/*
 * Holds one libpq connection for a test's lifetime. On it, single queries return their first cell,
 * and a query can be polled until it returns an expected text.
 */
#include "testing/postgres_session.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <stdexcept>

#include "testing/plain/monotonic_clock.h"

namespace testing_support {

PostgresSession::PostgresSession(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str())) {
    if (PQstatus(conn_) != CONNECTION_OK) {
        // The message is copied before PQfinish frees the text it points to.
        const std::string error = PQerrorMessage(conn_);
        PQfinish(conn_);
        throw std::runtime_error(error);
    }
}

PostgresSession::~PostgresSession() { PQfinish(conn_); }

std::string PostgresSession::value(const std::string& sql) {
    PGresult* r = PQexec(conn_, sql.c_str());
    const ExecStatusType status = PQresultStatus(r);
    // The cell and the error text are copied out before PQclear frees the result.
    const std::string first = PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    const std::string error = PQresultErrorMessage(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw std::runtime_error(error);
    return first;
}

bool PostgresSession::wait_for(const std::string& sql, const std::string& wanted, long long timeout_ms) {
    const long long until = monotonic_ms() + timeout_ms;
    // The query runs at least once even with a zero timeout, and a failing query throws rather
    // than being retried. Tries are 20 ms apart, so the deadline can be overrun by one sleep and
    // one query.
    while (value(sql) != wanted) {
        if (monotonic_ms() > until) return false;
        usleep(20 * 1000);
    }
    return true;
}

}  // namespace testing_support
