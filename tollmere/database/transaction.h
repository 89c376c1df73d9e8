// The transaction object (sqlca): a database connection with the 4GL's profile attributes
// and result attributes. Every statement returns its SqlResult, for the library to decide
// from; the result attributes are filled as well, for hosts. SQLCode is 0 on success, 100
// when a select or fetch found no row and -1 on failure (SQLErrText then holds the database's
// text, and SQLDBCode is -1). With
// AutoCommit off the first statement begins a transaction that only commit() or rollback()
// ends; a commit() that fails has rolled the transaction back (SQLCode -1, the database's text),
// so no write stays pending, unless its answer never came (outcome_unknown(), below); disconnect() without a commit rolls it back unless DBParm says
// CommitOnDisconnect='Yes'.
// Host variables are always bound, never spliced into the statement text. LogPass is never
// shown, logged or put into an error text; an error text that quotes the whole DBParm back has
// it replaced by "***".
// begin_write() starts a transaction that writes, waiting for another writer up to the lock
// timeout instead of failing at the first write, so that what it reads after comes after every
// other writer's commit; begin_snapshot() one that, on top, reads the whole database as it stood
// at one moment. A COMMIT that went out and whose answer never came fails as of unknown outcome
// (SqlResult::outcome_unknown()): it may have been carried out.
// A connection found closed before a transaction begins is made again once; one that closes
// inside a transaction fails that transaction, with a text that says the connection was lost.
#pragma once

#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "tollmere/base/value.h"
#include "tollmere/database/host_variable.h"
#include "tollmere/database/sql_backend.h"
#include "tollmere/database/sql_result.h"

namespace tollmere {

class Clock;

// begin_snapshot()'s refusal inside an open transaction.
extern const char* const kSnapshotInsideTransaction;

class Transaction {
public:
    explicit Transaction(const Clock& clock);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Profile, set before connect().
    std::string DBMS;
    std::string Database;
    std::string ServerName;
    std::string LogId;
    std::string LogPass;
    bool AutoCommit = false;
    std::string Lock;  // isolation level: SQLite has one and ignores it; the server maps it
    std::string DBParm;

    // Results of the last operation, for hosts: the library reads the SqlResult returned.
    long SQLCode = 0;
    long SQLNRows = 0;
    long SQLDBCode = 0;
    std::string SQLErrText;

    // Each returns what it came to, as the result attributes now hold it.
    SqlResult connect();
    // Connects through the given back end instead of the one DBMS names (a test's back end
    // that fails statements on purpose).
    SqlResult connect(std::unique_ptr<SqlBackend> backend);
    SqlResult disconnect();
    SqlResult commit();
    SqlResult rollback();
    // Rolls back after the statement that `failed` and returns that statement's text: the
    // failure shown is the statement's, and a rollback that fails as well leaves the transaction
    // to end with the connection.
    std::string rollback_after(const SqlResult& failed);
    bool connected() const;
    bool in_transaction() const;

    // With AutoCommit off and no transaction open, begins one that is going to write: it waits
    // up to the lock timeout for another writer's turn, then fails (SQLCode -1, the lock text),
    // and its reads come after the turn is its own. An open transaction belongs to whoever
    // began it and stays open; on a server the writers' turn is taken in it now (what its first
    // write would take), so its next reads at read committed see every other writer's commit.
    SqlResult begin_write();
    // As begin_write, and every read of the transaction sees the database at one moment, taken
    // once the writer's turn is ours: SQLite's one writer, the server's writer lock and then
    // repeatable read, whatever Lock says. A statement that still meets a change committed
    // after that moment (a writer that is not this library) fails as a conflict
    // (SqlResult::conflict()); the transaction can then only be rolled back. Its COMMIT never
    // fails as a conflict. With a transaction open it begins nothing and fails (SQLCode -1,
    // kSnapshotInsideTransaction): that transaction's moment may be long past.
    SqlResult begin_snapshot();
    // Rolls back what is open, and the result attributes stay as the statements before it left
    // them: for a library call that ends a transaction of its own on a host's sqlca (its reads,
    // or the work of a call that failed), whose host reads from sqlca how the call went. A
    // rollback that fails has ended the transaction all the same on a server (the connection is
    // given up), and adds nothing the host could act on. See reads_for_host.h.
    void rollback_keeping_results();
    // Whether the open transaction may still fail at its COMMIT as a conflict (one at the
    // server's serializable level, Lock "TS" or "SS", not begun by begin_snapshot).
    bool commit_can_conflict() const { return backend_ && backend_->commit_can_conflict(); }
    // Whether a plain transaction's reads already see one moment (a SQLite file), so that reads
    // need not hold the writer's turn to agree with each other.
    bool reads_see_one_moment() const { return backend_ && backend_->reads_see_one_moment(); }
    // The open transaction may stand idle `idle` longer than the server otherwise lets a
    // session stand idle inside one (a host road that prints before it commits).
    SqlResult hold_open(std::chrono::seconds idle);

    // INSERT, UPDATE, DELETE or any statement without a result: SQLNRows = rows changed (0 for
    // any other statement). An UPDATE or DELETE that meets no row succeeds: SQLCode 0.
    SqlResult execute(const std::string& sql, const std::vector<Value>& params = {});
    // A singleton select into host variables, bound in column order. No row: SQLCode 100,
    // SQLNRows 0, the variables unchanged. More than one row, or a column count that is not the
    // host variables' count: SQLCode -1, variables unchanged.
    SqlResult select_into(const std::string& sql, const std::vector<Value>& params, std::initializer_list<Into> into);
    // Every row of a query (DataStore retrieve): SQLNRows = rows returned.
    SqlResult query(const std::string& sql, const std::vector<Value>& params, std::vector<std::vector<Value>>& rows);

    // For cursors: a running statement into `statement`, its transaction begun; on failure
    // `statement` is left empty and the result says why.
    SqlResult open_statement(const std::string& sql, const std::vector<Value>& params,
                             std::unique_ptr<SqlStatement>& statement);
    // Statements sent to the database since connect() (for speed figures: a slip's statements
    // must not grow with its lines).
    long statements() const { return statements_; }
    // Records the outcome of a step on a statement this object opened.
    SqlResult note_failure(const std::string& error);
    // A failure of the back end's last call, with what it came to beyond its text.
    SqlResult note_backend_failure(const std::string& error);
    SqlResult note_success(long rows);
    SqlResult note_no_row();

private:
    bool ready();  // connected, and a transaction begun when AutoCommit is off
    bool reachable();  // a backend whose lost connection, if no transaction was open, is made again
    bool reconnect();
    bool begin(bool (SqlBackend::*start)(std::string&));
    ConnectionProfile profile() const;
    SqlResult result() const;
    // Fills the result attributes (SQLDBCode -1 for a failure, else 0) and returns them.
    SqlResult note(long code, long rows, std::string error);
    SqlResult note_step(bool done, const std::string& error);  // a step that answers true or false
    void record_failure(const std::string& error);                     // for the steps that answer only true or false
    SqlResult end_transaction(bool (SqlBackend::*end)(std::string&));  // commit or rollback
    std::string scrub(const std::string& text) const;

    const Clock& clock_;
    std::unique_ptr<SqlBackend> backend_;
    FailureKind failure_kind_ = FailureKind::Plain;  // of the last result
    long statements_ = 0;
};

}  // namespace tollmere
