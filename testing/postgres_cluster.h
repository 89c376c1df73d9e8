// A private PostgreSQL server for tests: its own cluster (initdb, pg_ctl of the installed
// server) in a folder of its own, reached only through a Unix socket there (no TCP at all),
// run as the unprivileged user "nobody" when the tests run as root. It holds three template
// databases made from db/: the server objects alone, the schema, the schema with the demo
// restaurant. The login "cashier" needs its password; every other login is trusted.
// One cluster serves a whole ctest run (started and stopped by the fixture tests of
// testing/CMakeLists.txt); a test binary run by hand starts its own for the process, and a test
// that stops its server (SIGSTOP) has one of its own.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "testing/plain/temp_dir.h"

namespace testing_support {

class PostgresCluster {
public:
    static constexpr const char* kCashier = "cashier";
    static constexpr const char* kCashierPassword = "Desk-Pass-4711";

    // Empty when a server can be started on this machine, otherwise the reason it cannot.
    static std::string unavailable_reason();

    // Makes and starts a cluster in `dir` (which must not exist yet). Throws with the server's
    // log when it does not start.
    static void create(const std::filesystem::path& dir);
    // Stops the cluster in `dir` at once and removes the folder; nothing when there is none.
    static void destroy(const std::filesystem::path& dir);
    // Sends a signal to the server of the cluster in `dir` and to every process it started.
    static void signal_server(const std::filesystem::path& dir, int number);

    // The cluster of this test run: the ctest one when it runs, else one for this process.
    // Throws in a ctest case that does not require the postgres fixture.
    static const PostgresCluster& shared();

    const std::string& socket_dir() const { return socket_dir_; }
    // A libpq connection string for a database as the cluster's superuser.
    std::string conninfo(const std::string& database = "postgres") const;
    // Runs statements (UTF-8) on a database as the superuser; throws with the server's text.
    void exec(const std::string& database, const std::string& sql) const;

    explicit PostgresCluster(std::string socket_dir) : socket_dir_(std::move(socket_dir)) {}

private:
    std::string socket_dir_;
};

// The folder of the shared cluster of this build's ctest run.
std::filesystem::path shared_cluster_dir();

// A cluster made for one test or process in a temporary folder, stopped and removed when the
// object goes (not by a forked child, which shares it).
class OwnPostgresCluster {
public:
    OwnPostgresCluster();
    ~OwnPostgresCluster();
    OwnPostgresCluster(const OwnPostgresCluster&) = delete;
    OwnPostgresCluster& operator=(const OwnPostgresCluster&) = delete;

    const PostgresCluster& cluster() const { return cluster_; }
    // SIGSTOP makes a server that no longer answers, SIGCONT lets it run again (the destructor
    // lets it run before it stops it).
    void signal(int number) const { PostgresCluster::signal_server(dir_, number); }

private:
    TempDir temp_;
    std::filesystem::path dir_;
    pid_t owner_;
    PostgresCluster cluster_;
};

}  // namespace testing_support
