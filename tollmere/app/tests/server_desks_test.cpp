// Front desks on one database server: each a tollmere process (or a library context) with its
// own registry file and INI, all on one database of the private PostgreSQL server, logging in
// as the cashier with a password. Start-up failures name the server's reason, never the password;
// a server that stops answering mid-way ends a pre-bill within the bound, leaving no trace.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include <signal.h>
#include <unistd.h>

#include <vector>

#include "testing/plain/monotonic_clock.h"
#include "testing/plain/temp_dir.h"
#include "testing/database_relay.h"
#include "testing/postgres_cluster.h"
#include "testing/postgres_session.h"
#include "testing/test_database.h"
#include "tollmere/app/tests/front_desk.h"
#include "tollmere/app/tests/tollmere_run.h"
#include "tollmere/base/charset.h"
#include "tollmere/base/clock.h"
#include "tollmere/base/message_sink.h"
#include "tollmere/bill/terminal_printer_editor.h"
#include "tollmere/database/postgres_backend.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/runtime/runtime.h"

namespace {

using namespace tollmere_run;
using testing_support::Contents;
using testing_support::Engine;
using testing_support::PostgresCluster;
using testing_support::TestDatabase;
using Rows = std::vector<std::vector<std::string>>;

std::string u8(const std::string& gbk) { return tollmere::gbk_to_utf8(gbk); }

// One front desk: its registry profile (the server, the database, the cashier's login), its
// INI file and its receipt printer on COM1, captured to a file.
struct Desk : FrontDesk {
    Desk(const std::string& server, const std::string& database, const std::string& password) {
        write_profile("DBMS=PostgreSQL\nServerName=" + server + "\nDatabase=" + database + "\nLogId=" +
                      PostgresCluster::kCashier + "\nLogPass=" + password + "\n");
    }
    std::string com1() const { return printer(1); }
};

class ServerDesks : public ::testing::Test {
protected:
    TempDir dir;
    TestDatabase db{Engine::PostgreSQL, dir.path(), Contents::Demo};
};

TEST_F(ServerDesks, PreBillsOfDifferentTablesAtOnceAllPrint) {
    Desk hall(db.server_name, db.database, PostgresCluster::kCashierPassword);
    Desk bar(db.server_name, db.database, PostgresCluster::kCashierPassword);
    StartedRun first = start_tollmere(hall.run_dir, hall.env(), {"A01,001,1"});
    StartedRun second = start_tollmere(bar.run_dir, bar.env(), {"V01,003,1"});
    ProcessRun a = wait_tollmere(first), b = wait_tollmere(second);
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(without_scheduler_line(a.err + b.err), "");
    EXPECT_NE(hall.com1().find("单号:B001"), std::string::npos) << u8(hall.com1());
    EXPECT_NE(bar.com1().find("单号:B003"), std::string::npos) << u8(bar.com1());
    EXPECT_EQ(db.rows("select u.ch_tableno, u.int_print, t.ch_state from mesk_u_table u join mesk_bt_table t on "
                      "t.ch_tableno = u.ch_tableno where u.ch_tableno in ('A01', 'V01') order by 1"),
              (Rows{{"A01", "1", "P"}, {"V01", "1", "P"}}));
}

TEST_F(ServerDesks, StartUpFailuresShowTheServersReasonAndNeverThePassword) {
    const std::string password = "Not-The-Pass-987";
    TempDir nowhere;  // a socket folder where no server listens
    struct Case {
        const char* name;
        std::string server, database, password, reason;
    };
    const std::vector<Case> cases = {
        {"wrong password", db.server_name, db.database, password, "password authentication failed"},
        {"unknown database", db.server_name, "no_such_restaurant", PostgresCluster::kCashierPassword,
         "database \"no_such_restaurant\" does not exist"},
        {"server not running", nowhere.path().string(), db.database, password, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk(c.server, c.database, c.password);
        ProcessRun run = run_tollmere(desk.run_dir, desk.env(), {"A01,001,1"});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(u8("连接数据库出现异常:")), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ((run.out + run.err).find(c.password), std::string::npos) << run.err;
        EXPECT_EQ(desk.com1(), "");
    }
}

// A library context of one desk, connected as start-up connects it.
struct DeskContext {
    tollmere::FakeClock clock{tollmere::DateTime::from_parts(2026, 12, 14, 12, 30, 0)};
    tollmere::CapturingMessageSink boxes;
    tollmere::Runtime runtime{clock, boxes};
    tollmere::Globals g{runtime};

    explicit DeskContext(const TestDatabase& db) {
        g.sqlca.DBMS = "PostgreSQL";
        g.sqlca.ServerName = db.server_name;
        g.sqlca.Database = db.database;
        g.sqlca.LogId = PostgresCluster::kCashier;
        g.sqlca.LogPass = PostgresCluster::kCashierPassword;
        g.sqlca.Lock = "RU";
        if (const tollmere::SqlResult connected = g.sqlca.connect(); !connected.ok())
            throw std::runtime_error(connected.error);
        g.create_gvar();
        g.create_gfunc();
        g.var().appname = "点菜宝";
    }
};

TEST_F(ServerDesks, AnEditorSaveOverARowTheOtherDeskChangedFailsAndKeepsTheEdits) {
    DeskContext hall(db), bar(db);
    tollmere::TerminalPrinterEditor here(hall.g), there(bar.g);
    const long rows = here.retrieve();
    ASSERT_GE(rows, 3);
    ASSERT_EQ(there.retrieve(), rows);

    there.set_item(1, "vch_com", "COM5");
    ASSERT_TRUE(there.save());

    here.set_item(1, "vch_com", "COM6");
    here.set_item(2, "vch_com", "COM8");  // an edit beside it, which the conflict must not cost
    EXPECT_FALSE(here.save());
    ASSERT_EQ(hall.boxes.boxes().size(), 1u);
    EXPECT_EQ(hall.boxes.boxes()[0].text, std::string("数据出现异常，保存失败!") + tollmere::DataStore::kChangedUnderneath);
    EXPECT_EQ(db.rows("select vch_com from mesk_sys_plane where plane = '1'"), (Rows{{"COM5"}}));
    // The row is read again, so the user sees the other desk's change and can save over it.
    EXPECT_EQ(here.grid().get_item_text(1, "vch_com").value_or("NULL"), "COM5");
    EXPECT_EQ(here.grid().get_item_text(2, "vch_com").value_or("NULL"), "COM8");
    here.set_item(1, "vch_com", "COM6");
    EXPECT_TRUE(here.save()) << hall.boxes.boxes().back().text;
    EXPECT_EQ(db.rows("select vch_com from mesk_sys_plane where plane in ('1', '2') order by plane"),
              (Rows{{"COM6"}, {"COM8"}}));
}

// A desk stops inside its transaction with the writer lock (its process frozen, or its link
// silent: the server sees the same idle session). The server ends that session within its
// bound, so another desk's pre-bill gets through well inside 90 s; the silent desk's COMMIT
// then says the connection was lost, and its next call connects again and works.
TEST_F(ServerDesks, ADeskSilentInsideItsTransactionHoldsTheOthersOnlyForABound) {
    DeskContext hall(db);
    ASSERT_EQ(hall.g.sqlca.begin_write().code, 0);
    ASSERT_EQ(hall.g.sqlca.execute("update mesk_u_table set int_print = int_print where ch_tableno = 'A01'").code, 0)
        << hall.g.sqlca.SQLErrText;

    Desk bar(db.server_name, db.database, PostgresCluster::kCashierPassword);
    const long long silent_since = testing_support::monotonic_ms();
    ProcessRun run;
    do run = run_tollmere(bar.run_dir, bar.env(), {"V01,003,1"});
    while (run.status != 0 && testing_support::monotonic_ms() - silent_since < 90000);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(bar.com1().find("单号:B003"), std::string::npos) << u8(bar.com1());

    EXPECT_EQ(hall.g.sqlca.commit().code, -1);
    EXPECT_EQ(hall.g.sqlca.SQLErrText.rfind("与数据库服务器", 0), 0u) << u8(hall.g.sqlca.SQLErrText);
    EXPECT_NE(hall.g.sqlca.SQLErrText.find("的连接已断开,事务已回滚"), std::string::npos) << u8(hall.g.sqlca.SQLErrText);
    long prints = -1;
    EXPECT_EQ(
        hall.g.sqlca.select_into("select int_print from mesk_u_table where ch_tableno = 'V01'", {}, {prints}).code, 0)
        << u8(hall.g.sqlca.SQLErrText);
    EXPECT_EQ(prints, 1);
}

// A desk stops (SIGSTOP: a frozen machine) right after it took the writers' turn for its
// pre-bill, before it hears back: the relay passes the message that takes the turn and keeps
// the server's answer from the desk. The turn belongs to the desk's transaction, so the server
// ends that session once it stood idle in it past the bound, and another desk's pre-bill gets
// through; a turn the session held outside a transaction would hold every desk for as long as
// the desk stays frozen. Woken, the frozen desk finds its session gone with nothing of it kept,
// connects again and prints its slip as the first of its table.
TEST_F(ServerDesks, ADeskFrozenRightAfterTakingTheWritersTurnHoldsTheOthersOnlyForABound) {
    TempDir relay_dir;
    testing_support::DatabaseRelay relay(db.server_name, relay_dir.path());
    relay.hold_answers_after("pg_advisory_lock(");
    Desk hall(relay.socket_dir(), db.database, PostgresCluster::kCashierPassword);
    StartedRun frozen = start_tollmere(hall.run_dir, hall.env(), {"A01,001,1"});
    const long long started = testing_support::monotonic_ms();
    while (!relay.holding() && testing_support::monotonic_ms() - started < 60000) usleep(5 * 1000);
    ASSERT_TRUE(relay.holding());
    ASSERT_EQ(kill(frozen.process->pid(), SIGSTOP), 0);
    // Whatever fails below, the desk runs again, so that it can end.
    struct Waking {
        pid_t pid;
        ~Waking() {
            if (pid > 0) kill(pid, SIGCONT);
        }
    } waking{frozen.process->pid()};

    Desk bar(db.server_name, db.database, PostgresCluster::kCashierPassword);
    const long long frozen_since = testing_support::monotonic_ms();
    ProcessRun run;
    do run = run_tollmere(bar.run_dir, bar.env(), {"V01,003,1"});
    while (run.status != 0 && testing_support::monotonic_ms() - frozen_since < 120000);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(bar.com1().find("单号:B003"), std::string::npos) << u8(bar.com1());

    ASSERT_EQ(kill(frozen.process->pid(), SIGCONT), 0);
    waking.pid = 0;
    const ProcessRun woken = wait_tollmere(frozen);
    EXPECT_EQ(woken.status, 0) << woken.err;
    EXPECT_NE(hall.com1().find("预打结账单(1)"), std::string::npos) << u8(hall.com1());
    EXPECT_EQ(db.rows("select u.ch_tableno, u.int_print, t.ch_state from mesk_u_table u join mesk_bt_table t on "
                      "t.ch_tableno = u.ch_tableno where u.ch_tableno in ('A01', 'V01') order by 1"),
              (Rows{{"A01", "1", "P"}, {"V01", "1", "P"}}));
}

// of_set_sysvar adds a missing variable after finding no row to update. A desk that runs the
// same two steps while another desk's call is under way must not leave a second row.
TEST_F(ServerDesks, SettingOneNewVariableFromBothDesksLeavesOneRow) {
    DeskContext hall(db), bar(db);
    EXPECT_TRUE(hall.g.sqlca
                    .execute("update t_sys_system SET sys_var_value = ? WHERE ( Upper ( LTRIM ( RTRIM ( sys_var_id ) ) "
                             ") = Upper ( LTRIM ( "
                             "RTRIM ( ? ) ) ) )",
                             {tollmere::Value("1"), tollmere::Value("last_day")})
                    .ok());
    ASSERT_EQ(hall.g.sqlca.SQLCode, 0) << hall.g.sqlca.SQLErrText;
    ASSERT_EQ(hall.g.sqlca.SQLNRows, 0);

    bool bar_stored = false;
    std::thread other([&] { bar_stored = bar.g.gfunc->of_set_sysvar("last_day", "2"); });
    usleep(500 * 1000);  // the other desk reaches its update
    ASSERT_EQ(hall.g.sqlca
                  .execute("INSERT t_sys_system ( sys_var_id , sys_var_name , sys_var_value ) VALUES ( ?, ?, ? )",
                           {tollmere::Value("last_day"), tollmere::Value("系统变量last_day"), tollmere::Value("1")})
                  .code,
              0)
        << hall.g.sqlca.SQLErrText;
    ASSERT_EQ(hall.g.sqlca.commit().code, 0);
    other.join();
    EXPECT_TRUE(bar_stored) << bar.g.sqlca.SQLErrText;
    EXPECT_EQ(db.rows("select sys_var_value from t_sys_system where sys_var_id = 'last_day'"), (Rows{{"2"}}));
}

using Session = testing_support::PostgresSession;

// Desk A's pre-bill of A01 cannot print (its terminal's printer, COM3, does not open), and the
// round trip of the update that puts its record back is kept back on the way to the server
// while A01 is written by another: a second desk's pre-bill, which waits for A's turn and prints
// after it, or a program outside the library, which moves the count under A's comparison. The
// put back leaves what the other wrote, so A01 ends with the count and the state 'P' the last
// printed slip relies on.
TEST_F(ServerDesks, APutBackKeptBackWhileAnotherWritesTheTableLeavesWhatTheOtherWrote) {
    db.exec("update mesk_sys_plane set vch_com = 'COM3' where plane = '3'");
    const std::string a01 = "select u.int_print, t.ch_state from mesk_u_table u join mesk_bt_table t on t.ch_tableno = "
                            "u.ch_tableno where u.ch_tableno = 'A01'";
    for (const bool other_desk : {true, false}) {
        SCOPED_TRACE(other_desk ? "another desk's pre-bill" : "a program outside the library");
        db.exec("update mesk_u_table set int_print = 0 where ch_tableno = 'A01';"
                "update mesk_bt_table set ch_state = '1' where ch_tableno = 'A01'");
        TempDir relay_dir;
        testing_support::DatabaseRelay relay(db.server_name, relay_dir.path());
        relay.keep_round_trip("int_print - 1");
        Desk hall(relay.socket_dir(), db.database, PostgresCluster::kCashierPassword);
        StartedRun failing = start_tollmere(hall.run_dir, hall.env(), {"A01,001,3"});
        const long long until = testing_support::monotonic_ms() + 60000;
        while (!relay.keeping() && testing_support::monotonic_ms() < until) usleep(5 * 1000);
        EXPECT_TRUE(relay.keeping());

        Session watch(PostgresCluster::shared().conninfo(db.database));
        Desk bar(db.server_name, db.database, PostgresCluster::kCashierPassword);
        std::optional<StartedRun> printing;
        if (other_desk) {
            printing = start_tollmere(bar.run_dir, bar.env(), {"A01,002,1"});
            // It prints at once, or waits for A's turn.
            while (bar.com1().find("预打结账单") == std::string::npos &&
                   watch.value("select count(*) from pg_locks where locktype = 'advisory' and not granted and "
                               "database = (select oid from pg_database where datname = current_database())") == "0" &&
                   testing_support::monotonic_ms() < until)
                usleep(5 * 1000);
        } else {
            watch.value("update mesk_u_table set int_print = 2 where ch_tableno = 'A01'");
        }
        relay.release();

        const ProcessRun put_back = wait_tollmere(failing);
        EXPECT_EQ(put_back.status, 3) << put_back.err;
        EXPECT_NE(put_back.err.find(u8("向指定打印机发送打印任务失败!")), std::string::npos) << put_back.err;
        EXPECT_EQ(put_back.err.find(u8("未能恢复")), std::string::npos) << put_back.err;
        if (other_desk) {
            const ProcessRun printed = wait_tollmere(*printing);
            EXPECT_EQ(printed.status, 0) << printed.err;
            EXPECT_NE(bar.com1().find("预打结账单(1)"), std::string::npos) << u8(bar.com1());
            EXPECT_EQ(db.rows(a01), (Rows{{"1", "P"}}));
        } else {
            EXPECT_EQ(db.rows(a01), (Rows{{"2", "P"}}));
        }
    }
}

// The server ends a desk's session between two calls (a restart looks the same to the desk):
// the next call connects again and works, for a read as for the write a host's pre-bill begins.
TEST_F(ServerDesks, ASessionTheServerEndedBetweenCallsIsMadeAgain) {
    DeskContext hall(db);
    Session admin(PostgresCluster::shared().conninfo(db.database));
    for (const char* call : {"read", "begin a write"}) {
        SCOPED_TRACE(call);
        ASSERT_EQ(admin.value("select count(pg_terminate_backend(pid)) from pg_stat_activity where datname = '" +
                              db.database + "' and usename = '" + PostgresCluster::kCashier + "'"),
                  "1");
        if (std::string(call) == "read") {
            long prints = -1;
            EXPECT_EQ(
                hall.g.sqlca.select_into("select int_print from mesk_u_table where ch_tableno = 'A01'", {}, {prints})
                    .code,
                0)
                << u8(hall.g.sqlca.SQLErrText);
            EXPECT_EQ(hall.g.sqlca.commit().code, 0);
        } else {  // how a host's pre-bill begins its transaction
            EXPECT_EQ(hall.g.sqlca.begin_write().code, 0) << u8(hall.g.sqlca.SQLErrText);
            EXPECT_EQ(hall.g.sqlca.rollback().code, 0);
        }
    }
}

// For each slip of a printout (GBK, as the printer received it), the sum of its dish lines'
// amounts and its 消费, in cents.
std::vector<std::pair<long, long>> lines_and_consumption(const std::string& printout) {
    static const std::regex dish(R"(\d+\.\S+\s+[-\d.]+\s+[-\d.]+\s+(-?\d+)\.(\d\d)\s*$)");
    static const std::regex consumption(R"(消费:(-?\d+)\.(\d\d))");
    auto cents = [](const std::smatch& m) {
        const long whole = std::stol(m[1].str());
        return whole * 100 + (whole < 0 ? -1 : 1) * std::stol(m[2].str());
    };
    std::vector<std::pair<long, long>> slips;
    long lines = 0;
    std::istringstream in(printout);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (line.find("品名") != std::string::npos) lines = 0;
        if (std::regex_search(line, m, dish)) lines += cents(m);
        if (std::regex_search(line, m, consumption)) slips.emplace_back(lines, cents(m));
    }
    return slips;
}

// Another program commits a line of A01's bill while a desk's pre-bill of A01 is half way
// through its reads: the payments taken (read after the bill's lines and before the slip's dish
// block) are a view that sleeps a second, and the line goes in while the desk sleeps there. The
// slip shows the bill at one moment, so its lines add up to its 消费 (the line is on it in
// neither); reading at read committed put it among the lines and left it out of 消费.
TEST_F(ServerDesks, ASlipShowsItsBillAtOneMomentWhileAnotherProgramWrites) {
    db.exec("alter table mesk_u_checkout_temp rename to mesk_u_checkout_rows;"
            "create function slow_read() returns boolean language plpgsql volatile as "
            "$$ begin perform pg_sleep(1); return true; end $$;"
            "create view mesk_u_checkout_temp as select * from mesk_u_checkout_rows where (select slow_read());"
            "grant select on mesk_u_checkout_temp to " + std::string(PostgresCluster::kCashier));
    Session other(PostgresCluster::shared().conninfo(db.database));
    Desk desk(db.server_name, db.database, PostgresCluster::kCashierPassword);
    StartedRun started = start_tollmere(desk.run_dir, desk.env(), {"A01,001,1"});
    const bool sleeping = other.wait_for(
        "select count(*) from pg_stat_activity where wait_event = 'PgSleep' and datname = '" + db.database + "'", "1",
        60000);
    other.value("insert into mesk_u_orderdish (ch_billno, ch_tableno, ch_dishno, num_num, num_back, num_price, "
                "num_price_org, num_price_add, int_discount, ch_specialflag, ch_presentflag, vch_operID, dt_operdate) "
                "values ('B001', 'A01', '1002', 2, 0, 32, 32, 0, 100, 'N', 'N', '001', '2026-12-14 11:50:00')");
    const ProcessRun run = wait_tollmere(started);
    ASSERT_TRUE(sleeping);
    EXPECT_EQ(run.status, 0) << run.err;
    const auto slips = lines_and_consumption(desk.com1());
    ASSERT_EQ(slips.size(), 1u) << u8(desk.com1());
    EXPECT_EQ(slips[0].first, slips[0].second) << u8(desk.com1());
    EXPECT_EQ(slips[0].second, 10200) << u8(desk.com1());
}

// The server of its own is stopped while the pre-bill's first write waits at it for a row
// another desk holds: the pre-bill gives the server up after the bound (and a second for the
// cancel), says which server did not answer, exits 3 and prints nothing. Once the server runs
// again the write is gone with the connection, and the next pre-bill prints the first slip.
TEST(StalledServer, APreBillEndsWithinTheBoundAndLeavesNoRecord) {
    if (const std::string why = PostgresCluster::unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
    testing_support::OwnPostgresCluster server;
    const std::string socket = server.cluster().socket_dir();
    Desk desk(socket, "tollmere_demo", PostgresCluster::kCashierPassword);
    Session other(server.cluster().conninfo("tollmere_demo"));
    Session watch(server.cluster().conninfo("tollmere_demo"));  // outside a transaction, to see afresh
    other.value("BEGIN");
    other.value("SELECT int_print FROM mesk_u_table WHERE ch_tableno = 'A01' FOR UPDATE");

    StartedRun started = start_tollmere(desk.run_dir, desk.env(), {"A01,001,1"});
    ASSERT_TRUE(watch.wait_for("select count(*) from pg_stat_activity where wait_event_type = 'Lock'", "1"));
    server.signal(SIGSTOP);
    const long long stopped = testing_support::monotonic_ms();
    const ProcessRun run = wait_tollmere_waking(started, std::chrono::seconds(60), [&] { server.signal(SIGCONT); });
    const long long waited = testing_support::monotonic_ms() - stopped;
    server.signal(SIGCONT);

    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(without_scheduler_line(run.err), u8("修改预打次数失败!数据库服务器") + socket + ":5432" + u8("在") +
                           std::to_string(tollmere::PostgresBackend::kAnswerWaitSeconds) + u8("秒内未应答") + "\n");
    // The bound and a second for the cancel; the rest is slack for a loaded machine.
    EXPECT_LT(waited, (tollmere::PostgresBackend::kAnswerWaitSeconds + 1) * 1000 + 4000);
    EXPECT_EQ(desk.com1(), "");

    other.value("ROLLBACK");
    ASSERT_TRUE(watch.wait_for("select count(*) from pg_stat_activity where application_name like 'Zozeruzozu%'", "0"));
    EXPECT_EQ(other.value("select u.int_print || t.ch_state from mesk_u_table u join mesk_bt_table t using (ch_tableno) "
                          "where ch_tableno = 'A01'"),
              "01");
    const ProcessRun again = run_tollmere(desk.run_dir, desk.env(), {"A01,001,1"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(desk.com1().find("预打结账单(1)"), std::string::npos) << u8(desk.com1());
    EXPECT_EQ(other.value("select u.int_print || t.ch_state from mesk_u_table u join mesk_bt_table t using (ch_tableno) "
                          "where ch_tableno = 'A01'"),
              "1P");
}

}  // namespace
