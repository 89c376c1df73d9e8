// The server's tables come from db/schema.sql through the load script: the same tables with the
// same columns in the same order as the embedded schema, and the demo restaurant in them. On
// both engines every numeric column holds numbers only.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "testing/plain/process_runner.h"
#include "testing/postgres_cluster.h"
#include "testing/plain/temp_dir.h"
#include "testing/test_database.h"

namespace {

using testing_support::Contents;
using testing_support::Engine;
using testing_support::TestDatabase;
using Rows = std::vector<std::vector<std::string>>;

// Runs the load script with psql pointed at the private server, to its end.
testing_support::ProcessResult load(const std::string& socket, const std::string& database,
                                    const testing_support::TempDir& dir,
                                    const std::string& login = testing_support::PostgresCluster::kCashier) {
    return testing_support::Process(std::string(TEST_SOURCE_DIR) + "/scripts/postgresql_load.sh",
                                    {"--demo", "--desk-login", login, database}, dir.path(),
                                    {{"PGHOST", socket}, {"PGUSER", "postgres"}}, "load", {})
        .wait();
}

// Every base table of the database with its number of rows, and the objects the load makes.
Rows contents(TestDatabase& server) {
    Rows all;
    for (const auto& table : server.rows("select table_name from information_schema.tables where table_schema = "
                                         "'public' and table_type = 'BASE TABLE' order by table_name"))
        all.push_back({table[0], server.rows("select count(*) from " + table[0])[0][0]});
    for (const auto& row : server.rows("select count(*) from pg_proc where proname in ('datediff', 'tsql_like')"))
        all.push_back({"functions", row[0]});
    return all;
}

TEST(ServerSchema, TheLoadScriptGivesTheEmbeddedTablesColumnByColumnAndTheDemo) {
    testing_support::TempDir dir;
    TestDatabase embedded(Engine::SQLite, dir.path(), Contents::Schema);
    TestDatabase server(Engine::PostgreSQL, dir.path(), Contents::Empty);
    const testing_support::ProcessResult loaded = load(server.server_name, server.database, dir);
    ASSERT_EQ(loaded.status, 0) << loaded.out << loaded.err;

    Rows columns = embedded.rows(
        "select m.name, p.name from sqlite_master m, pragma_table_info(m.name) p where m.type = 'table' "
        "order by m.name, p.cid");
    for (auto& row : columns)
        for (auto& name : row)
            for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_GT(columns.size(), 100u);
    EXPECT_EQ(server.rows("select c.table_name, c.column_name from information_schema.columns c join "
                          "information_schema.tables t using (table_schema, table_name) where c.table_schema = "
                          "'public' and t.table_type = 'BASE TABLE' order by c.table_name, c.ordinal_position"),
              columns);

    EXPECT_EQ(server.rows("select count(*), max(int_flowid) from mesk_u_orderdish"), (Rows{{"16", "16"}}));
    // identity numbers continue after the loaded rows; the desks' login may write
    server.exec("insert into mesk_u_orderdish (ch_billno) values ('B009')");
    EXPECT_EQ(server.rows("select max(int_flowid) from mesk_u_orderdish"), (Rows{{"17"}}));
    EXPECT_EQ(server.rows("select has_table_privilege('cashier', 'mesk_u_table', 'UPDATE')"), (Rows{{"t"}}));
}

// The desks' login made without a prompt: its password from a file the script is told of (or a
// variable), never an argument; the server gets a SCRAM verifier of that password, and a second
// load with another password sets that one.
TEST(ServerSchema, TheLoadScriptMakesTheDeskLoginWithAPasswordFromAFile) {
    testing_support::TempDir dir;
    TestDatabase server(Engine::PostgreSQL, dir.path(), Contents::Empty);
    const std::string login = "desk_" + std::to_string(::getpid());
    struct Cleanup {
        TestDatabase& server;
        std::string login;
        ~Cleanup() {
            try {
                server.exec("DROP OWNED BY " + login + "; DROP ROLE IF EXISTS " + login);
            } catch (...) {
            }
        }
    } cleanup{server, login};
    // The stored verifier checked against a password the way the server checks a login.
    const auto verifies = [&](const std::string& password) {
        const Rows stored = server.rows("select rolcanlogin, rolpassword from pg_authid where rolname = '" + login + "'");
        if (stored.size() != 1 || stored[0][0] != "t") return false;
        const std::string check =
            "import base64,hashlib,hmac,os\n"
            "v=os.environ['VERIFIER'];m,rest=v.split('$',1);it_salt,keys=rest.split('$');it,salt=it_salt.split(':')\n"
            "stored=keys.split(':')[0];s=hashlib.pbkdf2_hmac('sha256',os.environ['PASSWORD'].encode(),"
            "base64.b64decode(salt),int(it))\n"
            "c=hmac.new(s,b'Client Key','sha256').digest()\n"
            "raise SystemExit(0 if m=='SCRAM-SHA-256' and base64.b64encode(hashlib.sha256(c).digest()).decode()==stored "
            "else 1)\n";
        return testing_support::Process("/usr/bin/python3", {"-c", check}, dir.path(),
                                        {{"VERIFIER", stored[0][1]}, {"PASSWORD", password}}, "verify", {})
                   .wait()
                   .status == 0;
    };
    const auto load_with = [&](const std::map<std::string, std::string>& extra, const std::vector<std::string>& args) {
        std::map<std::string, std::string> env{{"PGHOST", server.server_name}, {"PGUSER", "postgres"}};
        env.insert(extra.begin(), extra.end());
        std::vector<std::string> all{"--desk-login", login};
        all.insert(all.end(), args.begin(), args.end());
        all.push_back(server.database);
        return testing_support::Process(std::string(TEST_SOURCE_DIR) + "/scripts/postgresql_load.sh", all, dir.path(),
                                        env, "load", {})
            .wait();
    };

    const auto file = dir.write("desk.pw", "Fir$t 'pass' \\n\n");
    const testing_support::ProcessResult made = load_with({}, {"--desk-password-file", file.string()});
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    EXPECT_TRUE(verifies("Fir$t 'pass' \\n"));
    EXPECT_FALSE(verifies("Fir$t 'pass' \\n\n"));
    EXPECT_EQ(server.rows("select has_table_privilege('" + login + "', 'mesk_u_table', 'UPDATE')"), (Rows{{"t"}}));

    const testing_support::ProcessResult changed = load_with({{"DESK_LOGIN_PASSWORD", "second-Pass"}}, {});
    ASSERT_EQ(changed.status, 0) << changed.out << changed.err;
    EXPECT_TRUE(verifies("second-Pass"));

    dir.write("empty.pw", "\n");
    EXPECT_NE(load_with({}, {"--desk-password-file", (dir / "empty.pw").string()}).status, 0);
    EXPECT_TRUE(verifies("second-Pass")) << "a refused load changes no password";
}

// A second load finds everything there and changes nothing, saying so; a site's own rows keep
// the demo out, naming the tables that hold them; and a load that fails part way (a desk login
// the server does not know, refused at the very end) leaves the database as it was.
TEST(ServerSchema, TheLoadScriptRunAgainChangesNothingAndAFailedLoadLeavesNothing) {
    testing_support::TempDir dir;
    TestDatabase server(Engine::PostgreSQL, dir.path(), Contents::Empty);
    const Rows empty = contents(server);
    const testing_support::ProcessResult refused = load(server.server_name, server.database, dir, "no_such_login");
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.err.find("no_such_login"), std::string::npos) << refused.err;
    EXPECT_EQ(contents(server), empty) << "nothing of a failed load stays";
    EXPECT_EQ(empty.size(), 1u) << "no table before the load";

    const testing_support::ProcessResult first = load(server.server_name, server.database, dir);
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    EXPECT_EQ(first.out, "loaded into " + server.database + "\n");
    const Rows loaded = contents(server);
    ASSERT_GT(loaded.size(), 20u);

    const testing_support::ProcessResult second = load(server.server_name, server.database, dir);
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    EXPECT_EQ(contents(server), loaded);
    EXPECT_NE(second.out.find("nothing loaded: " + server.database), std::string::npos) << second.out;
    EXPECT_EQ(second.err, "");
    EXPECT_EQ(server.rows("select count(*) from mesk_sys_plane"), (Rows{{"3"}}));

    TestDatabase site(Engine::PostgreSQL, dir.path(), Contents::Empty);
    site.exec("create table mesk_sys_company (ch_branchno varchar(4)); insert into mesk_sys_company values ('0900')");
    const testing_support::ProcessResult own = load(site.server_name, site.database, dir);
    ASSERT_EQ(own.status, 0) << own.out << own.err;
    EXPECT_EQ(own.out, "demo rows not loaded: " + site.database + " already holds rows in mesk_sys_company\nloaded into " +
                           site.database + "\n");
    EXPECT_EQ(site.rows("select ch_branchno from mesk_sys_company"), (Rows{{"0900"}}));
    EXPECT_EQ(site.rows("select count(*) from mesk_sys_plane"), (Rows{{"0"}}));
}

// Every numeric column of the schema, on each engine: a text that holds no number is refused
// when written, a number written as text is stored as the number, and NULL stays allowed.
TEST(ServerSchema, NumericColumnsTakeNumbersOnly) {
    testing_support::TempDir dir;
    TestDatabase embedded(Engine::SQLite, dir.path(), Contents::Schema);
    // table, column, type, NOT NULL, without a default, part of the primary key
    const Rows columns = embedded.rows(
        "select m.name, p.name, p.type, p.\"notnull\", p.dflt_value is null, p.pk from sqlite_master m, "
        "pragma_table_info(m.name) p where m.type = 'table' order by m.name, p.cid");
    for (Engine engine : testing_support::kEngines) {
        SCOPED_TRACE(testing_support::engine_name(engine));
        TestDatabase db(engine, dir.path(), Contents::Schema);
        int key = 0;
        int checked = 0;
        for (const auto& column : columns) {
            const std::string& table = column[0];
            const std::string& name = column[1];
            if ((column[2] != "REAL" && column[2] != "INTEGER") || column[5] != "0") continue;
            SCOPED_TRACE(table + "." + name);
            // The row's other NOT NULL and key texts get a value of their own (two bytes fit every key).
            auto insert = [&](const std::string& value) {
                std::string names, values;
                for (const auto& other : columns)
                    if (other[0] == table && other[1] != name && (other[3] == "1" || other[5] != "0") &&
                        other[4] == "1" && other[2] != "INTEGER") {
                        names += other[1] + ", ";
                        values += "'" + std::to_string(++key % 100) + "', ";
                    }
                return "insert into " + table + " (" + names + name + ") values (" + values + value + ");";
            };
            EXPECT_THROW(db.exec(insert("'12x'")), std::runtime_error);
            // Only a number compares equal to 12 there; NULL goes in where the column allows it.
            EXPECT_EQ(db.rows("delete from " + table + ";" + insert("'12'") + (column[3] == "0" ? insert("NULL") : "") +
                              "select count(*) from " + table + " where " + name + " = 12"),
                      (Rows{{"1"}}));
            ++checked;
        }
        EXPECT_GT(checked, 35);
    }
}

}  // namespace
