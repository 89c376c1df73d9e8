// Pre-bills of several front desks at once, as processes on one demo restaurant: each waits
// its turn for the database and for a shared printer, every slip stands whole with its own
// count, and what did not print leaves no trace. Also a writer that holds the database, a port
// another program holds, and a print scheduler that never answers.
#include <sqlite3.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "testing/plain/temp_dir.h"
#include "testing/silent_listener.h"
#include "testing/sqlite_file.h"
#include "tollmere/app/tests/front_desk.h"
#include "tollmere/app/tests/tollmere_run.h"
#include "tollmere/base/charset.h"
#include "tollmere/database/sqlite_backend.h"
#include "tollmere/printing/cups_client.h"
#include "tollmere/system/port_reservation.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProcessResult;
using testing_support::TempDir;

std::string u8(const std::string& gbk) { return tollmere::gbk_to_utf8(gbk); }

void sql(const fs::path& db, const std::string& gbk_sql) {
    sqlite3* handle = nullptr;
    sqlite3_open(db.c_str(), &handle);
    char* error = nullptr;
    const int rc = sqlite3_exec(handle, u8(gbk_sql).c_str(), nullptr, nullptr, &error);
    const std::string text = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(handle);
    if (rc != SQLITE_OK) throw std::runtime_error(text);
}

std::string peek(const fs::path& db, const std::string& query) { return testing_support::sqlite_cells(db, query); }

// The demo restaurant at one front desk: terminals 1 and 3 on receipt printers captured to COM1
// and COM2, both with the default pause between lines left out, and no print scheduler.
struct Restaurant : tollmere_run::FrontDesk {
    fs::path db = dir / "restaurant.db";

    Restaurant() {
        for (const char* file : {"db/schema.sql", "db/demo.sql"})
            sql(db, tollmere::utf8_to_gbk(TempDir::read(fs::path(TEST_SOURCE_DIR) / file)));
        sql(db, "PRAGMA journal_mode=WAL");
        write_profile("DBMS=SQLite\nDatabase=" + db.string() + "\n");
    }
    tollmere_run::StartedRun start(const std::string& parameter, const std::string& name,
                                   const std::map<std::string, std::string>& more = {}) const {
        auto e = env();
        for (const auto& [k, v] : more) e[k] = v;
        return tollmere_run::start_tollmere(run_dir, e, {parameter}, tollmere_run::Stdout::File, name);
    }
    ProcessResult run(const std::string& parameter, const std::map<std::string, std::string>& more = {}) const {
        tollmere_run::StartedRun started = start(parameter, "single", more);
        return tollmere_run::wait_tollmere(started);
    }
    std::string record(const std::string& table) const {
        return peek(db, "select u.int_print, t.ch_state from mesk_u_table u join mesk_bt_table t on t.ch_tableno = "
                        "u.ch_tableno where u.ch_tableno = '" + table + "'");
    }
};

// The slip's time cell changes with the minute it printed in; it is masked for comparing.
std::string masked(std::string slip) {
    const std::string cell = "时间:";
    for (auto at = slip.find(cell); at != std::string::npos; at = slip.find(cell, at + 1))
        slip.replace(at + cell.size(), 11, std::string(11, '#'));
    return slip;
}

std::string numbered(const std::string& slip, int count) {
    std::string out = slip;
    const std::string kind = "预打结账单(1)";
    const auto at = out.find(kind);
    if (at != std::string::npos) out.replace(at, kind.size(), "预打结账单(" + std::to_string(count) + ")");
    return out;
}

// True when `printed` is exactly the expected slips one after another, in any order: no slip
// split by another, none missing, none twice.
bool whole_slips(std::string printed, std::vector<std::string> expected) {
    printed = masked(printed);
    while (!expected.empty()) {
        bool found = false;
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            const std::string slip = masked(*it);
            if (printed.compare(0, slip.size(), slip) == 0) {
                printed.erase(0, slip.size());
                expected.erase(it);
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    return printed.empty();
}

struct Request {
    std::string table;
    int terminal;
    int printer;
};

// Each request's slip printed alone, as the first pre-bill of its table.
std::map<std::string, std::string> reference_slips(const std::vector<Request>& requests) {
    std::map<std::string, std::string> slips;
    for (const Request& r : requests) {
        if (slips.count(r.table)) continue;
        Restaurant alone;
        const ProcessResult run = alone.run(r.table + ",001," + std::to_string(r.terminal));
        EXPECT_EQ(run.status, 0) << run.err;
        slips[r.table] = alone.printer(r.printer);
    }
    return slips;
}

// Starts every request at once; each must print, every table's slips carry 1..n once, whole.
void all_at_once(const std::vector<Request>& requests) {
    const auto slips = reference_slips(requests);
    Restaurant restaurant;
    std::vector<tollmere_run::StartedRun> runs;
    for (std::size_t i = 0; i < requests.size(); ++i)
        runs.push_back(restaurant.start(requests[i].table + ",001," + std::to_string(requests[i].terminal),
                                        "run" + std::to_string(i)));
    for (auto& run : runs) {
        const ProcessResult result = tollmere_run::wait_tollmere(run);
        EXPECT_EQ(result.status, 0) << result.err;
    }
    std::map<int, std::vector<std::string>> expected;  // by printer
    std::map<std::string, int> runs_of;
    for (const Request& r : requests) expected[r.printer].push_back(numbered(slips.at(r.table), ++runs_of[r.table]));
    for (const auto& [printer, expected_slips] : expected)
        EXPECT_TRUE(whole_slips(restaurant.printer(printer), expected_slips)) << "COM" << printer << "\n"
                                                                              << u8(restaurant.printer(printer));
    for (const auto& [table, count] : runs_of)
        EXPECT_EQ(restaurant.record(table), std::to_string(count) + "|P|") << table;
}

TEST(PreBillsAtOnce, TwoTablesOnTwoPrinters) { all_at_once({{"A01", 1, 1}, {"V01", 3, 2}}); }

TEST(PreBillsAtOnce, EightOnOneTable) { all_at_once(std::vector<Request>(8, {"A01", 1, 1})); }

TEST(PreBillsAtOnce, EightOnFourTablesOverTwoPrinters) {
    std::vector<Request> requests;
    for (int round = 0; round < 2; ++round)
        for (const Request& r : std::vector<Request>{{"A01", 1, 1}, {"A02", 1, 1}, {"A03", 3, 2}, {"V01", 3, 2}})
            requests.push_back(r);
    all_at_once(requests);
}

// Another front desk writing: holds the write lock for a while on a connection of its own.
class Writer {
public:
    Writer(const fs::path& db, int hold_ms) {
        sqlite3_open(db.c_str(), &handle_);
        if (sqlite3_exec(handle_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error("the writer cannot lock");
        thread_ = std::thread([this, hold_ms] {
            usleep(useconds_t(hold_ms) * 1000);
            while (!released_) usleep(10 * 1000);
            sqlite3_exec(handle_, "COMMIT", nullptr, nullptr, nullptr);
        });
    }
    // Keeps the lock past the time given, until the object goes.
    void keep_until_destroyed() { released_ = false; }
    ~Writer() {
        released_ = true;
        thread_.join();
        sqlite3_close(handle_);
    }

private:
    sqlite3* handle_ = nullptr;
    std::atomic<bool> released_{true};
    std::thread thread_;
};

TEST(PreBillWaits, ForAWriterThatFinishesWithinTheLockTimeout) {
    Restaurant restaurant;
    ProcessResult run;
    {
        Writer writer(restaurant.db, 3000);
        run = restaurant.run("A01,001,1");
    }
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(restaurant.printer(1).find("预打结账单(1)"), std::string::npos);
    EXPECT_EQ(restaurant.record("A01"), "1|P|");
}

TEST(PreBillWaits, ThenFailsWithTheLockTextAndPrintsNothing) {
    Restaurant restaurant;
    ProcessResult run;
    {
        // Held 8 s, and at any rate until the pre-bill has ended, however slow its start.
        Writer writer(restaurant.db, 8000);
        writer.keep_until_destroyed();
        run = restaurant.run("A01,001,1");
    }
    EXPECT_EQ(run.status, 3);
    EXPECT_GE(run.elapsed_ms, tollmere::SqliteBackend::kLockTimeoutMs);
    EXPECT_EQ(tollmere_run::without_scheduler_line(run.err), u8("修改预打次数失败!") + "database is locked\n");
    EXPECT_EQ(restaurant.printer(1), "");
    EXPECT_EQ(restaurant.record("A01"), "0|1|");
}

TEST(PreBillPort, ThatCannotBeOpenedLeavesCountAndStateAsBefore) {
    Restaurant restaurant;
    sql(restaurant.db, "update mesk_sys_plane set vch_com = 'COM3' where plane = '1'");
    const ProcessResult run = restaurant.run("A01,001,1");
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(tollmere_run::without_scheduler_line(run.err), u8("向指定打印机发送打印任务失败!") + "\n");
    EXPECT_EQ(restaurant.record("A01"), "0|1|");
    EXPECT_EQ(peek(restaurant.db, "select ch_kind, ifnull(dt_opertime, '-') from mesk_bt_table where ch_tableno = 'A01'"),
              "1|-|");
}

TEST(PreBillPort, HeldByAnotherProgramFailsAfterTheWait) {
    Restaurant restaurant;
    const int fd = open((restaurant.dir / "com1.prn").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    const ProcessResult run = restaurant.run("A01,001,1");
    close(fd);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(tollmere_run::without_scheduler_line(run.err), u8("向指定打印机发送打印任务失败!") + "\n");
    EXPECT_GE(run.elapsed_ms, tollmere::PortReservation::kPortWaitMs);
    EXPECT_EQ(restaurant.printer(1), "");
    EXPECT_EQ(restaurant.record("A01"), "0|1|");
}

// A scheduler that never answers counts as having no printers: the port route prints, the
// driver route finds no printer. Either way the run, which lists the printers first, waits for
// it once and says so in one line.
TEST(PreBillScheduler, ThatNeverAnswersIsWaitedForAndReportedOnceOnEveryRoute) {
    struct Case {
        const char* parameter;
        int status;
        const char* text;  // the pre-bill's own text, "" when it printed
    };
    const Case cases[] = {{"A01,001,1", 0, ""}, {"A01,001,2", 3, "指定结帐打印机[前台]失败,请核实该打印机是否正常!\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        Restaurant restaurant;
        testing_support::SilentListener scheduler;
        const ProcessResult run = restaurant.run(c.parameter, {{"CUPS_SERVER", scheduler.address()}});
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(restaurant.printer(1).find("预打结账单(1)") != std::string::npos, c.status == 0);
        // The scheduler's line, then the pre-bill's text and nothing more.
        const std::size_t line_end = run.err.find('\n');
        ASSERT_NE(line_end, std::string::npos) << run.err;
        EXPECT_EQ(run.err.rfind(u8("打印服务"), line_end), 10u) << run.err;
        EXPECT_NE(run.err.substr(0, line_end).find(u8("秒内未应答,没有列出打印机")), std::string::npos) << run.err;
        EXPECT_EQ(run.err.substr(line_end + 1), u8(c.text)) << run.err;
        // Bounded: a generous margin for a loaded machine, far below the scheduler's own minute.
        EXPECT_LT(run.elapsed_ms, tollmere::cups::kSchedulerWaitMs + 20000);
    }
}

}  // namespace
