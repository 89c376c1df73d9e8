/*
 * Builds a database for one test in one of two ways. For SQLite it is a file in the given folder,
 * loaded by running the schema and demo SQL from the source tree. For PostgreSQL it is a new
 * database on the shared cluster, copied from one of three template databases and dropped in the
 * destructor. Every exec() or rows() call opens its own connection and closes it before returning,
 * and failures become std::runtime_error carrying the engine's text. The constructor fills the
 * public profile fields, setting the server name and login only for PostgreSQL.
 */
#include "testing/test_database.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <random>
#include <stdexcept>

#include "testing/postgres_cluster.h"
#include "testing/plain/temp_dir.h"

namespace testing_support {
namespace fs = std::filesystem;
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Paths are relative to TEST_SOURCE_DIR, a macro defined outside this file.
std::string source_file(const std::string& name) { return TempDir::read(fs::path(TEST_SOURCE_DIR) / name); }

// A failed open may still return a handle, so it is closed before the throw.
sqlite3* open_sqlite(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : "cannot open " + path;
        sqlite3_close(db);
        throw std::runtime_error("sqlite: " + msg);
    }
    sqlite3_busy_timeout(db, 5000);
    return db;
}

Rows sqlite_query(const std::string& path, const std::string& sql, bool want_rows) {
    sqlite3* db = open_sqlite(path);
    Rows out;
    char* err = nullptr;
    int rc = sqlite3_exec(
        db, sql.c_str(),
        want_rows ? +[](void* rows, int n, char** values, char**) {
            std::vector<std::string> row;
            for (int i = 0; i < n; ++i) row.push_back(values[i] ? values[i] : "<null>");
            static_cast<Rows*>(rows)->push_back(std::move(row));
            return 0;
        }
                  : nullptr,
        &out, &err);
    // The text is copied before sqlite3_free releases its buffer.
    std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("sqlite: " + msg);
    return out;
}

Rows postgres_query(const std::string& database, const std::string& sql) {
    const PostgresCluster& cluster = PostgresCluster::shared();
    PGconn* conn = PQconnectdb(cluster.conninfo(database).c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::string msg = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("postgres: " + msg);
    }
    PGresult* r = PQexec(conn, sql.c_str());
    Rows out;
    ExecStatusType s = PQresultStatus(r);
    // Only a command result or a row result counts as success. Anything else leaves error
    // non-empty, so the loop below reads no rows.
    std::string error = s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK ? "" : PQresultErrorMessage(r);
    for (int i = 0; error.empty() && i < PQntuples(r); ++i) {
        std::vector<std::string> row;
        for (int c = 0; c < PQnfields(r); ++c) row.push_back(PQgetisnull(r, i, c) ? "<null>" : PQgetvalue(r, i, c));
        out.push_back(std::move(row));
    }
    PQclear(r);
    PQfinish(conn);
    if (!error.empty()) throw std::runtime_error("postgres: " + error);
    return out;
}

// A name no other test process picks.
std::string fresh_name() {
    static std::atomic<int> counter{0};
    std::random_device random;
    // The process id keeps names apart across processes, and the counter keeps them apart within
    // one process. For example, the third call in process 4321 gives "t4321_2_" followed by a
    // random number below 100000.
    return "t" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" + std::to_string(random() % 100000);
}

}  // namespace

std::string engine_name(Engine engine) { return engine == Engine::SQLite ? "SQLite" : "PostgreSQL"; }

TestDatabase::TestDatabase(Engine engine, const fs::path& folder, Contents contents) : engine_(engine) {
    dbms = engine_name(engine);
    if (engine == Engine::SQLite) {
        database = (folder / "restaurant.db").string();
        // Running an empty statement opens a connection and closes it again. This creates the file
        // even for Contents::Empty.
        sqlite_query(database, "", false);  // makes the file
        if (contents != Contents::Empty) exec(source_file("db/schema.sql"));
        if (contents == Contents::Demo) exec(source_file("db/demo.sql"));
        return;
    }
    const PostgresCluster& cluster = PostgresCluster::shared();
    database = fresh_name();
    // CREATE DATABASE with TEMPLATE copies whichever of the three databases matches the requested
    // contents.
    const char* from = contents == Contents::Empty ? "tollmere_empty"
                       : contents == Contents::Schema ? "tollmere_schema"
                                                      : "tollmere_demo";
    cluster.exec("postgres", "CREATE DATABASE " + database + " TEMPLATE " + from);
    // The profile's server name is the cluster's socket directory.
    server_name = cluster.socket_dir();
    log_id = "postgres";
}

// Only PostgreSQL has anything to drop; a SQLite file stays in the test's folder.
TestDatabase::~TestDatabase() {
    if (engine_ != Engine::PostgreSQL) return;
    try {
        // WITH (FORCE) ends any sessions still connected, such as a transaction object the test
        // left open.
        PostgresCluster::shared().exec("postgres", "DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
    } catch (const std::exception&) {
        // the cluster went first; it takes the database with it
    }
}

void TestDatabase::exec(const std::string& sql) const {
    // On the server, each batch is followed by db/postgresql/after_data.sql in the same call.
    if (engine_ == Engine::SQLite)
        sqlite_query(database, sql, false);
    else
        postgres_query(database, sql + ";" + source_file("db/postgresql/after_data.sql"));
}

std::vector<std::vector<std::string>> TestDatabase::rows(const std::string& sql) const {
    return engine_ == Engine::SQLite ? sqlite_query(database, sql, true) : postgres_query(database, sql);
}

}  // namespace testing_support
