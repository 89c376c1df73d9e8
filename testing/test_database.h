// A database of one engine for one test, made in the test's own folder (SQLite) or in the
// shared private server (PostgreSQL, a fresh database dropped when the object goes): the server
// objects alone, the schema, or the schema with the demo restaurant of db/. exec() and rows()
// work through a connection of their own, so they see only what others have committed. The
// profile fields are what a transaction object (or a registry file) needs to reach it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

enum class Engine { SQLite, PostgreSQL };
enum class Contents { Empty, Schema, Demo };

// "SQLite" or "PostgreSQL": the DBMS value, and a name for parametrized tests.
std::string engine_name(Engine engine);
inline const Engine kEngines[] = {Engine::SQLite, Engine::PostgreSQL};

class TestDatabase {
public:
    TestDatabase(Engine engine, const std::filesystem::path& folder, Contents contents);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    Engine engine() const { return engine_; }
    // Runs statements (UTF-8), each committing at once; throws with the engine's text.
    void exec(const std::string& sql) const;
    // Every row of a query as UTF-8 texts, NULL as "<null>"; throws with the engine's text.
    std::vector<std::vector<std::string>> rows(const std::string& sql) const;

    // The connection profile. On the server the login is the cluster's superuser, trusted
    // without a password.
    std::string dbms, database, server_name, log_id, log_pass;

private:
    Engine engine_;
};

}  // namespace testing_support
