/*
 * Picks the SQL back end from a DBMS name, trimmed and in any case: empty or sqlite gives SQLite,
 * postgresql gives PostgreSQL, anything else nullptr.
 */
#include "tollmere/runtime/sql_backend.h"

#include "tollmere/runtime/postgres_backend.h"
#include "tollmere/runtime/sqlite_backend.h"
#include "tollmere/runtime/text.h"

namespace tollmere {

std::unique_ptr<SqlBackend> make_sql_backend(const std::string& dbms, const Clock& clock) {
    std::string name = lower(trim(dbms));
    if (name.empty() || name == "sqlite") return std::make_unique<SqliteBackend>(clock);
    if (name == "postgresql") return std::make_unique<PostgresBackend>(clock);
    return nullptr;
}

}  // namespace tollmere
