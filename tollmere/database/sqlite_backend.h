// The embedded SQLite back end. The database file is opened without create (a missing file
// is a connection failure carrying SQLite's own text), double-quoted string literals are off
// so a mistranslated statement fails loudly, getdate() reads the injectable clock, datediff()
// counts unit boundaries as the server does (a value that is no date fails the statement), and
// sysobjects is a view of the schema. The file holds UTF-8; GBK is converted on the way in and
// out. A writer waits kLockTimeoutMs for another writer: begin_write() takes the write lock at
// once (BEGIN IMMEDIATE), since SQLite does not wait for a transaction that read first and then
// wants to write.
#pragma once

#include <memory>

#include "tollmere/database/sql_backend.h"

struct sqlite3;

namespace tollmere {

class SqliteBackend : public SqlBackend {
public:
    static constexpr int kLockTimeoutMs = 5000;

    explicit SqliteBackend(const Clock& clock);
    ~SqliteBackend() override;

    bool connect(const ConnectionProfile& profile, std::string& error) override;
    void disconnect() override;
    bool connected() const override;
    std::unique_ptr<SqlStatement> prepare(const std::string& sql, const std::vector<Value>& params,
                                          std::string& error) override;
    bool begin(std::string& error) override;
    bool begin_write(std::string& error) override;
    bool reads_see_one_moment() const override { return true; }
    bool commit(std::string& error) override;
    bool rollback(std::string& error) override;
    bool in_transaction() const override;

private:
    bool exec(const char* sql, std::string& error);
    const Clock& clock_;
    std::shared_ptr<sqlite3> db_;
};

}  // namespace tollmere
