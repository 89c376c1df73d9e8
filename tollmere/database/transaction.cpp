#include "tollmere/database/transaction.h"

#include "tollmere/base/clock.h"
#include "tollmere/base/text.h"
#include "tollmere/database/dbparm.h"

namespace tollmere {
namespace {

// CommitOnDisconnect='Yes' in DBParm; anything else (or nothing) rolls back on disconnect.
bool commit_on_disconnect(const std::string& dbparm) {
    return lower(dbparm_value(dbparm, "CommitOnDisconnect")) == "yes";
}

constexpr const char* kNotConnected = "数据库尚未连接";
constexpr const char* kAlreadyConnected = "数据库已经连接";

}  // namespace

const char* const kSnapshotInsideTransaction =
    "未开始快照事务:当前事务尚未结束,它的时刻可能早已过去,请先提交或回滚再调用begin_snapshot()!";

Transaction::Transaction(const Clock& clock) : clock_(clock) {}

Transaction::~Transaction() {
    // Nobody is left to be told how the last disconnect went: a host that cares disconnects first.
    if (connected()) (void)disconnect();
}

bool Transaction::connected() const { return backend_ && backend_->connected(); }

// A connection the server closed while no transaction was open (a restart, a session it ended)
// is made again once, so the next call of a long-running host works; nothing was pending on it.
// One lost inside a transaction stays lost until that transaction ends: its statements and its
// COMMIT fail, and nothing done after the loss could be taken for part of it.
bool Transaction::reachable() {
    if (!backend_) {
        record_failure(kNotConnected);
        return false;
    }
    if (backend_->connected() || backend_->in_transaction()) return true;
    return reconnect();
}

bool Transaction::reconnect() {
    std::string error;
    if (backend_->connect(profile(), error)) return true;
    record_failure(error);
    return false;
}

ConnectionProfile Transaction::profile() const { return {DBMS, Database, ServerName, LogId, LogPass, Lock, DBParm}; }

bool Transaction::in_transaction() const { return backend_ && backend_->in_transaction(); }

// An open transaction is its owner's to end: begin_write only takes the writers' turn in it.
SqlResult Transaction::begin_write() {
    if (!reachable()) return result();
    if (AutoCommit) return note_success(0);
    if (backend_->in_transaction()) {
        std::string error;
        if (backend_->begin_write(error)) return note_success(0);
        return note_backend_failure(error);
    }
    if (begin(&SqlBackend::begin_write)) return note_success(0);
    return result();
}

// Answering ok inside an open transaction would promise a moment that transaction fixed long
// ago; ending it is not ours to do.
SqlResult Transaction::begin_snapshot() {
    if (!reachable()) return result();
    if (AutoCommit) return note_success(0);
    if (backend_->in_transaction()) return note_failure(kSnapshotInsideTransaction);
    if (begin(&SqlBackend::begin_snapshot)) return note_success(0);
    return result();
}

void Transaction::rollback_keeping_results() {
    if (!backend_ || !backend_->in_transaction()) return;
    const long code = SQLCode, rows = SQLNRows, dbcode = SQLDBCode;
    std::string text = SQLErrText;
    const FailureKind kind = failure_kind_;
    (void)rollback();
    SQLCode = code;
    SQLNRows = rows;
    SQLDBCode = dbcode;
    SQLErrText = std::move(text);
    failure_kind_ = kind;
}

// A connection that turns out closed at BEGIN had nothing pending: it is made again once.
bool Transaction::begin(bool (SqlBackend::*start)(std::string&)) {
    std::string error;
    bool begun = (backend_.get()->*start)(error);
    if (!begun && !backend_->connected() && backend_->connect(profile(), error)) begun = (backend_.get()->*start)(error);
    if (!begun) (void)note_backend_failure(error);
    return begun;
}

// The password never goes into a text of ours, and the back end gets it only as a field of
// the profile. What an error text can still carry is the whole DBParm (a driver quoting its
// parameters back): that is hidden. Cutting every occurrence of the password text instead
// would show, for a short password, where it falls inside a known message.
std::string Transaction::scrub(const std::string& text) const {
    if (DBParm.empty()) return text;
    std::string out = text;
    for (std::size_t at = out.find(DBParm); at != std::string::npos; at = out.find(DBParm, at + 3))
        out.replace(at, DBParm.size(), "***");
    return out;
}

SqlResult Transaction::result() const { return {SQLCode, SQLNRows, SQLErrText, failure_kind_}; }

void Transaction::record_failure(const std::string& error) { (void)note_failure(error); }

SqlResult Transaction::note(long code, long rows, std::string error) {
    SQLCode = code;
    SQLNRows = rows;
    SQLDBCode = code < 0 ? -1 : 0;
    SQLErrText = std::move(error);
    failure_kind_ = FailureKind::Plain;
    return result();
}

SqlResult Transaction::note_failure(const std::string& error) { return note(-1, 0, scrub(error)); }

SqlResult Transaction::note_backend_failure(const std::string& error) {
    (void)note_failure(error);
    if (backend_) failure_kind_ = backend_->failure_kind();
    return result();
}

SqlResult Transaction::note_success(long rows) { return note(0, rows, std::string()); }

SqlResult Transaction::note_no_row() { return note(SqlResult::kNoRow, 0, std::string()); }

SqlResult Transaction::note_step(bool done, const std::string& error) {
    return done ? note_success(0) : note_failure(error);
}

SqlResult Transaction::connect() {
    if (connected()) return note_failure(kAlreadyConnected);
    auto backend = make_sql_backend(DBMS, clock_);
    if (!backend) return note_failure("不支持数据库类型DBMS=" + DBMS + ",可用SQLite或PostgreSQL");
    return connect(std::move(backend));
}

SqlResult Transaction::connect(std::unique_ptr<SqlBackend> backend) {
    if (connected()) return note_failure(kAlreadyConnected);
    backend_ = std::move(backend);
    statements_ = 0;
    std::string error;
    if (!backend_->connect(profile(), error)) {
        backend_.reset();
        return note_failure(error);
    }
    return note_success(0);
}

SqlResult Transaction::disconnect() {
    if (!backend_) return note_failure(kNotConnected);
    std::string error;
    bool ok = true;
    if (backend_->in_transaction())
        ok = commit_on_disconnect(DBParm) ? backend_->commit(error) : backend_->rollback(error);
    backend_->disconnect();
    backend_.reset();
    return note_step(ok, error);
}

SqlResult Transaction::commit() { return end_transaction(&SqlBackend::commit); }

SqlResult Transaction::rollback() { return end_transaction(&SqlBackend::rollback); }

std::string Transaction::rollback_after(const SqlResult& failed) {
    (void)rollback();
    return failed.error;
}

SqlResult Transaction::end_transaction(bool (SqlBackend::*end)(std::string&)) {
    if (!backend_) return note_failure(kNotConnected);
    std::string error;
    if ((backend_.get()->*end)(error)) return note_success(0);
    return note_backend_failure(error);
}

bool Transaction::ready() {
    if (!reachable()) return false;
    return AutoCommit || backend_->in_transaction() || begin(&SqlBackend::begin);
}

SqlResult Transaction::open_statement(const std::string& sql, const std::vector<Value>& params,
                                      std::unique_ptr<SqlStatement>& statement) {
    statement.reset();
    if (!ready()) return result();
    std::string error;
    ++statements_;
    statement = backend_->prepare(sql, params, error);
    return statement ? note_success(0) : note_backend_failure(error);
}

SqlResult Transaction::execute(const std::string& sql, const std::vector<Value>& params) {
    std::unique_ptr<SqlStatement> st;
    if (SqlResult opened = open_statement(sql, params, st); !st) return opened;
    StepResult step;
    while ((step = st->step()) == StepResult::Row) {
    }
    return step == StepResult::Failed ? note_failure(st->error()) : note_success(st->changes());
}

SqlResult Transaction::select_into(const std::string& sql, const std::vector<Value>& params,
                                   std::initializer_list<Into> into) {
    std::unique_ptr<SqlStatement> st;
    if (SqlResult opened = open_statement(sql, params, st); !st) return opened;
    // A column without a variable (or the reverse) is the caller's mistake, never dropped quietly.
    if (int(into.size()) != st->column_count())
        return note_failure("查询返回" + std::to_string(st->column_count()) + "列,而宿主变量有" + std::to_string(into.size()) +
                            "个");
    StepResult step = st->step();
    if (step == StepResult::Failed) return note_failure(st->error());
    if (step == StepResult::Done) return note_no_row();
    std::vector<Value> row;
    for (int i = 0; i < int(into.size()); ++i) row.push_back(st->column(i));
    step = st->step();
    if (step != StepResult::Done)
        return note_failure(step == StepResult::Row ? "单行查询返回了多行" : st->error());
    if (const std::string refused = assign_row(into, row); !refused.empty()) return note_failure(refused);
    return note_success(1);
}

SqlResult Transaction::hold_open(std::chrono::seconds idle) {
    if (!backend_) return note_failure(kNotConnected);
    std::string error;
    return note_step(backend_->hold_open(idle, error), error);
}

SqlResult Transaction::query(const std::string& sql, const std::vector<Value>& params,
                             std::vector<std::vector<Value>>& rows) {
    std::unique_ptr<SqlStatement> st;
    if (SqlResult opened = open_statement(sql, params, st); !st) return opened;
    std::vector<std::vector<Value>> read;
    StepResult step;
    while ((step = st->step()) == StepResult::Row) {
        std::vector<Value> row;
        for (int i = 0; i < st->column_count(); ++i) row.push_back(st->column(i));
        read.push_back(std::move(row));
    }
    if (step == StepResult::Failed) return note_failure(st->error());
    rows = std::move(read);
    return note_success(long(rows.size()));
}

}  // namespace tollmere
