#include "tollmere/database/sqlite_backend.h"

#include <sqlite3.h>

#include "tollmere/base/charset.h"
#include "tollmere/base/clock.h"
#include "tollmere/base/file_path.h"
#include "tollmere/base/text.h"
#include "tollmere/database/sql_dialect.h"
#include "tollmere/database/sqlite_operators.h"

namespace tollmere {
namespace {

std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// A date argument: NULL (nothing), a date text, or a failure saying which value is none.
struct DateArg {
    std::optional<DateTime> date;
    std::string refusal;  // UTF-8, as SQLite keeps its texts
};

DateArg date_arg(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_NULL) return {};
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const std::string text(p ? p : "", std::size_t(sqlite3_value_bytes(v)));
    if (sqlite3_value_type(v) == SQLITE_TEXT)
        if (auto date = DateTime::parse(text)) return {date, {}};
    return {std::nullopt, gbk_to_utf8("转换失败: '") + text + gbk_to_utf8("' 不是日期时间")};
}

void getdate_fn(sqlite3_context* ctx, int, sqlite3_value**) {
    const Clock* clock = static_cast<const Clock*>(sqlite3_user_data(ctx));
    std::string now = clock->now().text_millis();
    sqlite3_result_text(ctx, now.c_str(), int(now.size()), SQLITE_TRANSIENT);
}

// Counts the unit boundaries crossed between the two times, as the server's datediff does. A
// NULL time gives NULL; a value that is no date fails the statement, as the server's own date
// columns refuse one, rather than passing for NULL and dropping what the time would charge.
void datediff_fn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const DateArg a = date_arg(argv[1]);
    const DateArg b = date_arg(argv[2]);
    for (const DateArg* arg : {&a, &b}) {
        if (!arg->refusal.empty()) {
            sqlite3_result_error(ctx, arg->refusal.c_str(), int(arg->refusal.size()));
            return;
        }
    }
    if (!a.date || !b.date || sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string unit = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    std::int64_t size = unit == "ss" ? 1000 : unit == "mi" ? 60000 : unit == "hh" ? 3600000 : unit == "dd" ? 86400000 : 0;
    if (size == 0) {
        sqlite3_result_error(ctx, gbk_to_utf8("datediff:未知的时间单位").c_str(), -1);
        return;
    }
    sqlite3_result_int64(ctx, floor_div(b.date->epoch_ms(), size) - floor_div(a.date->epoch_ms(), size));
}

class SqliteStatement : public SqlStatement {
public:
    SqliteStatement(std::shared_ptr<sqlite3> db, sqlite3_stmt* st, bool changes_rows)
        : db_(std::move(db)), st_(st), changes_rows_(changes_rows) {}
    ~SqliteStatement() override { sqlite3_finalize(st_); }

    StepResult step() override {
        int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return StepResult::Row;
        if (rc == SQLITE_DONE) {
            // sqlite3_changes() still holds the last INSERT/UPDATE/DELETE's count after any other
            // statement; a select or DDL changed nothing.
            changes_ = changes_rows_ ? sqlite3_changes(db_.get()) : 0;
            return StepResult::Done;
        }
        error_ = utf8_to_gbk(sqlite3_errmsg(db_.get()));
        return StepResult::Failed;
    }
    int column_count() const override { return sqlite3_column_count(st_); }
    Value column(int i) const override {
        switch (sqlite3_column_type(st_, i)) {
            case SQLITE_INTEGER: return Value(static_cast<long long>(sqlite3_column_int64(st_, i)));
            case SQLITE_FLOAT: return Value(Decimal::from_double(sqlite3_column_double(st_, i)));
            case SQLITE_NULL: return Value();
            default: {
                const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
                return Value(utf8_to_gbk(std::string(p ? p : "", std::size_t(sqlite3_column_bytes(st_, i)))));
            }
        }
    }
    long changes() const override { return changes_; }
    std::string error() const override { return error_; }

private:
    std::shared_ptr<sqlite3> db_;  // keeps the connection while the statement lives
    sqlite3_stmt* st_;
    bool changes_rows_;
    long changes_ = 0;
    std::string error_;
};

bool bind(sqlite3_stmt* st, int index, const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null: return sqlite3_bind_null(st, index) == SQLITE_OK;
        case Value::Kind::Long: return sqlite3_bind_int64(st, index, *v.if_long()) == SQLITE_OK;
        case Value::Kind::Decimal: return sqlite3_bind_double(st, index, v.if_decimal()->to_double()) == SQLITE_OK;
        case Value::Kind::DateTime: {
            const DateTime& t = *v.if_datetime();
            std::string s = t.millisecond() ? t.text_millis() : t.text();
            return sqlite3_bind_text(st, index, s.c_str(), int(s.size()), SQLITE_TRANSIENT) == SQLITE_OK;
        }
        case Value::Kind::Text: {
            std::string s = gbk_to_utf8(*v.if_text());
            return sqlite3_bind_text(st, index, s.c_str(), int(s.size()), SQLITE_TRANSIENT) == SQLITE_OK;
        }
    }
    return false;
}

}  // namespace

SqliteBackend::SqliteBackend(const Clock& clock) : clock_(clock) {}
SqliteBackend::~SqliteBackend() { disconnect(); }

bool SqliteBackend::connect(const ConnectionProfile& profile, std::string& error) {
    disconnect();
    if (profile.database.empty()) {
        // SQLite would open a private temporary database for an empty name; that is no connection.
        error = sqlite3_errstr(SQLITE_CANTOPEN);
        return false;
    }
    std::string path = native_path(profile.database).string();
    // A name is a file name, never a URI whose options could ask for a file to be created.
    if (path.rfind("file:", 0) == 0) path = "./" + path;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // The engine's text does not say which file: a host or a person needs the name to act.
        error = utf8_to_gbk(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)) + ": " + profile.database;
        sqlite3_close_v2(raw);
        return false;
    }
    db_.reset(raw, [](sqlite3* d) { sqlite3_close_v2(d); });
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Readers never hold up a writer, as on the restaurant's server: write-ahead logging, kept in
    // the file once set. The switch needs the file to itself; while another program has it
    // open the switch waits for no one and the next connection tries again.
    sqlite3_exec(raw, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(raw, kLockTimeoutMs);
    void* clock = const_cast<Clock*>(&clock_);
    // Without these functions the server's statements would fail one by one later, each with
    // a text that names a function instead of the connection.
    if (sqlite3_create_function_v2(raw, "getdate", 0, SQLITE_UTF8, clock, getdate_fn, nullptr, nullptr, nullptr) !=
            SQLITE_OK ||
        sqlite3_create_function_v2(raw, "datediff", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, datediff_fn,
                                   nullptr, nullptr, nullptr) != SQLITE_OK ||
        !register_server_operators(raw)) {
        error = utf8_to_gbk(sqlite3_errmsg(raw));
        db_.reset();
        return false;
    }
    // The server's catalogue of objects, as far as statements of the library look at it.
    const char* view =
        "CREATE TEMP VIEW IF NOT EXISTS sysobjects AS "
        "SELECT name, CASE type WHEN 'table' THEN 'U' WHEN 'view' THEN 'V' ELSE 'TR' END AS xtype, "
        "CASE type WHEN 'table' THEN 'U' WHEN 'view' THEN 'V' ELSE 'TR' END AS type "
        "FROM (SELECT name, type FROM sqlite_master UNION ALL SELECT name, type FROM sqlite_temp_master) "
        "WHERE type IN ('table','view','trigger')";
    std::string view_error;
    if (!exec(view, view_error)) {
        error = view_error;  // an unreadable or damaged file shows up here
        db_.reset();
        return false;
    }
    return true;
}

void SqliteBackend::disconnect() { db_.reset(); }
bool SqliteBackend::connected() const { return db_ != nullptr; }

std::unique_ptr<SqlStatement> SqliteBackend::prepare(const std::string& sql, const std::vector<Value>& params,
                                                     std::string& error) {
    if (!db_) {
        error = "数据库未连接";
        return nullptr;
    }
    Translation translated = translate_tsql(gbk_to_utf8(sql), {SqlTarget::SQLite, ""});
    if (!translated.error.empty()) {
        error = utf8_to_gbk(translated.error);
        return nullptr;
    }
    const std::string& text = translated.sql;
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_.get(), text.c_str(), int(text.size()), &st, &tail) != SQLITE_OK || !st) {
        error = st ? utf8_to_gbk(sqlite3_errmsg(db_.get())) : (sqlite3_errcode(db_.get()) != SQLITE_OK
                                                                   ? utf8_to_gbk(sqlite3_errmsg(db_.get()))
                                                                   : std::string("语句为空"));
        sqlite3_finalize(st);
        return nullptr;
    }
    auto statement = std::make_unique<SqliteStatement>(db_, st, translated.writes);
    // One embedded statement is one statement: a second one after ";" is refused, not run.
    std::string rest = tail ? std::string(tail) : std::string();
    std::size_t semi = rest.find_first_not_of(" \t\r\n");
    if (semi != std::string::npos && rest[semi] == ';') rest = rest.substr(semi + 1);
    if (rest.find_first_not_of(" \t\r\n") != std::string::npos) {
        error = "一次只能执行一条语句";
        return nullptr;
    }
    int wanted = sqlite3_bind_parameter_count(st);
    if (wanted != int(params.size())) {
        error = "语句需要" + std::to_string(wanted) + "个宿主变量,实际给出" + std::to_string(params.size()) + "个";
        return nullptr;
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (!bind(st, int(i) + 1, params[i])) {
            error = utf8_to_gbk(sqlite3_errmsg(db_.get()));
            return nullptr;
        }
    }
    return statement;
}

bool SqliteBackend::exec(const char* sql, std::string& error) {
    if (!db_) {
        error = "数据库未连接";
        return false;
    }
    char* msg = nullptr;
    if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        error = utf8_to_gbk(msg ? msg : sqlite3_errmsg(db_.get()));
        sqlite3_free(msg);
        return false;
    }
    return true;
}

bool SqliteBackend::begin(std::string& error) { return exec("BEGIN", error); }
bool SqliteBackend::begin_write(std::string& error) { return in_transaction() || exec("BEGIN IMMEDIATE", error); }
// A COMMIT that fails (the file locked past the busy wait) must not leave the writes pending for
// a later statement to commit by chance: they are rolled back and the failure reported.
bool SqliteBackend::commit(std::string& error) {
    if (!in_transaction() || exec("COMMIT", error)) return true;
    std::string ignored;
    if (in_transaction()) exec("ROLLBACK", ignored);
    return false;
}
bool SqliteBackend::rollback(std::string& error) { return !in_transaction() || exec("ROLLBACK", error); }
bool SqliteBackend::in_transaction() const { return db_ && !sqlite3_get_autocommit(db_.get()); }

}  // namespace tollmere
