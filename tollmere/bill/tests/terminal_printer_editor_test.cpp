// The terminal-to-printer settings editor on a SQLite file and on the server: the buttons, the blank-terminal
// check, and saves that fail (a duplicate terminal, a row changed underneath by another
// front desk, a failed COMMIT) without losing the user's edits.
#include "tollmere/bill/terminal_printer_editor.h"

#include <gtest/gtest.h>

#include "testing/plain/scoped_env.h"
#include "testing/plain/temp_dir.h"
#include "testing/test_database.h"
#include "testing/tollmere/database/sql_result_codes.h"
#include "testing/tollmere/frame/frame_fixture.h"
#include "tollmere/base/clock.h"
#include "tollmere/base/message_sink.h"
#include "tollmere/bill/w_tollmere.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"

namespace tollmere {
namespace {

using Box = CapturingMessageSink::Box;

// The editor's save rules on both engines: the embedded file and the server.
class Editor : public ::testing::TestWithParam<testing_support::Engine> {
protected:
    void SetUp() override {
        exec("insert into mesk_sys_plane values (1, '1', '1', 'Y', NULL, '1', 'COM1', 'Epson TM-U220'),"
             " (2, '1', '2', 'N', 'Bar', '2', NULL, NULL);");
        g.create_gvar();
        g.var().appname = "点菜宝";
        frame_test::use_database(g.sqlca, database);
        ASSERT_EQ(g.sqlca.connect(), 0) << g.sqlca.SQLErrText;
        ASSERT_EQ(editor.retrieve(), 2);
    }
    // Another front desk on the same database.
    void exec(const std::string& sql) { database.exec(sql); }
    // The table as "int_id plane vch_com foreman" rows, read by that other front desk.
    std::vector<std::string> stored() {
        std::vector<std::string> out;
        for (const auto& row : database.rows("select int_id || ' ' || plane || ' ' || coalesce(vch_com, '-') || ' ' || "
                                             "foreman from mesk_sys_plane order by int_id"))
            out.push_back(row[0]);
        return out;
    }
    std::string cell(long row, const char* column) { return editor.grid().get_item_text(row, column).value_or("NULL"); }

    testing_support::TempDir dir;
    testing_support::TestDatabase database{GetParam(), dir.path(), testing_support::Contents::Schema};
    FakeClock clock;
    CapturingMessageSink boxes;
    Runtime runtime{clock, boxes};
    Globals g{runtime};
    TerminalPrinterEditor editor{g};
    const std::vector<std::string> before = {"1 1 COM1 Y", "2 2 - N"};
};

TEST_P(Editor, AddSaveEditSave) {
    EXPECT_EQ(editor.current_row(), 1);
    editor.add();
    EXPECT_EQ(editor.current_row(), 3);
    EXPECT_EQ(cell(3, "foreman"), "N");
    editor.set_item(3, "plane", "3");
    editor.set_item(3, "vch_com", "COM2");
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(stored(), (std::vector<std::string>{"1 1 COM1 Y", "2 2 - N", "3 3 COM2 N"}));
    EXPECT_EQ(cell(3, "int_id"), "3");

    editor.set_item(3, "vch_com", "LPT1");  // the new row again, before any retrieve
    editor.set_item(3, "foreman", "Y");
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(stored(), (std::vector<std::string>{"1 1 COM1 Y", "2 2 - N", "3 3 LPT1 Y"}));
    EXPECT_EQ(editor.foreman_count(), 2);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_P(Editor, DeleteTakesTheCurrentRow) {
    editor.set_current(2, "plane");
    editor.remove();
    EXPECT_EQ(editor.current_row(), 1);
    EXPECT_EQ(stored(), before);  // only the save reaches the table
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(stored(), (std::vector<std::string>{"1 1 COM1 Y"}));
    editor.remove();
    EXPECT_EQ(editor.current_row(), 0);
    editor.remove();  // no current row: nothing happens
    EXPECT_EQ(editor.grid().row_count(), 0);
    ASSERT_TRUE(editor.save());
    EXPECT_TRUE(stored().empty());
}

TEST_P(Editor, BlankTerminalNumberStopsTheSave) {
    const struct {
        const char* name;
        const char* plane;  // nullptr: never typed
    } cases[] = {{"never typed", nullptr}, {"empty", ""}, {"blanks", "   "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        editor.set_item(1, "vch_com", "COM5");
        editor.add();
        editor.add();
        const long row = editor.grid().row_count() - 1;
        editor.set_item(row + 1, "plane", "9");
        if (c.plane) editor.set_item(row, "plane", c.plane);
        editor.set_current(1, "vch_com");
        EXPECT_FALSE(editor.save());
        EXPECT_EQ(editor.current_row(), row);  // placed on the first blank terminal number
        EXPECT_EQ(editor.current_column(), "plane");
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].title, "点菜宝");
        EXPECT_EQ(boxes.boxes()[0].text, "点菜机信息必须输入！");
        EXPECT_EQ(boxes.boxes()[0].icon, Icon::Exclamation);
        EXPECT_EQ(stored(), before);  // nothing written, not even the good rows
        editor.set_current(row + 1, "plane");
        editor.remove();
        editor.set_current(row, "plane");
        editor.remove();
    }
}

TEST_P(Editor, FailedSaveRollsBackAndKeepsTheEdits) {
    // A COMMIT that fails: a new terminal "X" leaves a reference that is checked only then.
    exec("create table station (no varchar(10) primary key);"
         "create table plane_station (plane varchar(10), no varchar(10) references station (no) deferrable initially "
         "deferred);");
    if (GetParam() == testing_support::Engine::SQLite) {
        g.sqlca.AutoCommit = true;
        ASSERT_EQ(g.sqlca.execute("PRAGMA foreign_keys = ON"), 0);
        g.sqlca.AutoCommit = false;
        exec("create trigger plane_x after insert on mesk_sys_plane when new.plane = 'X' begin "
             "insert into plane_station values (new.plane, 'missing'); end;");
    } else {
        exec("create function plane_x() returns trigger language plpgsql as $$ begin "
             "insert into plane_station values (new.plane, 'missing'); return new; end $$;"
             "create trigger plane_x after insert on mesk_sys_plane for each row when (new.plane = 'X') "
             "execute function plane_x();");
    }

    struct Case {
        const char* name;
        const char* underneath;  // what another front desk did meanwhile
        long row;                // the row edited here: plane, or vch_com on an existing row
        const char* column;
        const char* value;
        const char* repair;  // the plane that makes the second save succeed; nullptr: the row is read again
        std::vector<std::string> reread;  // the rows the next save then leaves, the edits beside kept
    };
    const Case cases[] = {
        {"duplicate terminal", "", 3, "plane", "1", "3", {}},
        {"failed commit", "", 3, "plane", "X", "3", {}},
        {"row changed underneath", "update mesk_sys_plane set vch_com = 'COM7' where int_id = 1", 1, "vch_com",
         "COM2", nullptr, {"1 1 COM7 Y", "2 2 - N"}},
        {"row deleted underneath", "delete from mesk_sys_plane where int_id = 2", 2, "vch_com", "COM2", nullptr,
         {"1 1 COM1 N"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from mesk_sys_plane; insert into mesk_sys_plane (int_id, group_no, plane, foreman, vch_com) "
             "values (1, '1', '1', 'Y', 'COM1'), (2, '1', '2', 'N', NULL);");
        ASSERT_EQ(editor.retrieve(), 2);
        exec(c.underneath);
        const std::vector<std::string> meanwhile = stored();
        boxes.clear();
        if (c.row == 3) editor.add();
        editor.set_item(c.row, c.column, c.value);
        editor.set_item(1, "foreman", "N");  // a good change beside it, which must not be lost either

        EXPECT_FALSE(editor.save());
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].title, "警告");
        EXPECT_EQ(boxes.boxes()[0].text.rfind("数据出现异常，保存失败!", 0), 0u) << boxes.boxes()[0].text;
        EXPECT_EQ(stored(), meanwhile);  // rolled back as a whole
        if (c.repair) {
            EXPECT_EQ(cell(c.row, c.column), c.value);
            EXPECT_EQ(cell(1, "foreman"), "N");
        }

        if (c.repair) {  // the user corrects the row and saves again: everything is written
            editor.set_item(c.row, c.column, c.repair);
            ASSERT_TRUE(editor.save());
            // The new row shows the number the database gave it; on the server a failed insert
            // does not give its number back (nor does the restaurant's server).
            const std::string number = cell(3, "int_id");
            EXPECT_EQ(number, GetParam() == testing_support::Engine::SQLite ? "3" : "4");
            EXPECT_EQ(stored(), (std::vector<std::string>{"1 1 COM1 N", "2 2 - N", number + " 3 - N"}));
        } else {
            // The row the other desk changed shows what it holds now, nothing of it is written
            // over, and the next save goes through with every other edit.
            EXPECT_EQ(boxes.boxes()[0].text, std::string("数据出现异常，保存失败!") + DataStore::kChangedUnderneath);
            ASSERT_TRUE(editor.save()) << (boxes.boxes().size() > 1 ? boxes.boxes()[1].text : "");
            EXPECT_EQ(stored(), c.reread);
        }
    }
}

// A terminals table that cannot be read is said with the database's text, and the grid that
// never held its rows saves nothing over it, also once the table is back.
TEST_P(Editor, AnUnreadableTableIsSaidAndNotSavedOver) {
    exec("alter table mesk_sys_plane rename to plane_away");
    const testing_support::ScopedEnv no_scheduler{"CUPS_SERVER", (dir.path() / "no-scheduler.sock").string()};
    g.gs_appparm = "";
    w_tollmere window(g);
    window.open();
    EXPECT_FALSE(window.grid_read());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text.rfind("读取点菜机设置失败!", 0), 0u) << boxes.boxes()[0].text;
    EXPECT_NE(boxes.boxes()[0].text.find("plane"), std::string::npos) << boxes.boxes()[0].text;

    exec("alter table plane_away rename to mesk_sys_plane");
    TerminalPrinterEditor& unread = window.editor();
    unread.add();
    unread.set_item(unread.current_row(), "plane", Value("9"));
    EXPECT_FALSE(unread.save());
    EXPECT_EQ(stored(), before);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[1].text.rfind("点菜机设置未能读取，不能保存!", 0), 0u) << boxes.boxes()[1].text;
}

INSTANTIATE_TEST_SUITE_P(Engines, Editor, ::testing::ValuesIn(testing_support::kEngines),
                         [](const auto& info) { return testing_support::engine_name(info.param); });

TEST(EditorPrinterDropDown, EachNameBeforeASemicolon) {
    const struct {
        const char* list;
        std::vector<std::string> entries;
    } cases[] = {{"A;B;", {"A", "B"}}, {"A;B", {"A"}}};
    Globals g;
    TerminalPrinterEditor editor(g);
    for (const auto& c : cases) {
        editor.fill_printers(printer_names(Text(std::string(c.list))));
        EXPECT_EQ(editor.printers(), c.entries) << c.list;
        EXPECT_EQ(editor.printer_dropdown().row_count(), long(c.entries.size()));
    }
}

}  // namespace
}  // namespace tollmere
