// The server's tables come from db/schema.sql through the load script: the same tables with the
// same columns in the same order as the embedded schema, and the demo restaurant in them.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <string>
#include <vector>

#include "testing/postgres_cluster.h"
#include "testing/temp_dir.h"
#include "testing/test_database.h"

// Declared here so the spawned load script can be given this process's whole environment, with two
// variables added.
extern char** environ;

namespace {

using testing_support::Contents;
using testing_support::Engine;
using testing_support::TestDatabase;
using Rows = std::vector<std::vector<std::string>>;

// Runs the load script with psql pointed at the private server; its exit status.
int load(const std::string& socket, const std::string& database, const testing_support::TempDir& dir) {
    // The strings live in env_lines while envp holds pointers into them, so env_lines must outlive
    // the posix_spawn call below.
    std::vector<std::string> env_lines;
    for (char** e = environ; *e; ++e) env_lines.push_back(*e);
    // Points psql, as run by the script, at the private server's socket folder and logs it in as
    // postgres.
    env_lines.push_back("PGHOST=" + socket);
    env_lines.push_back("PGUSER=postgres");
    std::vector<char*> envp;
    for (auto& l : env_lines) envp.push_back(l.data());
    // posix_spawn needs both the environment and argument arrays to end with a null pointer.
    envp.push_back(nullptr);
    // The script path comes from the source tree named at build time; the script gets the demo
    // option, the cashier login as desk login, and the database name last.
    std::vector<std::string> args{std::string(TEST_SOURCE_DIR) + "/scripts/postgresql_load.sh", "--demo",
                                  "--desk-login", testing_support::PostgresCluster::kCashier, database};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (dir / "load.log").string();
    // Standard output goes to load.log in the temp folder, truncated each run, and standard error
    // is then made a copy of it, so a failure can show the whole log.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // argv[0] must be a full path, since posix_spawn does not search PATH; rc is nonzero only when
    // the spawn itself fails.
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // -1 means the script never started, which no real exit status 0..255 can be mistaken for.
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A script ended by a signal also gives -1, so only a normal exit with status 0 passes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Builds the schema twice in one temp folder, once in SQLite from the embedded schema and once in
// an empty PostgreSQL database through the load script, then compares them.
TEST(ServerSchema, TheLoadScriptGivesTheEmbeddedTablesColumnByColumnAndTheDemo) {
    testing_support::TempDir dir;
    TestDatabase embedded(Engine::SQLite, dir.path(), Contents::Schema);
    TestDatabase server(Engine::PostgreSQL, dir.path(), Contents::Empty);
    // ASSERT stops the test on a failed load, and the message is the script's log.
    ASSERT_EQ(load(server.server_name, server.database, dir), 0) << testing_support::TempDir::read(dir / "load.log");

    // Lists each column of each SQLite table, ordered by table then by cid, to match the server's
    // ordering by ordinal_position.
    Rows columns = embedded.rows(
        "select m.name, p.name from sqlite_master m, pragma_table_info(m.name) p where m.type = 'table' "
        "order by m.name, p.cid");
    // PostgreSQL folds unquoted names to lower case, so the embedded names are lowered too; the
    // unsigned char cast keeps tolower defined for bytes above 127.
    for (auto& row : columns)
        for (auto& name : row)
            for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    // Keeps an empty embedded schema from passing the comparison against an equally empty server.
    ASSERT_GT(columns.size(), 100u);
    // Only base tables of schema public count, so views and catalogue tables are left out.
    EXPECT_EQ(server.rows("select c.table_name, c.column_name from information_schema.columns c join "
                          "information_schema.tables t using (table_schema, table_name) where c.table_schema = "
                          "'public' and t.table_type = 'BASE TABLE' order by c.table_name, c.ordinal_position"),
              columns);

    // The demo data holds 16 order-dish rows, the highest int_flowid being 16.
    EXPECT_EQ(server.rows("select count(*), max(int_flowid) from mesk_u_orderdish"), (Rows{{"16", "16"}}));
    // identity numbers continue after the loaded rows; the desks' login may write
    server.exec("insert into mesk_u_orderdish (ch_billno) values ('B009')");
    // The insert names no int_flowid, so 17 shows the generator continues from the 16 loaded rows.
    EXPECT_EQ(server.rows("select max(int_flowid) from mesk_u_orderdish"), (Rows{{"17"}}));
    // PostgreSQL returns booleans as text t or f.
    EXPECT_EQ(server.rows("select has_table_privilege('cashier', 'mesk_u_table', 'UPDATE')"), (Rows{{"t"}}));
}

}  // namespace
