// A globals context on a fake clock with captured message boxes, and a real SQLite file made
// from db/schema.sql in the test's own folder. peek() reads through a second connection, so it
// sees only what sqlca has committed.
#pragma once

#include <sqlite3.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cctype>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/temp_dir.h"
#include "tollmere/frame/globals.h"
#include "tollmere/runtime/charset.h"
#include "tollmere/runtime/clock.h"
#include "tollmere/runtime/message_sink.h"
#include "tollmere/runtime/runtime.h"
#include "tollmere/runtime/tests/print_text.h"

namespace frame_test {

// Runs GBK statements on a database file through its own connection; rows come back GBK,
// NULL as "<null>".
class Peek {
public:
    explicit Peek(const std::filesystem::path& file) : file_(file) {}

    void exec(const std::string& gbk_sql) const {
        sqlite3* db = open();
        char* err = nullptr;
        int rc = sqlite3_exec(db, tollmere::gbk_to_utf8(gbk_sql).c_str(), nullptr, nullptr, &err);
        std::string msg = err ? err : "";
        sqlite3_free(err);
        sqlite3_close(db);
        if (rc != SQLITE_OK) throw std::runtime_error("sqlite: " + msg);
    }

    std::vector<std::vector<std::string>> rows(const std::string& gbk_sql) const {
        sqlite3* db = open();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, tollmere::gbk_to_utf8(gbk_sql).c_str(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            throw std::runtime_error("sqlite prepare failed");
        }
        std::vector<std::vector<std::string>> out;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                auto* t = sqlite3_column_text(st, i);
                row.push_back(t ? tollmere::utf8_to_gbk(reinterpret_cast<const char*>(t)) : "<null>");
            }
            out.push_back(row);
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }

private:
    sqlite3* open() const {
        sqlite3* db = nullptr;
        if (sqlite3_open(file_.c_str(), &db) != SQLITE_OK) throw std::runtime_error("sqlite open failed");
        sqlite3_busy_timeout(db, 5000);
        return db;
    }
    std::filesystem::path file_;
};

inline std::string read_file(const std::filesystem::path& file) { return testing_support::TempDir::read(file); }

// The computer name the library must report, read from the kernel another way than it does:
// the host's first label in capitals, at most 15 bytes.
inline std::string kernel_computer_name() {
    utsname uts{};
    if (uname(&uts) != 0) throw std::runtime_error("uname failed");
    std::string host = uts.nodename;
    host = host.substr(0, std::min(host.find('.'), std::size_t(15)));
    for (char& c : host) c = char(std::toupper(static_cast<unsigned char>(c)));
    return host;
}

struct FrameContext {
    testing_support::TempDir dir;
    tollmere::FakeClock clock;
    tollmere::CapturingMessageSink boxes;
    tollmere::Runtime runtime{clock, boxes};
    tollmere::Globals g{runtime};
    std::filesystem::path db_file = dir / "restaurant.db";
    Peek peek{db_file};

    // The schema alone, or the schema and the demo restaurant.
    explicit FrameContext(bool with_demo = false) {
        peek.exec(tollmere::utf8_to_gbk(read_file(std::filesystem::path(TEST_SOURCE_DIR) / "db/schema.sql")));
        if (with_demo)
            peek.exec(tollmere::utf8_to_gbk(read_file(std::filesystem::path(TEST_SOURCE_DIR) / "db/demo.sql")));
    }

    // sqlca on the file, AutoCommit off, as start-up leaves it.
    void connect() {
        g.sqlca.DBMS = "SQLite";
        g.sqlca.Database = db_file.string();
        g.sqlca.AutoCommit = false;
        if (g.sqlca.connect() != 0) throw std::runtime_error("connect: " + g.sqlca.SQLErrText);
    }
};

}  // namespace frame_test
