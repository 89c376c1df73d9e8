// A library context for bill tests: the demo restaurant (or the schema alone) in a SQLite file
// of the test's own folder or in a database of the private server, with sqlca connected, the clock fixed at 2026-12-14 12:30, COM1 a
// pseudo-terminal, COM2 a plain file, COM3 a file in a folder that does not exist, and the INI
// file beside them. peek() reads through a second connection: it sees only what is committed.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/plain/temp_dir.h"
#include "testing/pty.h"
#include "testing/tollmere/frame/frame_fixture.h"
#include "testing/tollmere/frame/library_objects.h"
#include "tollmere/base/charset.h"
#include "tollmere/base/clock.h"
#include "tollmere/base/message_sink.h"
#include "tollmere/database/sql_result.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/nvo_external_func.h"
#include "tollmere/layouts/installation_layouts.h"
#include "tollmere/runtime/runtime.h"
#include "tollmere/system/platform.h"

namespace bill_test {

class BillContext {
public:
    explicit BillContext(bool with_demo = true, testing_support::Engine engine = testing_support::Engine::SQLite)
        : database(engine, dir.path(), with_demo ? testing_support::Contents::Demo : testing_support::Contents::Schema) {
        frame_test::use_database(g.sqlca, database);
        if (const tollmere::SqlResult connected = g.sqlca.connect(); !connected.ok())
            throw std::runtime_error("connect: " + connected.error);

        dir.write("com2.prn", "");
        platform = frame_test::create_library_objects(g, dir,
                                                      {{"COM1", com1.path()},
                                                       {"COM2", (dir / "com2.prn").string()},
                                                       {"COM3", (dir / "missing" / "com3.prn").string()}});
        gvar().gds_printfile = std::make_unique<tollmere::DataStore>(tollmere::print_string_layout());
        gvar().gi_prt_len = 40;
        gvar().gs_printflag = "9";
        ini("print_time_row=0\n");
    }

    tollmere::n_global& gvar() { return *g.gvar; }

    // Replaces the INI file with section "pos" holding these lines ("key=value\n" ...).
    void ini(const std::string& pos_lines) { dir.write("Ormbelv4.ini", "[pos]\n" + pos_lines); }
    // A system parameter (GBK), replacing any row of that key.
    // Ends sqlca's transaction first, so the write is not kept waiting for its lock.
    void parameter(const std::string& key, const std::string& value) {
        EXPECT_TRUE(g.sqlca.rollback().ok());
        peek.exec("delete from mesk_sys_parameter where vch_parameter = '" + key + "'; insert into "
                  "mesk_sys_parameter (vch_parameter, vch_value) values ('" + key + "', '" + value + "')");
    }
    void sql(const std::string& gbk_sql) {
        EXPECT_TRUE(g.sqlca.rollback().ok());
        peek.exec(gbk_sql);
    }
    // A01's pre-print count and state as committed, and both set back to a table not yet pre-billed.
    std::vector<std::vector<std::string>> a01() {
        return peek.rows("select u.int_print, t.ch_state from mesk_u_table u join mesk_bt_table t "
                         "using (ch_tableno) where ch_tableno = 'A01'");
    }
    void reset_a01() {
        sql("update mesk_u_table set int_print = 0 where ch_tableno = 'A01';"
            "update mesk_bt_table set ch_state = '1' where ch_tableno = 'A01'");
    }
    std::string com2() const { return testing_support::TempDir::read(dir / "com2.prn"); }
    // sqlca connected again with `lock`, as a host connects it, nothing of the host's open.
    void reconnect(const std::string& lock) {
        if (g.sqlca.connected() && !g.sqlca.disconnect().ok()) throw std::runtime_error("disconnect");
        g.sqlca.Lock = lock;
        if (const tollmere::SqlResult connected = g.sqlca.connect(); !connected.ok())
            throw std::runtime_error("connect: " + connected.error);
    }

    // Everything the printer on COM1 has received so far.
    std::string com1_bytes() const { return com1.read_all(150); }

    testing_support::TempDir dir;
    testing_support::TestDatabase database;
    frame_test::Peek peek{database};
    testing_support::Pty com1;
    tollmere::FakeClock clock{tollmere::DateTime::from_parts(2026, 12, 14, 12, 30, 0)};
    tollmere::CapturingMessageSink boxes;
    tollmere::Runtime runtime{clock, boxes};
    tollmere::Globals g{runtime};
    std::shared_ptr<tollmere::Platform> platform;
};

// The lines of a printout: split at line feeds, the last (unterminated) piece dropped.
inline std::vector<std::string> lines_of(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : bytes) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    return lines;
}

}  // namespace bill_test
