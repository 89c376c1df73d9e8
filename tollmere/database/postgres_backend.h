// The PostgreSQL back end (libpq), for a restaurant whose front desks share one database
// server. ServerName is a host name, host:port, an absolute socket folder or folder:port (the
// server's socket in that folder on that port); Database, LogId
// and LogPass log in (the password goes to libpq alone, never into a text of ours); DBParm's
// AppName and Host name the client in the server's list of sessions; Lock picks the nearest
// isolation level ("RU" reads committed rows, the server has nothing looser).
// Each statement inside a transaction runs under a savepoint, so a failed one undoes itself
// alone and the transaction goes on, as on the restaurant's server. As on the embedded file,
// one transaction writes at a time: the first write takes the database's writer lock until the
// transaction ends. A write that meets a lock waits kLockWaitSeconds (lock_timeout) and then
// fails with the server's text; a COMMIT that fails has rolled everything back. Texts travel as
// UTF-8, GBK on our side.
// Every statement (BEGIN, COMMIT and ROLLBACK too) waits at most kAnswerWaitSeconds for the
// server's answer; past that the statement is cancelled, the connection given up (the server
// rolls back what it held) and the text names the server that did not answer. Connecting waits
// kConnectWaitSeconds for all the server's addresses together. A session idle inside a
// transaction for kIdleInTransactionSeconds, or whose link the keep-alives find dead, is ended
// by the server, so a desk that froze or was cut off holds the others' writes no longer.
// A connection lost inside a transaction fails its statements and its COMMIT with a text that
// says so; outside one the transaction object makes it again. A COMMIT that went out and whose
// answer never came (the link cut, or the server silent past the wait) is of unknown outcome:
// its text says it may or may not stand. begin_write begins a transaction at Lock's level that
// holds the writer lock from before its first read until it ends (inside an open transaction it
// takes the lock there), so a read that decides a write comes after the writers' turn;
// begin_snapshot does the same at repeatable read whatever Lock says. No session holds that
// lock outside a transaction. The server's notices become one stderr line of ours.
#pragma once

#include <chrono>
#include <memory>

#include "tollmere/database/sql_backend.h"

struct pg_conn;
struct pg_result;

namespace tollmere {

struct Translation;

class PostgresBackend : public SqlBackend {
public:
    static constexpr int kLockWaitSeconds = 5;
    // Twice the lock wait: a statement may wait for the writer lock and then for a row's.
    static constexpr int kAnswerWaitSeconds = 2 * kLockWaitSeconds;
    static constexpr int kConnectWaitSeconds = 10;
    // Far beyond what the library's own transactions stand idle (they end within their
    // statements' bounds); a host road that prints inside one asks for the printing on top.
    static constexpr int kIdleInTransactionSeconds = 30;
    // A link that stops carrying anything is found dead after 10 + 3 * 5 s.
    static constexpr int kKeepAliveIdleSeconds = 10;
    static constexpr int kKeepAliveIntervalSeconds = 5;
    static constexpr int kKeepAliveCount = 3;

    explicit PostgresBackend(const Clock& clock);
    ~PostgresBackend() override;

    bool connect(const ConnectionProfile& profile, std::string& error) override;
    void disconnect() override;
    bool connected() const override;
    std::unique_ptr<SqlStatement> prepare(const std::string& sql, const std::vector<Value>& params,
                                          std::string& error) override;
    bool begin(std::string& error) override;
    bool begin_write(std::string& error) override;
    bool begin_snapshot(std::string& error) override;
    FailureKind failure_kind() const override { return failure_kind_; }
    bool commit(std::string& error) override;
    bool rollback(std::string& error) override;
    bool in_transaction() const override;
    bool commit_can_conflict() const override;
    bool hold_open(std::chrono::seconds idle, std::string& error) override;

private:
    pg_conn* start_connection(const ConnectionProfile& profile, std::string& error);
    // Waits for the writers' turn, then begins a transaction with `begin_statement` that holds
    // it until it ends.
    bool take_turn(const char* begin_statement, bool snapshot, std::string& error);
    // The text of a connection the server closed, with its reason when there is one.
    std::string lost(const std::string& why) const;
    std::string failure(const std::string& why) const;
    // What became of statements sent: whether they went out, and whether the server said
    // anything to them (a result of its own, not libpq's word for a connection that broke or a
    // wait that ran out).
    struct Reply {
        bool sent = false;
        bool answered = false;
    };
    // Runs statements without parameters; `tag` gets the last one's command tag.
    bool exec(const char* sql, std::string& error, std::string* tag = nullptr, Reply* reply = nullptr);
    // The next result of what was sent, or nullptr when there is none or the deadline passed
    // (`silent` set).
    pg_result* next_result(std::chrono::steady_clock::time_point deadline, bool& silent);
    // The server did not answer: the statement is cancelled and the connection dropped.
    void give_up(std::string& error);
    // The steps of prepare: a statement outside a transaction runs alone; inside one it runs
    // guarded by a savepoint, its steps sent as one pipeline. send_pipeline puts each step's
    // first result into `results`; false when a step could not be sent, `silent` when the
    // server stopped answering.
    struct Bound;
    std::unique_ptr<SqlStatement> run_alone(const std::string& sql, const Bound& bound, std::string& error);
    std::unique_ptr<SqlStatement> run_guarded(const Translation& translated, const Bound& bound, std::string& error);
    bool send_pipeline(const std::vector<std::string>& steps, std::size_t statement, const Bound& bound,
                       std::vector<pg_result*>& results, bool& silent);
    const Clock& clock_;
    std::shared_ptr<pg_conn> conn_;
    std::string server_;  // host (or socket folder) and port, for the text that names it
    bool open_ = false;    // a transaction we began and did not end, whether or not the link holds
    bool snapshot_ = false;  // the open transaction is begin_snapshot's (repeatable read)
    std::string isolation_;  // of the profile: every other transaction's level
    FailureKind failure_kind_ = FailureKind::Plain;
};

// The session settings a ConnectionProfile asks for, as libpq connection keywords and values
// (no password among them), for tests and for connect().
struct PostgresParameters {
    std::vector<std::pair<std::string, std::string>> keywords;
    std::string isolation;  // "read committed", "repeatable read" or "serializable"
};
PostgresParameters postgres_parameters(const ConnectionProfile& profile);

}  // namespace tollmere
