/*
 * Builds, starts, signals and tears down a throwaway PostgreSQL cluster that listens only on a
 * Unix socket folder, and runs SQL on it through libpq. create runs initdb, rewrites the
 * authentication and server settings, starts the server with pg_ctl, then fills three databases.
 * destroy stops the server immediately and deletes the folder. As root, server programs go through
 * runuser as the unprivileged account and the folders are handed to it. shared uses the ctest
 * run's cluster when its socket answers, otherwise starts one for the process.
 */
#include "testing/postgres_cluster.h"

#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "testing/plain/process_runner.h"
#include "testing/plain/temp_dir.h"

namespace testing_support {
namespace fs = std::filesystem;
namespace {

constexpr const char* kSuperuser = "postgres";
constexpr const char* kUnprivileged = "nobody";
constexpr int kStartSeconds = 60;

// The newest installed server's programs folder, or "".
fs::path server_bin() {
    // Folder names are read as major versions: with 14 and 16 both holding initdb and pg_ctl,
    // 16/bin wins. A missing /usr/lib/postgresql leaves the loop empty and the result empty.
    fs::path best;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        fs::path bin = e.path() / "bin";
        if (!fs::exists(bin / "initdb") || !fs::exists(bin / "pg_ctl")) continue;
        if (best.empty() || std::stoi(e.path().filename().string()) > std::stoi(best.parent_path().filename().string()))
            best = bin;
    }
    return best;
}

fs::path runuser() {
    // The first runuser in this order that is executable is used.
    for (const char* p : {"/usr/sbin/runuser", "/sbin/runuser", "/usr/bin/runuser"})
        if (access(p, X_OK) == 0) return p;
    return {};
}

bool as_root() { return geteuid() == 0; }

// Runs a program in `dir` (as the unprivileged user when we are root), its stdout and stderr in
// `dir`/<name>.out and .err; throws with that output when it fails. Returns its stdout.
std::string run(const fs::path& program, const std::vector<std::string>& args, const fs::path& dir,
                const std::string& name, bool unprivileged) {
    std::vector<std::string> all;
    // As root the command becomes runuser -u nobody -- program args, and runuser is what gets
    // started; otherwise the program gets the arguments directly.
    if (unprivileged && as_root()) all = {"-u", kUnprivileged, "--", program.string()};
    all.insert(all.end(), args.begin(), args.end());
    const fs::path started = unprivileged && as_root() ? runuser() : program;
    const ProcessResult result = Process(started, all, dir, {}, name, {}).wait();
    if (result.status != 0)
        throw std::runtime_error(program.filename().string() + " failed:\n" + result.out + result.err);
    return result.out;
}

void give_to_server_user(const fs::path& path) {
    // Without root, the files already belong to the user the server runs as.
    if (!as_root()) return;
    passwd* pw = getpwnam(kUnprivileged);
    if (!pw || chown(path.c_str(), pw->pw_uid, pw->pw_gid) != 0)
        throw std::runtime_error("cannot hand " + path.string() + " to " + kUnprivileged);
}

void append(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::app);
    out << text;
}

std::string source_file(const std::string& name) { return TempDir::read(fs::path(TEST_SOURCE_DIR) / name); }

// The generated PostgreSQL schema, as a site gets it.
std::string generated_schema(const fs::path& dir) {
    // Runs as the current user even when root; the script's stdout is the schema SQL handed back.
    return run("/usr/bin/python3", {(fs::path(TEST_SOURCE_DIR) / "scripts/postgresql_schema.py").string(),
                                    (fs::path(TEST_SOURCE_DIR) / "db/schema.sql").string()},
               dir, "schema.pg", false);
}

bool answers(const std::string& socket_dir) {
    const char* keys[] = {"host", "dbname", "user", nullptr};
    const char* values[] = {socket_dir.c_str(), "postgres", kSuperuser, nullptr};
    // A host that is a folder makes libpq connect through the Unix socket in it. Only PQPING_OK, a
    // server accepting connections, counts as answering.
    return PQpingParams(keys, values, 0) == PQPING_OK;
}

}  // namespace

std::string PostgresCluster::unavailable_reason() {
    // The checks go from what every run needs to what only root needs: the programs, then runuser,
    // then the unprivileged account.
    if (server_bin().empty()) return "no PostgreSQL server under /usr/lib/postgresql (make deps installs it)";
    if (as_root() && runuser().empty()) return "runuser is missing: the server cannot run as root";
    if (as_root() && !getpwnam(kUnprivileged)) return std::string("no user ") + kUnprivileged;
    return "";
}

void PostgresCluster::create(const fs::path& dir) {
    if (std::string why = unavailable_reason(); !why.empty()) throw std::runtime_error(why);
    fs::path bin = server_bin();
    fs::create_directories(dir);
    // Access is cut to the owner before the folder is handed over, so as root only the server user
    // gets in.
    fs::permissions(dir, fs::perms::owner_all);
    give_to_server_user(dir);
    fs::path data = dir / "data", socket = dir / "socket", log = dir / "server.log";
    fs::create_directory(socket);
    give_to_server_user(socket);
    // Trust authentication and a fixed superuser name let every later step connect without a
    // password.
    run(bin / "initdb", {"-D", data.string(), "-U", kSuperuser, "-A", "trust", "-E", "UTF8", "--locale=C",
                         "--no-sync"},
        dir, "initdb", true);
    // The cashier login must give its password; everything else on this private socket is trusted.
    std::ofstream(data / "pg_hba.conf", std::ios::trunc)
        << "local all " << kCashier << " scram-sha-256\nlocal all all trust\n";
    // An empty listen_addresses turns off TCP, leaving the socket folder as the only way in.
    // fsync, synchronous_commit and full_page_writes are turned off for speed.
    append(data / "postgresql.conf", "\nlisten_addresses = ''\nunix_socket_directories = '" + socket.string() +
                                         "'\nfsync = off\nsynchronous_commit = off\nfull_page_writes = off\n"
                                         "max_connections = 300\n");
    // In the rewritten pg_hba.conf the cashier line comes first, because PostgreSQL applies the
    // first matching line; cashier never falls through to trust.
    give_to_server_user(data / "pg_hba.conf");
    // With -w and -t, pg_ctl waits up to kStartSeconds for startup and fails otherwise. The ping
    // after it adds the server log to the error.
    run(bin / "pg_ctl", {"-D", data.string(), "-l", log.string(), "-w", "-t", std::to_string(kStartSeconds), "start"},
        dir, "pg_ctl", true);
    if (!answers(socket.string())) throw std::runtime_error("the server does not answer:\n" + TempDir::read(log));

    PostgresCluster c(socket.string());
    // The role exists before the databases so each script's trailing grants can name it.
    c.exec("postgres", std::string("CREATE ROLE ") + kCashier + " LOGIN PASSWORD '" + kCashierPassword + "'");
    const std::string grants = std::string("GRANT ALL ON ALL TABLES IN SCHEMA public TO ") + kCashier +
                               "; GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO " + kCashier + ";";
    c.exec("postgres", "CREATE DATABASE tollmere_empty");
    // The grants are appended to each script so they cover the tables and sequences that script
    // has just made.
    c.exec("tollmere_empty", source_file("db/postgresql/server_objects.sql") + grants);
    c.exec("postgres", "CREATE DATABASE tollmere_schema");
    c.exec("tollmere_schema", generated_schema(dir) + grants);
    // Copying tollmere_schema as a template carries its tables and grants along, so only the demo
    // data needs loading.
    c.exec("postgres", "CREATE DATABASE tollmere_demo TEMPLATE tollmere_schema");
    c.exec("tollmere_demo", source_file("db/demo.sql") + source_file("db/postgresql/after_data.sql"));
}

void PostgresCluster::destroy(const fs::path& dir) {
    // Without postmaster.pid there is no server to stop, and pg_ctl is skipped.
    if (!fs::exists(dir / "data" / "postmaster.pid")) {
        std::error_code ec;
        fs::remove_all(dir, ec);
        return;
    }
    fs::path bin = server_bin();
    try {
        // Immediate mode skips a clean shutdown; the folder is deleted right after either way.
        run(bin / "pg_ctl", {"-D", (dir / "data").string(), "-m", "immediate", "-w", "stop"}, dir, "pg_ctl-stop", true);
    } catch (const std::exception&) {
        // a server that is already gone leaves nothing to stop
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

std::string PostgresCluster::conninfo(const std::string& database) const {
    // Values are single-quoted in libpq's key='value' form; the superuser needs no password under
    // the trust rule.
    return "host='" + socket_dir_ + "' dbname='" + database + "' user='" + kSuperuser + "'";
}

void PostgresCluster::exec(const std::string& database, const std::string& sql) const {
    // Each call opens and closes its own connection, so no session state carries over between
    // calls.
    PGconn* conn = PQconnectdb(conninfo(database).c_str());
    std::string error;
    if (PQstatus(conn) != CONNECTION_OK) {
        error = PQerrorMessage(conn);
    } else {
        // libpq runs a multi-statement string in one PQexec as a single transaction, so a failing
        // statement undoes the earlier ones in the same call.
        PGresult* r = PQexec(conn, sql.c_str());
        ExecStatusType s = PQresultStatus(r);
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) error = PQresultErrorMessage(r);
        PQclear(r);
    }
    PQfinish(conn);
    // The message was copied into a std::string because PQclear and PQfinish free the text it came
    // from.
    if (!error.empty()) throw std::runtime_error("postgres: " + error);
}

fs::path shared_cluster_dir() { return TEST_PG_DIR; }

void PostgresCluster::signal_server(const fs::path& dir, int number) {
    // The first line of postmaster.pid holds the server's process id.
    std::ifstream pid_file(dir / "data" / "postmaster.pid");
    pid_t server = 0;
    if (!(pid_file >> server) || server <= 0) throw std::runtime_error("no server runs in " + dir.string());
    // The server first, so that it starts nothing new while its processes get the signal.
    std::vector<pid_t> processes{server};
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        // Only the numeric entries of /proc are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // /proc/<pid>/stat: pid (command) state parent ...; the command may hold blanks
        const std::string stat = TempDir::read(entry.path() / "stat");
        // Searching from the end for ')' copes with a command holding blanks or parentheses. For
        // "812 (postgres: walwriter ) S 800 ...", the rest is " S 800 ...", giving state S and
        // parent 800.
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        // Only the server's direct children are collected.
        if (rest >> state >> parent && parent == server) processes.push_back(std::stoi(name));
    }
    for (pid_t p : processes)
        if (kill(p, number) != 0 && p == server) throw std::runtime_error("cannot signal the server");
}

// Members are built in declaration order, so temp_ exists before dir_ is taken from it. owner_
// records the creating process for the destructor.
OwnPostgresCluster::OwnPostgresCluster() : dir_(temp_ / "pg"), owner_(getpid()), cluster_((dir_ / "socket").string()) {
    // Adding search rights for group and others lets the unprivileged server user reach pg inside
    // the temp folder.
    fs::permissions(temp_.path(), fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    PostgresCluster::create(dir_);
}

OwnPostgresCluster::~OwnPostgresCluster() {
    // A forked child shares the cluster and leaves it running for its parent.
    if (getpid() != owner_) return;
    try {
        // A stopped server would not act on pg_ctl's stop signal, so it is woken first.
        signal(SIGCONT);
    } catch (const std::exception&) {
        // a server that is gone needs no waking
    }
    PostgresCluster::destroy(dir_);
}

const PostgresCluster& PostgresCluster::shared() {
    // Never destroyed: test databases made in static objects still drop themselves at exit.
    static const PostgresCluster* cluster = [] {
        // If this initializer throws, the static stays uninitialized and a later call tries again.
        if (std::getenv("TEST_WITHOUT_POSTGRES"))
            throw std::runtime_error("this test uses the PostgreSQL test server, but its ctest case does not "
                                     "require the postgres fixture: mark its folder_tests SERVER");
        fs::path socket = shared_cluster_dir() / "socket";
        // An answering ctest cluster is used as is; it is neither started nor stopped here.
        if (answers(socket.string())) return new PostgresCluster(socket.string());
        // Made only when no shared cluster answers. As a function-local static it is destroyed at
        // normal exit, which stops and removes its server.
        static OwnPostgresCluster own;
        return new PostgresCluster(own.cluster());
    }();
    return *cluster;
}

}  // namespace testing_support
