// Pre-bill speed, run by hand (build/bin/tollmere_bench); prints figures and never fails on
// time. For a bill of 10 and of 200 dish lines on a generated database it times the whole
// pre-bill (order lines, money, dish-line query, composition, hand-over to COM1, which is a
// plain file here with no pauses) and compares it with the time the same bytes need on a
// 9600-baud line (10 bits a byte). Each run is rolled back, so every run prints the same slip.
// Then front desks at once: the built tollmere executable started for 8 tables on 8 terminals,
// each with its own printer port mapped to a file and the default pause between lines, all at
// the same moment, beside one such pre-bill alone in the same run.
// Given a PostgreSQL database that holds the schema (its rows are replaced),
//   tollmere_bench --server <ServerName> --database <name> [--user <login>]   (PGPASSWORD)
// it measures the same bills there too, beside the embedded figures. A target that fails says
// why on stderr and the rest is still measured (exit status 1 then); the bench's temporary
// folder goes with it however it ends short of a signal.
#include <libpq-fe.h>
#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/plain/process_runner.h"
#include "tollmere/bill/pre_bill.h"
#include "tollmere/database/postgres_backend.h"
#include "tollmere/database/sql_backend.h"
#include "tollmere/datawindow/datastore.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/nvo_external_func.h"
#include "tollmere/layouts/installation_layouts.h"
#include "tollmere/system/platform.h"

namespace fs = std::filesystem;

namespace {

double now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string why = std::string("sqlite: ") + (error ? error : "?");
        sqlite3_free(error);
        throw std::runtime_error(why);
    }
}

// Where the bills are: the embedded file, or a server database.
struct Target {
    std::string dbms = "SQLite";
    std::string server, database, user;
};

// A restaurant with `lines` distinct dishes ordered on table A01 of bill B001, as statements
// both engines take.
std::string restaurant(int lines) {
    std::string sql = "INSERT INTO mesk_sys_plane (plane, vch_cdtflag, vch_com, vch_com_print) VALUES ('1', '1', 'COM1', "
             "'Epson TM-U220');"
             "INSERT INTO mesk_bt_dish_type (ch_typeno, ch_giftflag, num_giftamount, num_giftunit) VALUES ('1', 'Y', "
             "1, 10);"
             "INSERT INTO mesk_bt_table_type (ch_typeno, ch_service_mode, ch_serviceflag, int_rate, ch_low_mode, "
             "num_lowcost) VALUES ('1', '2', 'Y', 10, '1', 100);"
             "INSERT INTO mesk_bt_table (ch_tableno, vch_tablename, ch_typeno, ch_billno, ch_state) VALUES ('A01', "
             "'A01', '1', 'B001', '1');"
             "INSERT INTO mesk_u_master (ch_billno, num_deposit) VALUES ('B001', 20);"
             "INSERT INTO mesk_u_table (ch_billno, ch_tableno, ch_state, dt_operdate, int_person, vch_waiter) VALUES "
             "('B001', 'A01', '1', '2026-12-14 11:30:00', 4, 'W1');";
    for (int i = 1; i <= lines; ++i) {
        const std::string dish = "D" + std::to_string(1000 + i);
        sql += "INSERT INTO mesk_bt_dish (ch_dishno, vch_dishname, ch_seriesno, ch_typeno) VALUES ('" + dish +
                     "', 'Dish number " + std::to_string(i) + "', '10', '1');"
                     "INSERT INTO mesk_u_orderdish (ch_billno, ch_tableno, ch_dishno, num_num, num_back, num_price, "
                     "int_discount) VALUES ('B001', 'A01', '" + dish + "', " + std::to_string(1 + i % 3) + ", 0, " +
                     std::to_string(8 + i % 40) + ", " + (i % 5 ? "100" : "90") + ");";
    }
    return sql;
}

void generate(const fs::path& file, int lines) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    exec(db, read(fs::path(SOURCE_DIR) / "db/schema.sql"));
    exec(db, "BEGIN;" + restaurant(lines) + "COMMIT;");
    sqlite3_close(db);
}

void generate(const Target& t, int lines) {
    // The server is reached as the library reaches it (a folder:port names a socket folder).
    tollmere::ConnectionProfile profile;
    profile.server_name = t.server;
    profile.database = t.database;
    profile.log_id = t.user;
    std::vector<const char*> keys, values;
    const tollmere::PostgresParameters parameters = tollmere::postgres_parameters(profile);
    for (const auto& [k, v] : parameters.keywords) keys.push_back(k.c_str()), values.push_back(v.c_str());
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);  // PGPASSWORD, as libpq reads it
    const std::string sql =
        "BEGIN; TRUNCATE mesk_sys_plane, mesk_bt_dish_type, mesk_bt_table_type, mesk_bt_table, mesk_u_master, "
        "mesk_u_table, mesk_bt_dish, mesk_u_orderdish, mesk_sys_parameter RESTART IDENTITY;" +
        restaurant(lines) + "COMMIT;";
    PGresult* r = PQstatus(conn) == CONNECTION_OK ? PQexec(conn, sql.c_str()) : nullptr;
    const bool done = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    const std::string why = std::string("postgres: ") + (r ? PQresultErrorMessage(r) : PQerrorMessage(conn));
    PQclear(r);
    PQfinish(conn);
    if (!done) throw std::runtime_error(why);
}

struct Figures {
    double median_ms;
    long bytes;
    long statements;  // of one pre-bill
};

Figures measure(const fs::path& dir, int lines, int runs, const Target& target) {
    const fs::path db = dir / ("bill" + std::to_string(lines) + ".db");
    const fs::path com1 = dir / "com1.prn";
    if (target.dbms == "SQLite")
        generate(db, lines);
    else
        generate(target, lines);
    std::ofstream(dir / "Ormbelv4.ini") << "[pos]\nprint_time=0\nprint_time_row=0\nemptyline=0\n";
    std::ofstream(dir / "devices.ini") << "[ports]\nCOM1=" << com1.string() << "\n";

    tollmere::Globals g;
    g.sqlca.DBMS = target.dbms;
    g.sqlca.Database = target.dbms == "SQLite" ? db.string() : target.database;
    g.sqlca.ServerName = target.server;
    g.sqlca.LogId = target.user;
    if (const char* password = std::getenv("PGPASSWORD")) g.sqlca.LogPass = password;
    if (const tollmere::SqlResult connected = g.sqlca.connect(); !connected.ok())
        throw std::runtime_error("connect: " + connected.error);
    tollmere::PlatformOptions options;
    options.devices = tollmere::DeviceMap::from_file(dir / "devices.ini");
    options.atom_folder = dir / "atoms";
    g.create_gvar();
    g.create_gfunc();
    g.gefunc = std::make_unique<tollmere::nvo_external_func>(g, std::make_shared<tollmere::Platform>(std::move(options)));
    g.var().initfile = (dir / "Ormbelv4.ini").string();
    g.var().gds_printfile = std::make_unique<tollmere::DataStore>(tollmere::print_string_layout());
    g.var().gi_prt_len = 40;

    std::vector<double> times;
    long bytes = 0, statements = 0;
    for (int run = 0; run < runs; ++run) {
        std::ofstream(com1, std::ios::trunc).flush();
        const long before = g.sqlca.statements();
        const double start = now_ms();
        const std::string result = tollmere::f_wf_print_bill(g, tollmere::Text(std::string("A01")),
                                                             tollmere::Text(std::string("001")),
                                                             tollmere::Text(std::string("B001")),
                                                             tollmere::Text(std::string("1")));
        times.push_back(now_ms() - start);
        statements = g.sqlca.statements() - before;
        (void)g.sqlca.rollback();  // the run is over either way; the next one begins afresh
        if (!result.empty()) throw std::runtime_error("pre-bill failed");
        bytes = long(fs::file_size(com1));
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], bytes, statements};
}

// Eight tables T1..T8 on bills B1..B8, each with `lines` dishes, and terminals 1..8 with a
// receipt printer each on COM1..COM8.
void generate_floor(const fs::path& file, int lines) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    exec(db, read(fs::path(SOURCE_DIR) / "db/schema.sql"));
    exec(db, "BEGIN;"
             "INSERT INTO mesk_bt_table_type (ch_typeno, ch_service_mode, ch_serviceflag, int_rate, ch_low_mode, "
             "num_lowcost) VALUES ('1', '2', 'Y', 10, '1', 100);");
    for (int i = 1; i <= lines; ++i)
        exec(db, "INSERT INTO mesk_bt_dish (ch_dishno, vch_dishname, ch_seriesno) VALUES ('D" + std::to_string(i) +
                     "', 'Dish number " + std::to_string(i) + "', '10');");
    for (int t = 1; t <= 8; ++t) {
        const std::string n = std::to_string(t);
        exec(db, "INSERT INTO mesk_sys_plane (plane, vch_cdtflag, vch_com, vch_com_print) VALUES ('" + n + "', '1', 'COM" +
                     n + "', 'Epson TM-U220');"
                     "INSERT INTO mesk_bt_table (ch_tableno, vch_tablename, ch_typeno, ch_billno, ch_state) VALUES ('T" +
                     n + "', 'T" + n + "', '1', 'B" + n + "', '1');"
                     "INSERT INTO mesk_u_master (ch_billno, num_deposit) VALUES ('B" + n + "', 0);"
                     "INSERT INTO mesk_u_table (ch_billno, ch_tableno, ch_state, dt_operdate, int_person) VALUES ('B" +
                     n + "', 'T" + n + "', '1', '2026-12-14 11:30:00', 4);");
        for (int i = 1; i <= lines; ++i)
            exec(db, "INSERT INTO mesk_u_orderdish (ch_billno, ch_tableno, ch_dishno, num_num, num_back, num_price, "
                     "int_discount) VALUES ('B" + n + "', 'T" + n + "', 'D" + std::to_string(i) + "', 1, 0, 12, 100);");
    }
    exec(db, "COMMIT;");
    sqlite3_close(db);
}

struct Batch {
    double elapsed_ms;
    int failed;  // runs that did not print
};

// Starts the pre-bills of tables `first`..`last` (table n on terminal n) at once and waits
// until the last has finished. What they wrote to stderr follows on the bench's own.
Batch pre_bills_at_once(const fs::path& run_dir, const std::map<std::string, std::string>& env, int first, int last) {
    const std::string exe = (fs::path(BINARY_DIR) / "bin" / "tollmere").string();
    const double start = now_ms();
    std::vector<std::unique_ptr<testing_support::Process>> runs;
    try {
        for (int t = first; t <= last; ++t)
            runs.push_back(std::make_unique<testing_support::Process>(
                exe, std::vector<std::string>{"T" + std::to_string(t) + ",001," + std::to_string(t)}, run_dir, env,
                "table" + std::to_string(t)));
    } catch (const std::exception& e) {
        // The runs already started end with their Process objects.
        throw std::runtime_error(e.what());
    }
    int failed = 0;
    std::string errors;
    for (auto& run : runs) {
        const testing_support::ProcessResult result = run->wait();
        if (result.status != 0) ++failed;
        errors += result.err;
    }
    const double elapsed = now_ms() - start;
    std::fputs(errors.c_str(), stderr);
    return {elapsed, failed};
}

void front_desks_at_once(const fs::path& dir) {
    constexpr int kLines = 20;  // about 30 printed lines: some 3 s at the default pause
    const fs::path floor = dir / "floor";
    const fs::path run_dir = floor / "run";
    fs::create_directories(run_dir);
    generate_floor(floor / "restaurant.db", kLines);
    std::ofstream(floor / "registry.ini") << "[HKEY_LOCAL_MACHINE\\Software\\Ostrel\\Ormbel\\4.0\\SQLCA]\nDBMS=SQLite\n"
                                          << "Database=" << (floor / "restaurant.db").string() << "\n";
    fs::permissions(floor / "registry.ini", fs::perms::owner_read | fs::perms::owner_write);
    std::ofstream(run_dir / "Ormbelv4.ini") << "[pos]\nprt_len=40\n";  // the default pauses
    std::ofstream ports(floor / "devices.ini");
    ports << "[ports]\n";
    for (int t = 1; t <= 8; ++t) ports << "COM" << t << "=" << (floor / ("com" + std::to_string(t) + ".prn")).string() << "\n";
    ports.close();

    // Process leaves DISPLAY and WAYLAND_DISPLAY out: a pre-bill opens no window.
    const std::map<std::string, std::string> env{{"TOLLMERE_REGISTRY", (floor / "registry.ini").string()},
                                                 {"TOLLMERE_DEVICES", (floor / "devices.ini").string()},
                                                 {"TOLLMERE_DEVELOPMENT", "1"},
                                                 {"CUPS_SERVER", (floor / "no-scheduler.sock").string()}};

    const Batch alone = pre_bills_at_once(run_dir, env, 1, 1);
    const Batch eight = pre_bills_at_once(run_dir, env, 1, 8);
    std::printf("\nfront desks at once: %d dish lines a slip, each terminal its own port (a file), default pauses\n",
                kLines);
    std::printf("%-26s %10s %8s\n", "", "ms", "failed");
    std::printf("%-26s %10.0f %8d\n", "one pre-bill alone", alone.elapsed_ms, alone.failed);
    std::printf("%-26s %10.0f %8d\n", "8 tables at once", eight.elapsed_ms, eight.failed);
    std::printf("%-26s %10.2f\n", "ratio", eight.elapsed_ms / alone.elapsed_ms);
    std::printf("goal: all 8 print, together in at most 1.5 times one alone\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Target> targets{Target{}};
    Target server{"PostgreSQL", "", "", ""};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        std::string* field = option == "--server" ? &server.server : option == "--database" ? &server.database
                             : option == "--user"                  ? &server.user
                                                                   : nullptr;
        if (!field) {
            std::fprintf(stderr, "usage: tollmere_bench [--server S --database D [--user U]]\n");
            return 2;
        }
        *field = argv[i + 1];
    }
    if (!server.database.empty()) targets.push_back(server);

    const fs::path dir = fs::temp_directory_path() / ("tollmere_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct RemovedAtEnd {
        const fs::path& dir;
        ~RemovedAtEnd() {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    } removed{dir};
    bool all = true;
    auto attempt = [&all](const char* what, const auto& step) {
        try {
            step();
        } catch (const std::exception& e) {
            std::fflush(stdout);
            std::fprintf(stderr, "%s: %s\n", what, e.what());
            all = false;
        }
    };
    std::printf("pre-bill on a generated database, COM1 a file, no pauses (median of 21 runs)\n");
    std::printf("%-11s %6s %8s %12s %14s %8s %12s %11s\n", "engine", "lines", "bytes", "pre-bill ms", "9600-baud ms",
                "share", "ms per line", "statements");
    for (const Target& target : targets) {
        attempt(target.dbms.c_str(), [&] {
            for (int lines : {10, 200}) {
                const Figures f = measure(dir, lines, 21, target);
                const double wire_ms = f.bytes * 10.0 / 9600.0 * 1000.0;
                std::printf("%-11s %6d %8ld %12.2f %14.1f %7.2f%% %12.3f %11ld\n", target.dbms.c_str(), lines,
                            f.bytes, f.median_ms, wire_ms, 100.0 * f.median_ms / wire_ms, f.median_ms / lines,
                            f.statements);
            }
        });
    }
    std::printf("goal: under 5%% of the wire time for both sizes and engines, the cost per line about the same,\n"
                "and as many statements for 200 lines as for 10\n");
    attempt("front desks", [&] { front_desks_at_once(dir); });
    return all ? 0 : 1;
}
