#include "tollmere/database/postgres_backend.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "tollmere/base/charset.h"
#include "tollmere/base/clock.h"
#include "tollmere/base/text.h"
#include "tollmere/database/dbparm.h"
#include "tollmere/database/sql_dialect.h"

namespace tollmere {
namespace {

// Type numbers of the server's catalogue (pg_type), as far as results need telling apart.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700;
constexpr int kConnectTimeoutSeconds = PostgresBackend::kConnectWaitSeconds;
// How long giving up waits for the server to take the cancel request; a stopped server gets it
// when it runs again (the request waits for it on a connection of its own).
constexpr auto kCancelWait = std::chrono::seconds(1);
constexpr const char* kStatementSavepoint = "tollmere_statement";
// One writer at a time per database, as on the embedded file: the first write of a transaction
// takes this lock (a transaction-level advisory lock, waited for up to the lock timeout) and
// the transaction's end gives it back. A check-then-insert of one desk thus never interleaves
// with another desk's.
constexpr long long kWriterLock = 0x746F6C6C6D657265LL;  // "tollmere"

// The server's text without the line ends and blanks it closes with.
std::string without_line_end(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

std::string server_text(const char* text) { return utf8_to_gbk(without_line_end(text)); }

// The server's notices (a warning, a session it is about to end) become one line of ours on
// stderr, where libpq would write them as they come.
void report_notice(void*, const char* message) {
    std::string text = without_line_end(message);
    for (char& c : text)
        if (c == '\n') c = ' ';
    std::fprintf(stderr, "tollmere: %s%s\n", gbk_to_utf8("数据库服务器提示:").c_str(), text.c_str());
    std::fflush(stderr);
}

std::string result_error(const PGresult* r, PGconn* conn) {
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    return server_text(primary ? primary : PQerrorMessage(conn));
}

bool command_ok(const PGresult* r) {
    ExecStatusType s = PQresultStatus(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

// The server's own error codes carry a SQLSTATE; libpq's word for a connection that broke under
// a statement carries none.
const char* sqlstate(const PGresult* r) { return r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr; }

// serialization_failure and deadlock_detected: the transaction lost to another one and can only
// be run again whole.
FailureKind failure_kind_of(const PGresult* r) {
    const char* state = sqlstate(r);
    if (state && (std::string(state) == "40001" || std::string(state) == "40P01")) return FailureKind::Conflict;
    return FailureKind::Plain;
}

using Deadline = std::chrono::steady_clock::time_point;

Deadline answer_deadline() {
    return std::chrono::steady_clock::now() + std::chrono::seconds(PostgresBackend::kAnswerWaitSeconds);
}

// Sends what libpq holds and reads until a whole result can be taken without waiting. false
// when the deadline passed first; a broken connection is ready (its result is the error).
bool await_result(PGconn* conn, Deadline deadline) {
    for (;;) {
        const int unsent = PQflush(conn);  // 0 all sent, 1 more to send, -1 broken
        if (unsent < 0 || (unsent == 0 && !PQisBusy(conn))) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{PQsocket(conn), short(POLLIN | (unsent ? POLLOUT : 0)), 0};
        const int rc = poll(&p, 1, int(left.count()));
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0) return true;
        if (rc > 0 && (p.revents & (POLLIN | POLLERR | POLLHUP)) && !PQconsumeInput(conn)) return true;
    }
}

// Asks the server to stop what it runs for this connection. The request goes on a connection
// of its own, which libpq holds until the server has taken it: it is waited for kCancelWait,
// and a server that does not answer gets it when it runs again.
void cancel_running(PGconn* conn) {
    PGcancel* cancel = PQgetCancel(conn);
    if (!cancel) return;
    auto taken = std::make_shared<std::promise<void>>();
    std::future<void> done = taken->get_future();
    std::thread([cancel, taken] {
        char error[256];
        PQcancel(cancel, error, sizeof error);
        PQfreeCancel(cancel);
        taken->set_value();
    }).detach();
    done.wait_for(kCancelWait);
}

class PostgresStatement : public SqlStatement {
public:
    PostgresStatement(std::shared_ptr<pg_conn> conn, PGresult* result) : conn_(std::move(conn)), result_(result) {
        std::string tag = PQcmdStatus(result_);
        if (tag.rfind("INSERT", 0) == 0 || tag.rfind("UPDATE", 0) == 0 || tag.rfind("DELETE", 0) == 0)
            changes_ = std::atol(PQcmdTuples(result_));
    }
    ~PostgresStatement() override { PQclear(result_); }

    // The whole result came with the answer: a step only moves to its next row.
    StepResult step() override { return ++row_ < PQntuples(result_) ? StepResult::Row : StepResult::Done; }
    int column_count() const override { return PQnfields(result_); }
    Value column(int i) const override {
        if (row_ < 0 || row_ >= PQntuples(result_) || PQgetisnull(result_, row_, i)) return Value();
        const char* text = PQgetvalue(result_, row_, i);
        switch (PQftype(result_, i)) {
            case kBool: return Value(text[0] == 't' ? 1 : 0);
            case kInt2:
            case kInt4:
            case kInt8: return Value(std::atoll(text));
            case kFloat4:
            case kFloat8: return Value(Decimal::from_double(std::strtod(text, nullptr)));
            case kNumeric: {
                // A whole number is a whole number, as SQLite keeps one
                std::string s = text;
                if (s.find_first_of(".eE") == std::string::npos && s.size() < 19) return Value(std::atoll(text));
                return Value(Decimal::parse(s).value_or(Decimal::from_double(std::strtod(text, nullptr))));
            }
            default: return Value(utf8_to_gbk(text));
        }
    }
    long changes() const override { return changes_; }
    std::string error() const override { return ""; }

private:
    std::shared_ptr<pg_conn> conn_;  // keeps the connection while the statement lives
    PGresult* result_;
    int row_ = -1;
    long changes_ = 0;
};

// A host variable as the server receives it: numbers typed, texts and dates untyped so the
// server reads them as the column they meet (a key column keeps ignoring trailing blanks).
struct Parameter {
    Oid type = 0;
    bool null = false;
    std::string text;
};
Parameter parameter(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null: return {0, true, ""};
        case Value::Kind::Long: return {kInt8, false, std::to_string(*v.if_long())};
        case Value::Kind::Decimal: return {kNumeric, false, v.as_text().value()};
        case Value::Kind::DateTime: {
            const DateTime& t = *v.if_datetime();
            return {0, false, t.millisecond() ? t.text_millis() : t.text()};
        }
        case Value::Kind::Text: return {0, false, gbk_to_utf8(*v.if_text())};
    }
    return {};
}

}  // namespace

PostgresParameters postgres_parameters(const ConnectionProfile& profile) {
    PostgresParameters p;
    std::string server = trim(profile.server_name);
    std::string host = server, port;
    // host:port, or folder:port for a socket folder (a path) of a server on another port; a
    // folder keeps a colon that no digits alone follow
    const std::size_t colon = server.rfind(':');
    if (colon != std::string::npos) {
        const std::string after = server.substr(colon + 1);
        const bool digits = !after.empty() && after.find_first_not_of("0123456789") == std::string::npos;
        if (server[0] != '/' || digits) {
            host = server.substr(0, colon);
            port = after;
        }
    }
    if (!host.empty()) p.keywords.push_back({"host", host});
    if (!port.empty()) p.keywords.push_back({"port", port});
    p.keywords.push_back({"dbname", gbk_to_utf8(profile.database)});
    if (!profile.log_id.empty()) p.keywords.push_back({"user", gbk_to_utf8(profile.log_id)});
    std::string app = dbparm_value(profile.dbparm, "AppName");
    std::string computer = dbparm_value(profile.dbparm, "Host");
    std::string name = app.empty() ? "tollmere" : app;
    if (!computer.empty()) name += "@" + computer;
    p.keywords.push_back({"application_name", gbk_to_utf8(name)});
    p.keywords.push_back({"client_encoding", "UTF8"});
    p.keywords.push_back({"connect_timeout", std::to_string(kConnectTimeoutSeconds)});
    // A server that vanished with the link is noticed by the kernel, not only by our wait.
    p.keywords.push_back({"keepalives", "1"});
    p.keywords.push_back({"keepalives_idle", std::to_string(PostgresBackend::kKeepAliveIdleSeconds)});
    p.keywords.push_back({"keepalives_interval", std::to_string(PostgresBackend::kKeepAliveIntervalSeconds)});
    p.keywords.push_back({"keepalives_count", std::to_string(PostgresBackend::kKeepAliveCount)});
    std::string lock = lower(trim(profile.lock));
    p.isolation = lock == "rr" ? "repeatable read" : (lock == "ts" || lock == "ss") ? "serializable" : "read committed";
    return p;
}

PostgresBackend::PostgresBackend(const Clock& clock) : clock_(clock) {}
PostgresBackend::~PostgresBackend() { disconnect(); }

// libpq's connect_timeout bounds each address of a host list (and each address of a name)
// alone; the wait here is one bound for all of them together.
pg_conn* PostgresBackend::start_connection(const ConnectionProfile& profile, std::string& error) {
    PostgresParameters p = postgres_parameters(profile);
    std::vector<const char*> keys, values;
    for (const auto& [k, v] : p.keywords) {
        keys.push_back(k.c_str());
        values.push_back(v.c_str());
    }
    std::string password = gbk_to_utf8(profile.log_pass);
    if (!password.empty()) {
        keys.push_back("password");
        values.push_back(password.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* raw = PQconnectStartParams(keys.data(), values.data(), 0);
    std::string().swap(password);
    if (!raw) {
        error = "内存不足";
        return nullptr;
    }
    PQsetNoticeProcessor(raw, report_notice, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kConnectWaitSeconds);
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (PQstatus(raw) != CONNECTION_BAD && state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd w{PQsocket(raw), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int rc = left.count() > 0 ? poll(&w, 1, int(left.count())) : 0;
        if (rc < 0 && errno == EINTR) continue;
        if (rc == 0) {
            error = "数据库服务器" + utf8_to_gbk(trim(profile.server_name)) + "在" + std::to_string(kConnectWaitSeconds) +
                    "秒内未应答连接";
            PQfinish(raw);
            return nullptr;
        }
        state = PQconnectPoll(raw);
    }
    if (PQstatus(raw) != CONNECTION_OK) {
        error = server_text(PQerrorMessage(raw));
        PQfinish(raw);
        return nullptr;
    }
    return raw;
}

bool PostgresBackend::connect(const ConnectionProfile& profile, std::string& error) {
    disconnect();
    PGconn* raw = start_connection(profile, error);
    if (!raw) return false;
    conn_.reset(raw, [](PGconn* c) { PQfinish(c); });
    server_ = utf8_to_gbk(std::string(PQhost(raw)) + ":" + PQport(raw));
    // Every wait for the server's answer is our own, bounded one: nothing inside libpq blocks.
    // A connection that would block there is not taken.
    if (PQsetnonblocking(raw, 1) != 0) {
        error = server_text(PQerrorMessage(raw));
        conn_.reset();
        return false;
    }
    // A write that meets another desk's lock waits this long, then fails with the server's text.
    // A desk that stops inside a transaction (frozen, or its link gone silent) holds the others
    // only until the server ends its session: idle past kIdleInTransactionSeconds, or its link
    // dead to the keep-alives. The library's own transactions never stand idle that long.
    const std::string settings =
        "SET lock_timeout = '" + std::to_string(kLockWaitSeconds) + "s'; SET default_transaction_isolation = '" +
        postgres_parameters(profile).isolation + "'; SET idle_in_transaction_session_timeout = '" +
        std::to_string(kIdleInTransactionSeconds) + "s'; SET tcp_keepalives_idle = " +
        std::to_string(kKeepAliveIdleSeconds) + "; SET tcp_keepalives_interval = " +
        std::to_string(kKeepAliveIntervalSeconds) + "; SET tcp_keepalives_count = " + std::to_string(kKeepAliveCount);
    if (!exec(settings.c_str(), error)) {
        conn_.reset();
        return false;
    }
    isolation_ = postgres_parameters(profile).isolation;
    open_ = false;
    snapshot_ = false;
    return true;
}

bool PostgresBackend::hold_open(std::chrono::seconds idle, std::string& error) {
    if (!in_transaction()) return true;
    const std::string set =
        "SET LOCAL idle_in_transaction_session_timeout = '" + std::to_string(idle.count() + kIdleInTransactionSeconds) + "s'";
    return exec(set.c_str(), error);
}

void PostgresBackend::disconnect() {
    conn_.reset();
    open_ = false;
    snapshot_ = false;
}
bool PostgresBackend::connected() const { return conn_ && PQstatus(conn_.get()) == CONNECTION_OK; }

PGresult* PostgresBackend::next_result(std::chrono::steady_clock::time_point deadline, bool& silent) {
    if (!await_result(conn_.get(), deadline)) {
        silent = true;
        return nullptr;
    }
    return PQgetResult(conn_.get());
}

void PostgresBackend::give_up(std::string& error) {
    error = "数据库服务器" + server_ + "在" + std::to_string(kAnswerWaitSeconds) + "秒内未应答";
    cancel_running(conn_.get());
    // The server rolls back what this connection left open once it sees the connection gone.
    conn_.reset();
}

std::string PostgresBackend::lost(const std::string& why) const {
    std::string text = "与数据库服务器" + server_ + "的连接已断开" + (open_ ? ",事务已回滚" : "");
    return why.empty() ? text : text + ":" + why;
}

// A failure on a connection the server has closed says so first, whatever the statement was.
std::string PostgresBackend::failure(const std::string& why) const {
    return connected() ? why : lost(why);
}

bool PostgresBackend::exec(const char* sql, std::string& error, std::string* tag, Reply* reply) {
    failure_kind_ = FailureKind::Plain;
    if (reply) *reply = Reply{};
    if (!connected()) {
        error = lost("");
        return false;
    }
    if (PQsendQuery(conn_.get(), sql) != 1) {
        error = failure(server_text(PQerrorMessage(conn_.get())));
        return false;
    }
    if (reply) reply->sent = true;
    const auto deadline = answer_deadline();
    bool ok = true, silent = false;
    while (PGresult* r = next_result(deadline, silent)) {
        if (reply && (command_ok(r) || sqlstate(r))) reply->answered = true;
        if (ok && !command_ok(r)) {
            ok = false;
            error = result_error(r, conn_.get());
            failure_kind_ = failure_kind_of(r);
        }
        if (tag) *tag = PQcmdStatus(r);
        PQclear(r);
    }
    if (silent) {
        give_up(error);
        return false;
    }
    // The server's last word on a session it ends comes before the connection reads as closed.
    if (!ok) error = failure(error);
    return ok;
}

// A statement's host variables as libpq takes them: the pointers point into `bound`, which
// this object keeps for as long as they are used.
struct PostgresBackend::Bound {
    explicit Bound(const std::vector<Value>& params) {
        for (const Value& v : params) bound.push_back(parameter(v));
        for (const Parameter& b : bound) {
            types.push_back(b.type);
            values.push_back(b.null ? nullptr : b.text.c_str());
        }
    }
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;
    int count() const { return int(bound.size()); }

    std::vector<Parameter> bound;
    std::vector<Oid> types;
    std::vector<const char*> values;
};

namespace {

// The steps of a statement inside a transaction: a savepoint, the writer lock when it writes,
// the statement (its index in `statement`) and the savepoint's release.
std::vector<std::string> guarded_steps(const Translation& translated, std::size_t& statement) {
    std::vector<std::string> steps{std::string("SAVEPOINT ") + kStatementSavepoint};
    if (translated.writes) steps.push_back("SELECT pg_advisory_xact_lock(" + std::to_string(kWriterLock) + ")");
    statement = steps.size();
    steps.push_back(translated.sql);
    steps.push_back(std::string("RELEASE SAVEPOINT ") + kStatementSavepoint);
    return steps;
}

// The first step that failed says why; the steps after it were skipped, not failed. The
// count of results when none failed.
std::size_t first_failed(const std::vector<PGresult*>& results) {
    for (std::size_t i = 0; i < results.size(); ++i)
        if (!command_ok(results[i]) && PQresultStatus(results[i]) != PGRES_PIPELINE_ABORTED) return i;
    return results.size();
}

void clear_all(const std::vector<PGresult*>& results) {
    for (PGresult* r : results) PQclear(r);
}

}  // namespace

std::unique_ptr<SqlStatement> PostgresBackend::prepare(const std::string& sql, const std::vector<Value>& params,
                                                       std::string& error) {
    failure_kind_ = FailureKind::Plain;
    // A statement no translation can read is refused for what it is, whatever became of the
    // connection: its text never depends on how fast the server answered the one before.
    Translation translated =
        translate_tsql(gbk_to_utf8(sql), {SqlTarget::PostgreSQL, clock_.now().text_millis()});
    if (!translated.error.empty()) {
        error = utf8_to_gbk(translated.error);
        return nullptr;
    }
    if (!connected()) {
        error = lost("");
        return nullptr;
    }
    const Bound bound(params);
    if (!in_transaction()) return run_alone(translated.sql, bound, error);
    return run_guarded(translated, bound, error);
}

std::unique_ptr<SqlStatement> PostgresBackend::run_alone(const std::string& sql, const Bound& bound,
                                                         std::string& error) {
    PGconn* conn = conn_.get();
    const auto deadline = answer_deadline();
    bool silent = false;
    if (PQsendQueryParams(conn, sql.c_str(), bound.count(), bound.types.data(), bound.values.data(), nullptr, nullptr,
                          0) != 1) {
        error = failure(server_text(PQerrorMessage(conn)));
        return nullptr;
    }
    PGresult* r = next_result(deadline, silent);
    // One statement gives one result; what follows it (nothing, normally) is read off.
    while (PGresult* more = silent ? nullptr : next_result(deadline, silent)) PQclear(more);
    if (silent) {
        PQclear(r);
        give_up(error);
        return nullptr;
    }
    if (!command_ok(r)) {
        error = failure(result_error(r, conn));
        failure_kind_ = failure_kind_of(r);
        PQclear(r);
        return nullptr;
    }
    return std::make_unique<PostgresStatement>(conn_, r);
}

// Inside a transaction a failed statement must not take the transaction with it: it runs
// under a savepoint (after the writer lock when it writes), all sent at once, so the guard
// costs no extra trip to the server.
std::unique_ptr<SqlStatement> PostgresBackend::run_guarded(const Translation& translated, const Bound& bound,
                                                           std::string& error) {
    std::size_t statement = 0;
    const std::vector<std::string> steps = guarded_steps(translated, statement);
    std::vector<PGresult*> results(steps.size(), nullptr);
    bool silent = false;
    const bool sent = send_pipeline(steps, statement, bound, results, silent);
    if (silent) {
        clear_all(results);
        give_up(error);
        return nullptr;
    }
    // A pipeline whose sending failed midway still owes results and cannot be left: the
    // connection is closed rather than used in a state no next statement expects, and what it
    // held the server rolls back, as for a lost connection.
    if (PQexitPipelineMode(conn_.get()) != 1) {
        const std::string why = server_text(PQerrorMessage(conn_.get()));
        clear_all(results);
        conn_.reset();
        error = lost(why);
        return nullptr;
    }

    const std::size_t failed = first_failed(results);
    if (!sent || failed < results.size()) {
        error = failure(result_error(sent ? results[failed] : nullptr, conn_.get()));
        const FailureKind kind = sent ? failure_kind_of(results[failed]) : FailureKind::Plain;
        clear_all(results);
        std::string ignored;
        const std::string undo = std::string("ROLLBACK TO SAVEPOINT ") + kStatementSavepoint +
                                 "; RELEASE SAVEPOINT " + kStatementSavepoint;
        // A server that stops answering here is given up like any other; the failure stays.
        exec(undo.c_str(), ignored);
        failure_kind_ = kind;
        return nullptr;
    }
    PGresult* rows = results[statement];
    results[statement] = nullptr;
    clear_all(results);
    return std::make_unique<PostgresStatement>(conn_, rows);
}

bool PostgresBackend::send_pipeline(const std::vector<std::string>& steps, std::size_t statement, const Bound& bound,
                                    std::vector<PGresult*>& results, bool& silent) {
    PGconn* conn = conn_.get();
    const auto deadline = answer_deadline();
    bool sent = PQenterPipelineMode(conn) == 1;
    for (std::size_t i = 0; sent && i < steps.size(); ++i) {
        const bool own = i == statement;
        sent = PQsendQueryParams(conn, steps[i].c_str(), own ? bound.count() : 0, own ? bound.types.data() : nullptr,
                                 own ? bound.values.data() : nullptr, nullptr, nullptr, 0) == 1;
    }
    sent = sent && PQpipelineSync(conn) == 1;
    if (!sent) return false;
    for (PGresult*& first : results) {
        while (PGresult* r = next_result(deadline, silent)) {
            if (!first)
                first = r;
            else
                PQclear(r);
        }
        if (silent) break;
    }
    if (!silent) PQclear(next_result(deadline, silent));  // the sync point
    return true;
}

bool PostgresBackend::begin(std::string& error) {
    snapshot_ = false;
    open_ = exec("BEGIN", error);
    return open_;
}

// The writer's turn comes before the transaction's first read and is held by the transaction
// alone. A transaction-level lock is taken by a statement, and in repeatable read the first
// statement fixes the snapshot before it waits: another desk's record committed during that
// wait would be missing from the reads and conflict with the writes. So the wait is for a
// session-level lock, in a short transaction of its own; the transaction `begin_statement`
// begins then takes the turn as its own (at once, the session holding it already), its snapshot
// with it, and the session's lock goes back. It is all one message, which the server runs
// through without the desk: a desk that stops at any point holds the turn only inside a
// transaction, where the idle bound ends it, never idle outside one.
bool PostgresBackend::take_turn(const char* begin_statement, bool snapshot, std::string& error) {
    const std::string key = std::to_string(kWriterLock);
    const std::string take = "BEGIN ISOLATION LEVEL READ COMMITTED; SELECT pg_advisory_lock(" + key + "); COMMIT; " +
                             begin_statement + "; SELECT pg_advisory_xact_lock(" + key +
                             "); SELECT pg_advisory_unlock(" + key + ")";
    open_ = exec(take.c_str(), error);
    snapshot_ = open_ && snapshot;
    if (!open_ && connected()) {
        // Stopped part way: what it began ends, and a session-level turn it may hold goes back.
        const FailureKind kind = failure_kind_;
        std::string ignored;
        if (in_transaction()) exec("ROLLBACK", ignored);
        exec("SELECT pg_advisory_unlock_all()", ignored);
        failure_kind_ = kind;
    }
    return open_;
}

// Whatever the connection's Lock, the snapshot is repeatable read: a serializable one could
// still fail at its COMMIT, after the slip it records has printed.
bool PostgresBackend::begin_snapshot(std::string& error) {
    return take_turn("BEGIN ISOLATION LEVEL REPEATABLE READ", true, error);
}

// A writer's transaction at the level Lock names, its reads after the turn. Inside an open
// transaction the turn is taken there, under a savepoint so that a wait that runs out fails
// alone; what that transaction read before keeps its moment.
bool PostgresBackend::begin_write(std::string& error) {
    if (!in_transaction()) return take_turn("BEGIN", false, error);
    const std::string take = std::string("SAVEPOINT ") + kStatementSavepoint + "; SELECT pg_advisory_xact_lock(" +
                             std::to_string(kWriterLock) + "); RELEASE SAVEPOINT " + kStatementSavepoint;
    if (exec(take.c_str(), error)) return true;
    if (connected()) {
        const FailureKind kind = failure_kind_;
        std::string ignored;
        const std::string undo = std::string("ROLLBACK TO SAVEPOINT ") + kStatementSavepoint +
                                 "; RELEASE SAVEPOINT " + kStatementSavepoint;
        exec(undo.c_str(), ignored);
        failure_kind_ = kind;
    }
    return false;
}

bool PostgresBackend::commit_can_conflict() const {
    return in_transaction() && !snapshot_ && isolation_ == "serializable";
}

// The server answers a COMMIT of a transaction it had to abort with ROLLBACK, not an error:
// that is a failure too. Either way nothing stays pending.
// A transaction whose connection was lost before its COMMIT went out is rolled back by the
// server: its COMMIT fails. One lost after its COMMIT went out, or whose server stopped
// answering, may have been committed all the same: that COMMIT is of unknown outcome.
bool PostgresBackend::commit(std::string& error) {
    if (!in_transaction()) return true;
    std::string tag;
    Reply reply;
    bool ok = exec("COMMIT", error, &tag, &reply);
    if (ok && tag == "ROLLBACK") error = "事务已被数据库服务器回滚", ok = false;
    if (!ok && reply.sent && !reply.answered) {
        error = "数据库服务器" + server_ + "未应答COMMIT,事务可能已提交,也可能未提交:请先核对数据库中的结果,不要直接重做";
        failure_kind_ = FailureKind::OutcomeUnknown;
    }
    const FailureKind kind = failure_kind_;
    std::string ignored;
    if (connected() && in_transaction()) exec("ROLLBACK", ignored);
    open_ = false;
    snapshot_ = false;
    failure_kind_ = kind;
    return ok;
}

// What a lost connection held is rolled back already: its ROLLBACK only ends it here.
bool PostgresBackend::rollback(std::string& error) {
    const bool ok = !in_transaction() || !connected() || exec("ROLLBACK", error);
    const FailureKind kind = failure_kind_;
    open_ = false;
    snapshot_ = false;
    failure_kind_ = kind;
    return ok;
}

// A transaction stays open for its owner after the connection went: its statements and its
// COMMIT fail, so its writes can never be taken for done, until COMMIT or ROLLBACK ends it.
bool PostgresBackend::in_transaction() const {
    if (!connected()) return open_;
    PGTransactionStatusType s = PQtransactionStatus(conn_.get());
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
}

}  // namespace tollmere
