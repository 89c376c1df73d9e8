// A globals context on a fake clock with captured message boxes, and a real database made from
// db/schema.sql: a SQLite file in the test's own folder, or a database of the private server.
// peek() reads through a second connection, so it sees only what sqlca has committed.
#pragma once

#include <sys/utsname.h>

#include <algorithm>
#include <cctype>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/plain/temp_dir.h"
#include "testing/test_database.h"
#include "testing/tollmere/base/print_text.h"
#include "tollmere/base/charset.h"
#include "tollmere/base/clock.h"
#include "tollmere/base/message_sink.h"
#include "tollmere/frame/globals.h"
#include "tollmere/runtime/runtime.h"

namespace frame_test {

// Runs GBK statements on a test database through its own connection; rows come back GBK,
// NULL as "<null>".
class Peek {
public:
    explicit Peek(const testing_support::TestDatabase& database) : database_(database) {}

    void exec(const std::string& gbk_sql) const { database_.exec(tollmere::gbk_to_utf8(gbk_sql)); }

    std::vector<std::vector<std::string>> rows(const std::string& gbk_sql) const {
        auto out = database_.rows(tollmere::gbk_to_utf8(gbk_sql));
        for (auto& row : out)
            for (auto& cell : row) cell = tollmere::utf8_to_gbk(cell);
        return out;
    }

private:
    const testing_support::TestDatabase& database_;
};

// Points a transaction object at a test database.
inline void use_database(tollmere::Transaction& sqlca, const testing_support::TestDatabase& database) {
    sqlca.DBMS = database.dbms;
    sqlca.Database = database.database;
    sqlca.ServerName = database.server_name;
    sqlca.LogId = database.log_id;
    sqlca.LogPass = database.log_pass;
}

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
    testing_support::TestDatabase database;
    std::filesystem::path db_file = dir / "restaurant.db";  // the SQLite file
    Peek peek{database};

    // The schema alone, or the schema and the demo restaurant, on either engine.
    explicit FrameContext(bool with_demo = false, testing_support::Engine engine = testing_support::Engine::SQLite)
        : database(engine, dir.path(), with_demo ? testing_support::Contents::Demo : testing_support::Contents::Schema) {}

    // sqlca on the database, AutoCommit off, as start-up leaves it.
    void connect() {
        use_database(g.sqlca, database);
        g.sqlca.AutoCommit = false;
        if (const tollmere::SqlResult connected = g.sqlca.connect(); !connected.ok())
            throw std::runtime_error("connect: " + connected.error);
    }
};

}  // namespace frame_test
