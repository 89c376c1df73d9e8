// The transaction object on a real SQLite file: connection, transactions, results, host
// variables, cursors and the server functions.
#include "tollmere/database/transaction.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "testing/plain/temp_dir.h"
#include "testing/tollmere/database/sql_result_codes.h"
#include "tollmere/base/clock.h"
#include "tollmere/database/cursor.h"
#include "tollmere/database/staging_area.h"

namespace tollmere {
namespace {

// Makes the database file the way an installer would, outside the runtime.
void make_database(const std::string& path, const char* sql) {
    // Builds the schema with the raw SQLite library rather than through Transaction, so the tests
    // start from a file that the code under test did not write. ASSERT inside a void helper only
    // returns from the helper, so SetUp carries on after a failure here.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_close(db);
}

class SqlcaTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = (dir / "pos.db").string();
        make_database(path,
                      "create table t_sys_system (sys_var_id text, sys_var_name text, sys_var_value text);"
                      "create table mesk_u_table (ch_billno text, ch_tableno text, dt_operdate text, int_print int);"
                      "insert into t_sys_system values ('Is_Distributed', 'role', '1');"
                      "insert into t_sys_system values ('empty', 'null value', null);"
                      "insert into mesk_u_table values ('B1', '01', '2026-01-02 11:15:40', 0);"
                      "insert into mesk_u_table values ('B1', '02', '2026-01-02 10:00:00', 0);");
        // Every test therefore starts connected with AutoCommit off and no transaction open; the
        // first statement it runs begins one through ready().
        connect(sqlca);
    }
    void connect(Transaction& t) {
        t.DBMS = "SQLite";
        t.Database = path;
        // The password goes to the back end only inside the profile; scrub() never looks for it,
        // which is what ErrorTextsHideTheConnectionParametersOnly relies on.
        t.LogPass = "s3cret-pw";
        t.AutoCommit = false;
        // commit_on_disconnect() lower-cases the CommitOnDisconnect value and compares it with
        // "yes". 'No' therefore makes disconnect, and the destructor through it, roll back any
        // open transaction. The whole DBParm string is also the text that scrub() replaces with
        // *** in error messages.
        t.DBParm = "CommitOnDisconnect='No',PacketSize = 2048";
        ASSERT_EQ(t.connect(), 0) << t.SQLErrText;
    }
    // Opens a second connection on the same file, so it only counts rows that sqlca has committed.
    // Its own read transaction is rolled back when `other` is destroyed, because the DBParm says
    // 'No'.
    long count_elsewhere(const std::string& where) {
        Transaction other(clock);
        connect(other);
        long n = -1;
        EXPECT_TRUE(other.select_into("select count(*) from t_sys_system where " + where, {}, {Into(n)}).ok());
        return n;
    }

    testing_support::TempDir dir;
    std::string path;
    FakeClock clock{DateTime::from_parts(2026, 1, 2, 12, 0, 30)};
    // Declared after `clock` so that, in member declaration order, the clock already exists when
    // the Transaction stores its reference to it.
    Transaction sqlca{clock};
};

TEST_F(SqlcaTest, ConnectFailuresCarryTheDatabaseText) {
    Transaction t(clock);
    t.DBMS = "SQLite";
    t.Database = (dir / "missing.db").string();
    t.LogPass = "s3cret-pw";
    EXPECT_EQ(t.connect(), -1);
    EXPECT_EQ(t.SQLErrText, "unable to open database file: " + (dir / "missing.db").string());
    // The file must not appear: a connect to a missing path reports the open error rather than
    // creating an empty database.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.db"));  // opened without create

    t.Database = "";
    EXPECT_EQ(t.connect(), -1);
    EXPECT_EQ(t.SQLErrText, "unable to open database file");

    // The text is passed on as a plain file name, so the ?mode=rwc part never takes effect and
    // nothing is created.
    t.Database = "file:" + (dir / "uri.db").string() + "?mode=rwc";  // a name, not a URI
    EXPECT_EQ(t.connect(), -1);
    EXPECT_FALSE(std::filesystem::exists(dir / "uri.db"));

    t.DBMS = "";  // no registry profile at all: the embedded default, and no file
    EXPECT_EQ(t.connect(), -1);
    // Database still holds the text from the previous step, so the message repeats that name; an
    // empty DBMS still opens a back end rather than being refused as unsupported.
    EXPECT_EQ(t.SQLErrText, "unable to open database file: " + t.Database);

    t.DBMS = "ODBC";
    t.Database = path;
    EXPECT_EQ(t.connect(), -1);
    EXPECT_EQ(t.SQLErrText, "不支持数据库类型DBMS=ODBC,可用SQLite或PostgreSQL");

    const auto junk = dir.write("junk.db", std::string(4096, 'x'));
    // Lower-case "sqlite" reaches the SQLite back end, as the not-a-database error from the junk
    // file shows.
    t.DBMS = "sqlite";
    t.Database = junk.string();
    EXPECT_EQ(t.connect(), -1);
    EXPECT_EQ(t.SQLErrText, "file is not a database");
    // connect(unique_ptr) resets backend_ when the open fails, so a failed connect leaves nothing
    // behind.
    EXPECT_FALSE(t.connected());

    // With no back end, end_transaction() and disconnect() both return the not-connected text
    // before touching anything, so each of the three calls fails the same way.
    for (SqlResult (Transaction::*end)() : {&Transaction::commit, &Transaction::rollback, &Transaction::disconnect}) {
        EXPECT_EQ((t.*end)(), -1);
        EXPECT_EQ(t.SQLErrText, "数据库尚未连接");
    }
}

TEST_F(SqlcaTest, ErrorTextsHideTheConnectionParametersOnly) {
    // A password that happens to be a word of the message: masking it would tell where it is.
    sqlca.LogPass = "zz_col";
    // The message contains the password word and stays whole, because scrub() only hides
    // occurrences of the whole DBParm.
    EXPECT_EQ(sqlca.execute("select zz_col from t_sys_system"), -1);
    EXPECT_EQ(sqlca.SQLErrText, "no such column: zz_col");
    // A text that quotes the whole DBParm back does not show it.
    EXPECT_EQ(sqlca.execute("select * from \"" + sqlca.DBParm + "\""), -1);
    EXPECT_EQ(sqlca.SQLErrText, "no such table: ***");
}

TEST_F(SqlcaTest, FirstStatementBeginsATransactionThatRollbackEnds) {
    // AutoCommit is off, so this statement opens the transaction that the rollback below ends.
    // SQLNRows 1 comes from the statement's changes().
    EXPECT_EQ(sqlca.execute("insert t_sys_system (sys_var_id) values (?)", {"a"}), 0);
    EXPECT_EQ(sqlca.SQLNRows, 1);
    EXPECT_EQ(count_elsewhere("sys_var_id = 'a'"), 0);  // not visible before COMMIT
    EXPECT_EQ(sqlca.rollback(), 0);
    EXPECT_EQ(count_elsewhere("sys_var_id = 'a'"), 0);

    EXPECT_EQ(sqlca.execute("insert into t_sys_system (sys_var_id) values (?)", {"b"}), 0);
    EXPECT_EQ(sqlca.commit(), 0);
    EXPECT_EQ(count_elsewhere("sys_var_id = 'b'"), 1);
}

TEST_F(SqlcaTest, DisconnectWithoutCommitRollsBack) {
    EXPECT_EQ(sqlca.execute("delete from t_sys_system"), 0);
    EXPECT_EQ(sqlca.SQLNRows, 2);
    // The DBParm says 'No', so disconnect rolls back the open transaction and both deleted rows
    // are still there.
    EXPECT_EQ(sqlca.disconnect(), 0);
    EXPECT_EQ(count_elsewhere("1 = 1"), 2);

    // Only an explicit CommitOnDisconnect='Yes' keeps the work.
    Transaction t(clock);
    connect(t);
    // DBParm is read when disconnect runs, not at connect, so changing it afterwards still makes
    // this disconnect commit.
    t.DBParm = "CommitOnDisconnect='Yes'";
    EXPECT_TRUE(t.execute("delete from t_sys_system where sys_var_id = ?", {"empty"}).ok());
    EXPECT_TRUE(t.disconnect().ok());
    EXPECT_EQ(count_elsewhere("1 = 1"), 1);
}

TEST_F(SqlcaTest, AutoCommitMakesEachStatementFinal) {
    Transaction t(clock);
    connect(t);
    // With AutoCommit set, ready() skips begin(), so no transaction is opened and the insert is
    // visible to the other connection at once.
    t.AutoCommit = true;
    EXPECT_TRUE(t.execute("insert into t_sys_system (sys_var_id) values ('auto')").ok());
    EXPECT_EQ(count_elsewhere("sys_var_id = 'auto'"), 1);
}

TEST_F(SqlcaTest, SelectIntoResults) {
    Text value = Text("unchanged");
    std::string plain = "unchanged";
    EXPECT_EQ(sqlca.select_into("select sys_var_value from t_sys_system where sys_var_id = ?", {"nope"},
                                {Into(value)}),
              100);
    EXPECT_EQ(sqlca.SQLNRows, 0);
    EXPECT_EQ(value.value(), "unchanged");

    EXPECT_EQ(sqlca.select_into("select sys_var_value, sys_var_value from t_sys_system where sys_var_id = ?",
                                {"empty"}, {Into(value), Into(plain)}),
              0);
    EXPECT_EQ(sqlca.SQLNRows, 1);
    // The same NULL column lands differently by type: the Text becomes null, the std::string
    // becomes empty.
    EXPECT_TRUE(value.is_null());  // a NULL column gives NULL, not the old value
    EXPECT_EQ(plain, "");

    value = Text("unchanged");
    // The second step() finds a row, so select_into fails before assign_row and `value` stays as
    // it was.
    EXPECT_EQ(sqlca.select_into("select sys_var_value from t_sys_system", {}, {Into(value)}), -1);
    EXPECT_EQ(value.value(), "unchanged");  // more than one row is an error
    EXPECT_EQ(sqlca.SQLErrText, "单行查询返回了多行");

    // An update that matches nothing is success with 0 rows, not the 100 that select_into gives
    // for no row.
    EXPECT_EQ(sqlca.execute("update t_sys_system set sys_var_value = ? where sys_var_id = ?", {"x", "nope"}), 0);
    EXPECT_EQ(sqlca.SQLNRows, 0);

    // More columns than host variables is the caller's mistake, not a quiet drop.
    EXPECT_EQ(sqlca.select_into("select sys_var_value, sys_var_name from t_sys_system where sys_var_id = ?",
                                {"empty"}, {Into(plain)}),
              -1);
    EXPECT_EQ(sqlca.SQLErrText, "查询返回2列,而宿主变量有1个");

    // The back end treats the double-quoted word as a column name and does not fall back to a
    // string literal, so the statement fails.
    EXPECT_EQ(sqlca.execute("select \"double quoted literal\" from t_sys_system"), -1);
    EXPECT_NE(sqlca.SQLErrText.find("no such column"), std::string::npos);
}

// Each step checks that SQLNRows reports only the statement just run. A select, CREATE or CTE
// select right after a 2-row update reports 0, not the previous 2. A CTE feeding an update still
// reports its 2 rows.
TEST_F(SqlcaTest, RowCountIsTheStatementJustRun) {
    struct Step {
        const char* sql;
        long code, rows;
    };
    const Step steps[] = {
        {"update t_sys_system set sys_var_name = 'x'", 0, 2},
        {"select sys_var_id from t_sys_system", 0, 0},  // a select through execute changes nothing
        {"update t_sys_system set sys_var_name = 'y'", 0, 2},
        {"create table t_new (a text)", 0, 0},
        {"update t_sys_system set sys_var_name = 'z'", 0, 2},
        {"with s as (select sys_var_id as updated from t_sys_system) select * from s", 0, 0},
        {"/* all */ with s as (select 'v' as v) update t_sys_system set sys_var_name = (select v from s)", 0, 2},
        {"update t_sys_system set sys_var_name = 'z' where sys_var_id = 'gone'", 0, 0},  // no row: not 100
        {"delete from t_sys_system where sys_var_id = 'gone'", 0, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(sqlca.execute(s.sql), s.code) << s.sql;
        EXPECT_EQ(sqlca.SQLNRows, s.rows) << s.sql;
    }
}

TEST_F(SqlcaTest, HostVariablesAreBoundNeverSpliced) {
    const std::string hostile = "O'Brien'); drop table t_sys_system; --";
    // The quotes and semicolons in `hostile` arrive as one bound value and come back unchanged.
    EXPECT_EQ(sqlca.execute("insert into t_sys_system (sys_var_id, sys_var_value) values (?, ?)", {"q", hostile}), 0);
    Text back;
    EXPECT_EQ(sqlca.select_into("select sys_var_value from t_sys_system where sys_var_id = ?", {"q"}, {Into(back)}), 0);
    EXPECT_EQ(back.value(), hostile);
    // More than one statement in a text is refused rather than run in part.
    EXPECT_EQ(sqlca.execute("select 1; drop table t_sys_system"), -1);  // one statement only
    // A placeholder with no value to bind is an error, not a NULL.
    EXPECT_EQ(sqlca.execute("insert into t_sys_system (sys_var_id) values (?)", {}), -1);
    EXPECT_NE(sqlca.SQLErrText.find("宿主变量"), std::string::npos);
}

TEST_F(SqlcaTest, TextIsGbkInsideAndUtf8InTheFile) {
    // The test expects the statement without INTO and the + between two strings to be accepted.
    // Both ? are bound from the same program text.
    EXPECT_EQ(sqlca.execute("INSERT t_sys_system (sys_var_id, sys_var_name) VALUES (?, '系统变量' + ?)", {"中", "中"}), 0);
    std::string name;
    EXPECT_TRUE(
        sqlca.select_into("select sys_var_name from t_sys_system where sys_var_id = ?", {"中"}, {Into(name)}).ok());
    EXPECT_EQ(name, "系统变量中");
    EXPECT_EQ(name, "\xCF\xB5\xCD\xB3\xB1\xE4\xC1\xBF\xD6\xD0");
    EXPECT_TRUE(sqlca.commit().ok());

    // Reads the committed row with the raw library, bypassing Transaction, to see the bytes
    // actually stored in the file.
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "select sys_var_name from t_sys_system where sys_var_id = '\xE4\xB8\xAD'", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                 "\xE7\xB3\xBB\xE7\xBB\x9F\xE5\x8F\x98\xE9\x87\x8F\xE4\xB8\xAD");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST_F(SqlcaTest, ServerFunctionsReadTheInjectedClock) {
    Nullable<DateTime> now;
    // GetDate() answers from the injected FakeClock, so the time comes from the fixture clock and
    // is exact. The test also expects "top 1" and "from sysobjects" to be accepted.
    EXPECT_EQ(sqlca.select_into("Select top 1 GetDate ( ) from sysobjects", {}, {Into(now)}), 0);
    EXPECT_EQ(now.value().text(), "2026-01-02 12:00:30");

    long minutes = -1;
    EXPECT_EQ(sqlca.select_into("select datediff ( mi , dt_operdate , getdate ( ) ) from mesk_u_table "
                                "where ch_tableno = ?",
                                {"01"}, {Into(minutes)}),
              0);
    // datediff counts unit boundaries crossed, not elapsed whole units. From 11:15:40 to 12:00:30
    // only 44 minutes 50 seconds pass, but minutes 11:16 through 12:00 are 45 boundaries.
    EXPECT_EQ(minutes, 45);  // minute boundaries crossed from 11:15:40 to 12:00:30
    long hours = -1, days = -1, seconds = -1;
    EXPECT_TRUE(sqlca
                    .select_into("select datediff(hh, dt_operdate, getdate()), datediff(dd, dt_operdate, getdate()), "
                                 "datediff(ss, dt_operdate, getdate()) from mesk_u_table where ch_tableno = '02'",
                                 {}, {Into(hours), Into(days), Into(seconds)})
                    .ok());
    // From 10:00:00 to 12:00:30: two hour boundaries, the same day (0), and 7200 + 30 = 7230
    // seconds.
    EXPECT_EQ(hours, 2);
    EXPECT_EQ(days, 0);
    EXPECT_EQ(seconds, 2 * 3600 + 30);

    std::string alias;
    // The `"tab" = expr` alias form is accepted. Descending order puts '02' first, so top 1
    // returns it.
    EXPECT_EQ(sqlca.select_into("select top 1 \"tab\" = IsNull(ch_tableno, '') from mesk_u_table order by ch_tableno desc",
                                {}, {Into(alias)}),
              0);
    EXPECT_EQ(alias, "02");
}

TEST_F(SqlcaTest, DishLineUnionAsTheSlipComposerWritesIt) {
    ASSERT_EQ(sqlca.execute("create table mesk_u_orderdish (ch_billno text, ch_dishno text, vch_spec text, "
                            "num_num numeric, num_back numeric, num_price numeric, num_price_add numeric, "
                            "vch_print_memo text, int_flowID int)"),
              0);
    EXPECT_TRUE(sqlca.execute("insert into mesk_u_orderdish values ('B1', 'D1', '', 2, 1, 10.5, 0, null, 1)").ok());
    EXPECT_TRUE(sqlca.execute("insert into mesk_u_orderdish values ('B1', 'D2', '', 1, 0, 8, 0, '少辣', 2)").ok());
    // D1 has num_num 2 and num_back 1, so it matches both branches: 2 x 10.5 = 21 and -1 x 10.5 =
    // -10.5. D2 has num_back 0, so only the first branch takes it. That makes 3 lines, with NULL
    // memos turned into '' by IsNull.
    const std::string sql =
        "Select '',ch_dishno,vch_spec,\"num\" = num_num,num_price + num_price_add,"
        "num_num * (num_price + num_price_add),'N','N',100,IsNull(vch_print_memo,'') ,int_flowID "
        "from mesk_u_orderdish where ch_billno = ? and num_price + num_price_add <> 0 and num_num <> 0 "
        " union all "
        "Select '',ch_dishno,vch_spec,\"num\" = -num_back,num_price + num_price_add,"
        " (-num_back * (num_price + num_price_add)),'N','N',100,IsNull(vch_print_memo,'') ,int_flowID "
        "from mesk_u_orderdish where ch_billno = ? and num_price + num_price_add <> 0 and num_back <> 0 "
        "order by int_flowID ";
    DynamicStagingArea sqlsa;
    Cursor c_dish(sqlca, sqlsa);
    // The cursor was declared on the staging area before this prepare; it reads the prepared text
    // only when opened.
    sqlsa.prepare(sqlca, sql);
    ASSERT_EQ(c_dish.open({"B1", "B1"}), 0) << sqlca.SQLErrText;
    std::string blank, dish, size, flag1, flag2, memo;
    Decimal num, price, amount;
    long discount = 0, flow = 0;
    std::vector<std::string> lines;
    while (c_dish.fetch({Into(blank), Into(dish), Into(size), Into(num), Into(price), Into(amount), Into(flag1),
                         Into(flag2), Into(discount), Into(memo), Into(flow)}) == 0)
        lines.push_back(dish + " " + num.text() + " x " + price.text() + " = " + amount.text() + " " + memo);
    // The loop ends on the fetch that finds no row, and that fetch leaves SQLCode at 100.
    EXPECT_EQ(sqlca.SQLCode, 100);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "D2 1 x 8 = 8 少辣");  // by flow id; the two lines of flow 1 may come either way
    // The two flow-1 rows tie under order by int_flowID, so they are sorted before the whole list
    // is compared.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"D1 -1 x 10.5 = -10.5 ", "D1 2 x 10.5 = 21 ", "D2 1 x 8 = 8 少辣"}));
}

TEST_F(SqlcaTest, CursorsStaticAndDynamic) {
    Cursor c(sqlca, "select ch_tableno, int_print from mesk_u_table where ch_billno = ? order by ch_tableno");
    EXPECT_EQ(c.open({"B1"}), 0);
    std::string table;
    long print = -1;
    std::vector<std::string> seen;
    while (c.fetch({Into(table), Into(print)}) == 0) seen.push_back(table);
    EXPECT_EQ(sqlca.SQLCode, 100);
    // The fetch past the end leaves the host variables holding the last row.
    EXPECT_EQ(table, "02");  // unchanged by the fetch past the end
    EXPECT_EQ(seen, (std::vector<std::string>{"01", "02"}));
    EXPECT_EQ(c.close(), 0);
    EXPECT_EQ(c.fetch({Into(table)}), -1);  // closed

    DynamicStagingArea sqlsa;
    Cursor dyn(sqlca, sqlsa);  // declared before the text exists, as the slip composer does
    // Opening before the staging area holds any text fails rather than running an empty statement.
    EXPECT_EQ(dyn.open(), -1);
    sqlsa.prepare(sqlca, "select count(*) from mesk_u_table where ch_billno = ?");
    EXPECT_EQ(dyn.open({"B1"}), 0);
    long n = 0;
    EXPECT_EQ(dyn.fetch({Into(n)}), 0);
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(dyn.close().ok());
}

}  // namespace
}  // namespace tollmere

namespace tollmere {
namespace {

// Two front desks writing at once: one that read first could not wait for the other; a
// transaction begun as a writer waits its turn.
TEST_F(SqlcaTest, AWriterWaitsForAnotherWriterUpToTheLockTimeout) {
    Transaction other(clock);
    connect(other);
    // `other` now holds the writers' turn and has an uncommitted update, so every other writer
    // meets the lock.
    ASSERT_EQ(other.begin_write(), 0);
    ASSERT_EQ(other.execute("update mesk_u_table set int_print = int_print + 1 where ch_tableno = '01'"), 0);

    // The one that read first meets the lock at its first write and fails at once.
    EXPECT_TRUE(sqlca.execute("select count(*) from mesk_u_table").ok());
    // sqlca began as a reader through the select. Its first write meets the lock and fails at once
    // instead of waiting.
    EXPECT_EQ(sqlca.execute("update mesk_u_table set int_print = int_print + 1 where ch_tableno = '02'"), -1);
    EXPECT_EQ(sqlca.SQLErrText, "database is locked");
    // Ends the reader's transaction, so the begin_write below begins a new writer transaction
    // instead of working inside the old one.
    EXPECT_TRUE(sqlca.rollback().ok());

    // Releases the lock after half a second. begin_write has to wait at least that long, so the
    // lock wait it allows must exceed it.
    std::thread release([&] {
        usleep(500 * 1000);
        EXPECT_TRUE(other.commit().ok());
    });
    EXPECT_EQ(sqlca.begin_write(), 0) << sqlca.SQLErrText;
    release.join();
    EXPECT_EQ(sqlca.execute("update mesk_u_table set int_print = int_print + 1 where ch_tableno = '02'"), 0);
    // Inside an open transaction begin_write calls the back end's begin_write on it and returns 0;
    // it does not commit or restart it.
    EXPECT_EQ(sqlca.begin_write(), 0);  // already open: left to its owner
    EXPECT_TRUE(sqlca.in_transaction());
    EXPECT_EQ(sqlca.commit(), 0);

    // Held past the timeout: the lock text, and nothing begun.
    ASSERT_EQ(other.begin_write(), 0);
    // `other` never releases this time, so the wait runs out. begin() reports the back end's error
    // and no transaction is left open.
    EXPECT_EQ(sqlca.begin_write(), -1);
    EXPECT_EQ(sqlca.SQLErrText, "database is locked");
    EXPECT_FALSE(sqlca.in_transaction());
    EXPECT_TRUE(other.rollback().ok());
}

}  // namespace
}  // namespace tollmere

namespace tollmere {
namespace {

// On a file too a snapshot asked for inside an open transaction begins nothing and says so: the
// open one keeps the moment of its first read, which may be long past.
TEST_F(SqlcaTest, ASnapshotInsideAnOpenTransactionIsRefused) {
    // With AutoCommit off the select opens a transaction, whose view is fixed from this read
    // onward.
    ASSERT_TRUE(sqlca.execute("select count(*) from mesk_u_table").ok());
    EXPECT_EQ(sqlca.begin_snapshot(), -1);
    EXPECT_EQ(sqlca.SQLErrText, kSnapshotInsideTransaction);
    // The refusal leaves the open transaction as it was; only its owner ends it.
    EXPECT_TRUE(sqlca.in_transaction());
    ASSERT_TRUE(sqlca.rollback().ok());
    // With no transaction open, begin_snapshot goes through begin() and starts one, which the
    // rollback below ends.
    EXPECT_EQ(sqlca.begin_snapshot(), 0) << sqlca.SQLErrText;
    EXPECT_TRUE(sqlca.rollback().ok());
}

}  // namespace
}  // namespace tollmere
