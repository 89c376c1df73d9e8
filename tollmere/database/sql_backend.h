// The seam between the transaction object and a database engine. The transaction keeps the
// 4GL rules (SQLCode, transactions begun by the first statement); a back end only opens,
// prepares, steps and ends transactions. SQLite is the embedded back end, PostgreSQL the
// server one for sites with several front desks.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tollmere/base/value.h"
#include "tollmere/database/sql_result.h"

namespace tollmere {

class Clock;

struct ConnectionProfile {
    std::string dbms;
    std::string database;
    std::string server_name;
    std::string log_id;
    std::string log_pass;  // never shown, logged or put into an error text
    std::string lock;
    std::string dbparm;
};

// What one step of a statement gave: a row to read, the end of its rows, or a failure (see
// SqlStatement::error()).
enum class StepResult { Row, Done, Failed };

// One prepared statement with its parameters bound; texts in and out are GBK.
class SqlStatement {
public:
    virtual ~SqlStatement() = default;
    virtual StepResult step() = 0;
    virtual int column_count() const = 0;
    virtual Value column(int index) const = 0;  // 0-based, the current row
    // Rows inserted, updated or deleted by this statement once it has run to its end.
    virtual long changes() const = 0;
    virtual std::string error() const = 0;
};

class SqlBackend {
public:
    virtual ~SqlBackend() = default;
    // false with `error` set when the database cannot be opened.
    virtual bool connect(const ConnectionProfile& profile, std::string& error) = 0;
    virtual void disconnect() = 0;
    virtual bool connected() const = 0;
    // Statements are Transact-SQL; the back end translates them to its own dialect.
    // nullptr with `error` set when the statement cannot be prepared or bound.
    virtual std::unique_ptr<SqlStatement> prepare(const std::string& sql, const std::vector<Value>& params,
                                                  std::string& error) = 0;
    virtual bool begin(std::string& error) = 0;
    // Begins a transaction that is going to write: it waits up to the back end's lock timeout
    // for another writer, then fails with the database's lock text, instead of beginning as a
    // reader and failing at its first write; its reads come after the writer's turn is its own.
    // Called with a transaction open, it takes the writer's turn in that one where the back end
    // has a turn to take before a write (a server's writer lock); a file's deferred transaction
    // takes its lock at its first write, which fails rather than write on what it read before
    // another writer's commit, and so takes nothing here.
    virtual bool begin_write(std::string& error) { return in_transaction() || begin(error); }
    // Begins a transaction that is going to write and whose reads all see the database as it
    // stood at one moment: the writer's turn is taken first (waited for as begin_write waits),
    // so no other writer of ours commits between the reads and the writes. A back end whose
    // writer's turn already fixes that moment (one file, one writer) simply begins as a writer.
    virtual bool begin_snapshot(std::string& error) { return begin_write(error); }
    // Whether a plain transaction's reads already see the database at one moment: on a file a
    // read transaction keeps its snapshot (or its shared lock) until it ends, so no writer's
    // commit shows up half way through it.
    virtual bool reads_see_one_moment() const { return false; }
    // What the last call that failed came to beyond its text (Plain for one that did not fail).
    virtual FailureKind failure_kind() const { return FailureKind::Plain; }
    virtual bool commit(std::string& error) = 0;
    virtual bool rollback(std::string& error) = 0;
    virtual bool in_transaction() const = 0;
    // Whether the open transaction may still fail at its COMMIT as a conflict with another one
    // (a server's serializable transaction), so that what it wrote is not sure before then.
    virtual bool commit_can_conflict() const { return false; }
    // The open transaction may stand idle `idle` longer than the back end's own bound, for a
    // host road that prints inside it. A file back end has no such bound.
    virtual bool hold_open(std::chrono::seconds /*idle*/, std::string& /*error*/) { return true; }
};

// The back end a DBMS name stands for ("SQLite" or "PostgreSQL", compared without regard to
// case; an empty name means the embedded default, SQLite); nullptr for a name no back end
// answers to.
std::unique_ptr<SqlBackend> make_sql_backend(const std::string& dbms, const Clock& clock);

}  // namespace tollmere
