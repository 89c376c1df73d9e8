/*
 * Maps a DBMS name, trimmed and lowered first, to a new back end: " PostgreSQL " gives
 * PostgresBackend, and an empty name gives SQLite.
 */
#include "tollmere/database/sql_backend.h"

#include "tollmere/base/text.h"
#include "tollmere/database/postgres_backend.h"
#include "tollmere/database/sqlite_backend.h"

namespace tollmere {

std::unique_ptr<SqlBackend> make_sql_backend(const std::string& dbms, const Clock& clock) {
    std::string name = lower(trim(dbms));
    if (name.empty() || name == "sqlite") return std::make_unique<SqliteBackend>(clock);
    if (name == "postgresql") return std::make_unique<PostgresBackend>(clock);
    // Any other name gives nullptr.
    return nullptr;
}

}  // namespace tollmere
