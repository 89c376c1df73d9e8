// The server back end's own promises: how a profile reaches the server, one writer at a time
// with a bounded wait, statements that fail alone, and a password that no text carries.
#include "tollmere/database/postgres_backend.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <map>
#include <thread>

#include "testing/plain/monotonic_clock.h"
#include "testing/plain/temp_dir.h"
#include "testing/postgres_cluster.h"
#include "testing/silent_listener.h"
#include "testing/test_database.h"
#include "testing/tollmere/database/sql_result_codes.h"
#include "tollmere/base/clock.h"
#include "tollmere/database/transaction.h"

namespace tollmere {
namespace {

using testing_support::Engine;
using testing_support::monotonic_ms;
using Rows = std::vector<std::vector<std::string>>;

TEST(PostgresProfile, ServerNameDbparmAndLock) {
    struct Case {
        const char* server;
        const char* lock;
        std::map<std::string, std::string> expected;  // keywords that must be there
        const char* isolation;
    };
    const Case cases[] = {
        {"/run/tollmere db", "RU", {{"host", "/run/tollmere db"}}, "read committed"},
        {"/run/tollmere:55432", "RU", {{"host", "/run/tollmere"}, {"port", "55432"}}, "read committed"},
        {"/run/a:b", "RU", {{"host", "/run/a:b"}, {"port", ""}}, "read committed"},
        {"pos-server:6543", "RC", {{"host", "pos-server"}, {"port", "6543"}}, "read committed"},
        {"pos-server", "RR", {{"host", "pos-server"}}, "repeatable read"},
        {"", "TS", {}, "serializable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        ConnectionProfile profile{"PostgreSQL", "restaurant", c.server, "cashier", "secret", c.lock,
                                  "CommitOnDisconnect='No',PacketSize = 2048,AppName = 'Zozeruzozu',Host='DESK1'"};
        PostgresParameters p = postgres_parameters(profile);
        std::map<std::string, std::string> got(p.keywords.begin(), p.keywords.end());
        for (const auto& [k, v] : c.expected) EXPECT_EQ(got[k], v) << k;
        if (c.expected.empty()) {
            EXPECT_EQ(got.count("host"), 0u);  // libpq's own default, the local socket
        }
        EXPECT_EQ(got["dbname"], "restaurant");
        EXPECT_EQ(got["user"], "cashier");
        EXPECT_EQ(got["application_name"], "Zozeruzozu@DESK1");
        EXPECT_EQ(got.count("password"), 0u);
        EXPECT_EQ(p.isolation, c.isolation);
    }
}

// Every address of the server takes the connection and never speaks: the connect gives up once,
// after one bound for all of them together, and its text names the server. Three addresses, so
// waiting the bound at each would show even on a slow machine.
TEST(PostgresConnect, SilentAddressesShareOneBound) {
    testing_support::SilentListener silent;
    const std::string server = "127.0.0.1,127.0.0.1,127.0.0.1:" + std::to_string(silent.port());
    FakeClock clock{DateTime::from_parts(2026, 12, 14, 12, 30, 0)};
    Transaction desk{clock};
    desk.DBMS = "PostgreSQL";
    desk.ServerName = server;
    desk.Database = "restaurant";
    desk.LogId = "cashier";
    const long long start = monotonic_ms();
    EXPECT_EQ(desk.connect(), -1);
    const long long waited = monotonic_ms() - start;
    EXPECT_EQ(desk.SQLErrText, "数据库服务器" + server + "在" + std::to_string(PostgresBackend::kConnectWaitSeconds) +
                                   "秒内未应答连接");
    EXPECT_LT(waited, (PostgresBackend::kConnectWaitSeconds + 8) * 1000);
}

class ServerTransactions : public ::testing::Test {
protected:
    void use(Transaction& t, const char* dbparm = "") {
        t.DBMS = "postgresql";  // any case
        t.ServerName = db.server_name;
        t.Database = db.database;
        t.LogId = db.log_id;
        t.Lock = "RU";
        t.DBParm = dbparm;
        ASSERT_EQ(t.connect(), 0) << t.SQLErrText;
    }
    testing_support::TempDir dir;
    testing_support::TestDatabase db{Engine::PostgreSQL, dir.path(), testing_support::Contents::Demo};
    FakeClock clock{DateTime::from_parts(2026, 12, 14, 12, 30, 0)};
    Transaction desk1{clock}, desk2{clock};
};

TEST_F(ServerTransactions, TheServerListsEachDeskWithItsComputerAndReadsCommittedRows) {
    use(desk1, "CommitOnDisconnect='No',PacketSize = 2048,AppName = 'Zozeruzozu',Host='DESK1'");
    std::string isolation;
    ASSERT_EQ(desk1.select_into("select current_setting('transaction_isolation')", {}, {isolation}), 0);
    EXPECT_EQ(isolation, "read committed");
    EXPECT_EQ(db.rows("select count(*) from pg_stat_activity where application_name = 'Zozeruzozu@DESK1' and "
                      "datname = current_database()"),
              (Rows{{"1"}}));
}

TEST_F(ServerTransactions, AWriteMeetingAnotherDesksWriteWaitsThenFailsAlone) {
    use(desk1);
    use(desk2);
    std::string title;
    ASSERT_EQ(desk1.select_into("select vch_value from mesk_sys_parameter where vch_parameter = 'bp_title'", {}, {title}),
              0);
    ASSERT_EQ(desk2.execute("update mesk_sys_parameter set vch_value = 'desk2' where vch_parameter = 'bp_group'"), 0);

    const long long start = monotonic_ms();
    EXPECT_EQ(desk1.execute("update mesk_sys_parameter set vch_value = '9' where vch_parameter = 'bp_title'"), -1);
    EXPECT_GE(monotonic_ms() - start, PostgresBackend::kLockWaitSeconds * 1000 - 500) << "waited for the lock";
    EXPECT_EQ(desk1.SQLErrText, "canceling statement due to lock timeout");

    // Only the failed statement was undone: desk 1's transaction goes on once desk 2 is done.
    ASSERT_EQ(desk2.commit(), 0);
    ASSERT_EQ(desk1.execute("update mesk_sys_parameter set vch_value = '9' where vch_parameter = 'bp_title'"), 0)
        << desk1.SQLErrText;
    ASSERT_EQ(desk1.commit(), 0);
    EXPECT_EQ(db.rows("select vch_parameter, vch_value from mesk_sys_parameter where vch_parameter in "
                      "('bp_group', 'bp_title') order by 1"),
              (Rows{{"bp_group", "desk2"}, {"bp_title", "9"}}));
}

TEST_F(ServerTransactions, EveryFormOfAWriteTakesTheWriterLock) {
    use(desk1);
    const struct {
        const char* sql;
        bool writes;
    } cases[] = {
        {"update t_sys_system set sys_var_value = '1'", true},
        {"-- desk 1\nwith v as (select '1' as x) update t_sys_system set sys_var_value = (select x from v)", true},
        {"with d as (delete from t_sys_system where 1 = 0 returning *) select count(*) from d", true},
        {"with s as (select sys_var_value as updated from t_sys_system) select * from s", false},
    };
    // Other tests share the server, so only desk 1's own session counts.
    std::string pid;
    ASSERT_EQ(desk1.select_into("select pg_backend_pid()", {}, {pid}), 0) << desk1.SQLErrText;
    ASSERT_EQ(desk1.rollback(), 0);
    for (const auto& c : cases) {
        ASSERT_EQ(desk1.execute(c.sql), 0) << c.sql << ": " << desk1.SQLErrText;
        EXPECT_EQ(db.rows("select count(*) from pg_locks where locktype = 'advisory' and pid = " + pid),
                  (Rows{{c.writes ? "1" : "0"}}))
            << c.sql;
        ASSERT_EQ(desk1.rollback(), 0);
    }
}

// A snapshot waits for the writers' turn and only then fixes its moment, at repeatable read
// whatever Lock says: a record another desk commits while it waits is in its reads, and its
// own write of that row does not conflict. A wait that runs out leaves nothing held.
TEST_F(ServerTransactions, ASnapshotSeesWhatCommittedWhileItWaitedForTheTurnAndHoldsNothingAfterAFailedWait) {
    use(desk1);
    use(desk2);
    desk1.Lock = "TS";
    ASSERT_EQ(desk1.disconnect(), 0);
    ASSERT_EQ(desk1.connect(), 0) << desk1.SQLErrText;
    std::string pid;
    ASSERT_EQ(desk1.select_into("select pg_backend_pid()", {}, {pid}), 0) << desk1.SQLErrText;
    ASSERT_EQ(desk1.rollback(), 0);
    const std::string held = "select count(*) from pg_locks where locktype = 'advisory' and pid = " + pid;

    ASSERT_EQ(desk2.execute("update t_sys_system set sys_var_value = '7'"), 0) << desk2.SQLErrText;
    EXPECT_EQ(desk1.begin_snapshot(), -1);
    EXPECT_EQ(desk1.SQLErrText, "canceling statement due to lock timeout");
    EXPECT_FALSE(desk1.in_transaction());
    EXPECT_EQ(db.rows(held), (Rows{{"0"}}));

    SqlResult begun;
    std::thread snapshot([&] { begun = desk1.begin_snapshot(); });
    const long long until = monotonic_ms() + 60000;
    while (db.rows("select count(*) from pg_stat_activity where wait_event_type = 'Lock' and pid = " + pid) !=
               Rows{{"1"}} &&
           monotonic_ms() < until)
        usleep(10 * 1000);
    ASSERT_EQ(desk2.commit(), 0) << desk2.SQLErrText;
    snapshot.join();
    ASSERT_EQ(begun, 0) << begun.error;
    std::string value, isolation;
    ASSERT_EQ(desk1.select_into("select max(sys_var_value) from t_sys_system", {}, {value}), 0) << desk1.SQLErrText;
    EXPECT_EQ(value, "7");
    ASSERT_EQ(desk1.select_into("select current_setting('transaction_isolation')", {}, {isolation}), 0);
    EXPECT_EQ(isolation, "repeatable read");
    EXPECT_FALSE(desk1.commit_can_conflict());
    EXPECT_EQ(desk1.execute("update t_sys_system set sys_var_value = '8'"), 0) << desk1.SQLErrText;
    EXPECT_EQ(db.rows(held), (Rows{{"1"}}));
    EXPECT_EQ(desk1.commit(), 0) << desk1.SQLErrText;
    EXPECT_EQ(db.rows(held), (Rows{{"0"}}));

    // A transaction the first statement begins keeps the level Lock names.
    ASSERT_EQ(desk1.select_into("select current_setting('transaction_isolation')", {}, {isolation}), 0);
    EXPECT_EQ(isolation, "serializable");
    EXPECT_TRUE(desk1.commit_can_conflict());
    ASSERT_EQ(desk1.rollback(), 0);
}

// A writer's transaction waits for the writers' turn before its first read, at every level
// Lock names: what another desk commits while it waits is in what it reads, so a read that
// decides its write (a count before an insert) comes after every other desk's write.
TEST_F(ServerTransactions, AWritersTransactionReadsWhatCommittedWhileItWaitedForTheTurn) {
    use(desk1);
    use(desk2);
    for (const char* lock : {"RU", "RR", "TS"}) {
        SCOPED_TRACE(lock);
        desk1.Lock = lock;
        ASSERT_EQ(desk1.disconnect(), 0);
        ASSERT_EQ(desk1.connect(), 0) << desk1.SQLErrText;
        std::string pid;
        ASSERT_EQ(desk1.select_into("select pg_backend_pid()", {}, {pid}), 0) << desk1.SQLErrText;
        ASSERT_EQ(desk1.rollback(), 0);
        ASSERT_EQ(desk2.execute("update t_sys_system set sys_var_value = '7'"), 0) << desk2.SQLErrText;

        SqlResult begun;
        std::string value;
        std::atomic<bool> read{false};
        std::thread writer([&] {
            begun = desk1.begin_write();
            (void)desk1.select_into("select max(sys_var_value) from t_sys_system", {}, {value});
            read = true;
        });
        const long long until = monotonic_ms() + 60000;
        while (!read &&
               db.rows("select count(*) from pg_stat_activity where wait_event_type = 'Lock' and pid = " + pid) !=
                   Rows{{"1"}} &&
               monotonic_ms() < until)
            usleep(10 * 1000);
        ASSERT_EQ(desk2.commit(), 0) << desk2.SQLErrText;
        writer.join();
        EXPECT_EQ(begun, 0) << begun.error;
        EXPECT_EQ(value, "7");
        EXPECT_EQ(desk1.execute("update t_sys_system set sys_var_value = '0'"), 0) << desk1.SQLErrText;
        EXPECT_EQ(desk1.commit(), 0) << desk1.SQLErrText;
    }
}

// An open transaction fixed its moment long ago: a snapshot asked for inside it begins nothing
// and says so, and the transaction stays its owner's.
TEST_F(ServerTransactions, ASnapshotInsideAnOpenTransactionIsRefused) {
    use(desk1);
    std::string value;
    ASSERT_EQ(desk1.select_into("select max(sys_var_value) from t_sys_system", {}, {value}), 0);
    EXPECT_EQ(desk1.begin_snapshot(), -1);
    EXPECT_EQ(desk1.SQLErrText, kSnapshotInsideTransaction);
    EXPECT_TRUE(desk1.in_transaction());
    ASSERT_EQ(desk1.rollback(), 0);
    EXPECT_EQ(desk1.begin_snapshot(), 0) << desk1.SQLErrText;
    EXPECT_EQ(desk1.rollback(), 0);
}

TEST_F(ServerTransactions, ReadsNeverWaitForAWriter) {
    use(desk1);
    use(desk2);
    ASSERT_EQ(desk1.execute("update t_sys_system set sys_var_value = '1'"), 0);
    std::string value;
    ASSERT_EQ(desk2.select_into("select sys_var_value from t_sys_system", {}, {value}), 0) << desk2.SQLErrText;
    EXPECT_EQ(value, "0");  // the committed row
}

TEST_F(ServerTransactions, WrongPasswordFailsWithTheServersTextAndNoPassword) {
    desk1.DBMS = "PostgreSQL";
    desk1.ServerName = db.server_name;
    desk1.Database = db.database;
    desk1.LogId = testing_support::PostgresCluster::kCashier;
    desk1.LogPass = "WRONG-Pass-123";
    EXPECT_EQ(desk1.connect(), -1);
    EXPECT_NE(desk1.SQLErrText.find("password authentication failed"), std::string::npos) << desk1.SQLErrText;
    EXPECT_EQ(desk1.SQLErrText.find("WRONG-Pass-123"), std::string::npos);

    desk1.LogPass = testing_support::PostgresCluster::kCashierPassword;
    EXPECT_EQ(desk1.connect(), 0) << desk1.SQLErrText;
}

TEST_F(ServerTransactions, ASocketFolderWithAPortReachesTheServerOnThatPort) {
    desk1.DBMS = desk2.DBMS = "PostgreSQL";
    desk1.Database = desk2.Database = db.database;
    desk1.LogId = desk2.LogId = db.log_id;
    desk1.ServerName = db.server_name + ":5432";  // the private server's port
    EXPECT_EQ(desk1.connect(), 0) << desk1.SQLErrText;
    desk2.ServerName = db.server_name + ":5439";
    EXPECT_EQ(desk2.connect(), -1);
    EXPECT_NE(desk2.SQLErrText.find(".s.PGSQL.5439"), std::string::npos) << desk2.SQLErrText;
}

}  // namespace
}  // namespace tollmere
