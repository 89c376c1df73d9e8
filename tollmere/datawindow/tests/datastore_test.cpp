// DataStore: layouts through the search list, cells, find and sort expressions, dBase files
// read back by shapelib directly, and retrieve/update on a SQLite file.
#include "tollmere/datawindow/datastore.h"

#include <gtest/gtest.h>
#include <shapefil.h>
#include <sqlite3.h>
#include <unistd.h>

#include <limits>

#include "testing/plain/temp_dir.h"
#include "testing/sqlite_file.h"
#include "testing/tollmere/database/faulty_sql_backend.h"
#include "testing/tollmere/database/sql_result_codes.h"
#include "tollmere/base/clock.h"
#include "tollmere/database/transaction.h"
#include "tollmere/datawindow/layout_registry.h"
#include "tollmere/datawindow/layout_units.h"
#include "tollmere/datawindow/row_expression.h"

namespace tollmere {
namespace {

Layout count_layout() {
    Layout l;
    l.name = "retail_d_opendrawer_number";
    l.columns = {{"oper_date", ColumnType::Text, 10},
                 {"cashier_id", ColumnType::Text, 20},
                 {"open_number", ColumnType::Long},
                 {"other1", ColumnType::Text, 20}};
    return l;
}

DataStore filled() {
    DataStore ds(count_layout());
    const struct {
        const char* date;
        const char* cashier;
        int count;
    } rows[] = {{"2026-01-01", "007", 3}, {"2026-01-02", "007", 1}, {"2026-01-02", "008", 5}, {"2026-01-02", "", 2}};
    for (const auto& r : rows) {
        long row = ds.insert_row(0);
        ds.set_item(row, "oper_date", r.date);
        ds.set_item(row, "cashier_id", r.cashier);
        ds.set_item(row, "open_number", r.count);
    }
    return ds;
}

TEST(LayoutRegistry, SearchListOrderDecides) {
    LayoutRegistry reg;
    Layout mine = count_layout();
    reg.add("tollmere.pbl", mine);
    Layout theirs = count_layout();
    theirs.columns.pop_back();
    reg.add("override.pbl", theirs);
    EXPECT_EQ(reg.library_list(), "tollmere.pbl,override.pbl");
    EXPECT_EQ(reg.find("RETAIL_D_OPENDRAWER_NUMBER")->columns.size(), 4u);

    EXPECT_EQ(reg.set_library_list("override.pbl, " + reg.library_list()), 1);
    EXPECT_EQ(reg.find("retail_d_opendrawer_number")->columns.size(), 3u);
    EXPECT_EQ(reg.set_library_list(" , "), -1);
    EXPECT_EQ(reg.libraries().size(), 3u);
    EXPECT_EQ(reg.find("dddw_dish"), nullptr);

    DataStore ds;
    EXPECT_EQ(ds.set_dataobject(reg, "retail_d_printstring"), -1);
    EXPECT_LT(ds.insert_row(0), 1);
    EXPECT_EQ(ds.set_dataobject(reg, "retail_d_opendrawer_number"), 1);
    EXPECT_EQ(ds.insert_row(0), 1);
}

TEST(DataStoreCells, InsertSetGet) {
    DataStore ds(count_layout());
    EXPECT_EQ(ds.insert_row(0), 1);
    EXPECT_EQ(ds.insert_row(0), 2);
    EXPECT_EQ(ds.insert_row(1), 1);  // before row 1
    EXPECT_EQ(ds.row_count(), 3);
    EXPECT_EQ(ds.set_item(2, "open_number", "12"), 1);
    EXPECT_EQ(ds.get_item(2, "open_number"), Value(12));  // converted to the column's type
    EXPECT_TRUE(ds.get_item(1, "oper_date").is_null());  // new cells are NULL
    EXPECT_EQ(ds.set_item(4, "open_number", 1), -1);
    EXPECT_EQ(ds.set_item(1, "nosuch", 1), -1);
    EXPECT_TRUE(ds.get_item(9, "oper_date").is_null());
    EXPECT_EQ(ds.delete_row(1), 1);
    EXPECT_EQ(ds.row_count(), 2);
}

TEST(DataStoreFind, Expressions) {
    DataStore ds = filled();
    struct Case {
        const char* expr;
        long start, end;
        long want;
    };
    const Case cases[] = {
        {"oper_date = '2026-01-02' and cashier_id = '007'", 1, 4, 2},
        {"oper_date = \"2026-01-02\" and cashier_id = '009'", 1, 4, 0},
        {"open_number = 5", 1, 4, 3},
        {"open_number > 1 and open_number < 4", 1, 4, 1},
        {"open_number >= 2 and not (cashier_id = '007')", 1, 4, 3},
        {"cashier_id = '' or open_number = 3", 2, 4, 4},          // start row respected
        {"open_number <> 1", 4, 1, 4},                             // backwards from the end
        {"isnull(other1) or trim(other1)=''", 1, 4, 1},
        {"upper(cashier_id) = '008' and len(oper_date) = 10", 1, 4, 3},
        {"open_number * 2 + 1 = 11", 1, 4, 3},
        {"other1 = 'x' or open_number = 3", 1, 4, 1},              // NULL = 'x' is not true, or goes on
        {"other1 <> 'x'", 1, 4, 0},                                // nor is NULL <> 'x'
        {"open_number = 3", 2, 99, 0},
        {"nosuch = 1", 1, 4, -1},
        {"cashier_id = ", 1, 4, -1},
        {"cashier_id = 'unterminated", 1, 4, -1},
        {"99999999999999999999 = open_number", 1, 4, -1},                     // no such whole number
        {"open_number + 9223372036854775807 > 0 and open_number = 5", 1, 4, -1},  // past the range: an error
        {"open_number - 9223372036854775807 - 9223372036854775807 < 0", 1, 4, -1},
        {"open_number * 1000000000000000 > 0", 1, 4, -1},
        {"open_number + 922337203685000 > 0", 1, 4, 1},                          // near the end, still fits
    };
    for (const auto& c : cases) EXPECT_EQ(ds.find(c.expr, c.start, c.end), c.want) << c.expr;
    EXPECT_EQ(DataStore(count_layout()).find("open_number = 1", 1, 1), 0);
}

std::string repeated(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

// Text nested a few hundred levels deep is an expression; deeper text is refused as a bad
// expression before the parse or the evaluation can run the stack out. A long flat run of one
// operator is no nesting at all.
TEST(DataStoreFind, DeepTextIsABadExpression) {
    DataStore ds = filled();
    const struct {
        std::string expr;
        long want;
    } cases[] = {
        {repeated("(", 200) + "open_number = 5" + repeated(")", 200), 3},
        {repeated("not ", 200) + "open_number = 5", 3},
        {repeated("-", 200) + "open_number = 5", 3},
        {"len(" + repeated("trim(", 200) + "cashier_id" + repeated(")", 200) + ") = 0", 4},
        {"open_number" + repeated(" + 0", 100000) + " = 5", 3},
        {repeated("oper_date = '' or ", 100000) + "open_number = 5", 3},
        {repeated("(", 100000) + "open_number = 5" + repeated(")", 100000), -1},
        {repeated("not ", 100000) + "open_number = 5", -1},
        {repeated("-", 200000) + "open_number = 5", -1},
        {repeated("trim(", 100000) + "cashier_id" + repeated(")", 100000) + " = ''", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ds.find(c.expr, 1, 4), c.want) << c.expr.substr(0, 40);
}

// The most negative whole number has no opposite among whole numbers: its negation is past the
// range, an error of the expression like any other.
TEST(DataStoreFind, NegatingTheMostNegativeNumberIsOutOfRange) {
    DataStore ds(count_layout());
    ds.set_item(ds.insert_row(0), "open_number", Value(std::numeric_limits<long long>::min()));
    EXPECT_EQ(ds.find("string(open_number) = '-9223372036854775808'", 1, 1), 1);
    EXPECT_EQ(ds.find("string(-open_number) <> ''", 1, 1), -1);
}

// Ids of sixteen digits and more are whole numbers past what an amount holds: they still
// compare and sort as numbers, against one another, against amounts and against texts.
TEST(DataStoreFind, WholeNumbersPastAnAmountsRangeCompare) {
    Layout bills;
    bills.columns = {{"bill_id", ColumnType::Long}};
    DataStore ds(bills);
    const long long ids[] = {2026010212000001, 2026010212000002, std::numeric_limits<long long>::max(),
                             -std::numeric_limits<long long>::max(), 5};
    for (const long long id : ids) ds.set_item(ds.insert_row(0), "bill_id", Value(id));
    const struct {
        const char* expr;
        long want;
    } cases[] = {
        {"bill_id = 2026010212000002", 2},
        {"bill_id > 2026010212000001 and bill_id < 2026010212000003", 2},
        {"bill_id = '2026010212000002'", 2},
        {"bill_id = 9223372036854775807", 3},
        {"bill_id < -922337203685477", 4},
        {"bill_id < 5.5 and bill_id > 4.5", 5},
        {"bill_id > 922337203685477.5807", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(ds.find(c.expr, 1, ds.row_count()), c.want) << c.expr;

    ASSERT_EQ(ds.set_sort("bill_id D"), 1);
    ASSERT_EQ(ds.sort(), 1);
    std::vector<std::string> order;
    for (long r = 1; r <= ds.row_count(); ++r) order.push_back(ds.get_item_text(r, "bill_id").value());
    EXPECT_EQ(order, (std::vector<std::string>{"9223372036854775807", "2026010212000002", "2026010212000001", "5",
                                               "-9223372036854775807"}));
}

TEST(DataStoreFind, LiteralsFromOutsideStayLiterals) {
    DataStore ds(count_layout());
    // Each value and its quoted literal: "~" escapes a quote or itself, and a GBK trail byte
    // "~" (the last value) is part of its character, not an escape.
    const struct {
        std::string value, literal;
    } odd[] = {{"a'b", "'a~'b'"},
               {"x' or '1'='1", "'x~' or ~'1~'=~'1'"},
               {"~\"", "'~~~\"'"},
               {"\x81\x7E", "'\x81\x7E'"}};
    for (const auto& v : odd) {
        long row = ds.insert_row(0);
        ds.set_item(row, "cashier_id", v.value);
    }
    for (long i = 0; i < 4; ++i)
        EXPECT_EQ(ds.find("cashier_id = " + odd[i].literal, 1, 4), i + 1) << odd[i].value;
    EXPECT_EQ(ds.find("cashier_id = 'zz'", 1, 4), 0);
}

TEST(DataStoreSort, OrdersAndNulls) {
    DataStore ds = filled();
    ds.insert_row(0);  // all NULL
    ASSERT_EQ(ds.set_sort("oper_date A, open_number D"), 1);
    ASSERT_EQ(ds.sort(), 1);
    std::vector<std::string> order;
    for (long r = 1; r <= ds.row_count(); ++r)
        order.push_back(ds.get_item_text(r, "oper_date").value_or("NULL") + "/" +
                        ds.get_item_text(r, "open_number").value_or("NULL"));
    EXPECT_EQ(order, (std::vector<std::string>{"NULL/NULL", "2026-01-01/3", "2026-01-02/5", "2026-01-02/2",
                                               "2026-01-02/1"}));
    ASSERT_EQ(ds.set_sort("cashier_id  D"), 1);  // the grid writes two blanks before the letter
    ds.sort();
    EXPECT_EQ(ds.get_item_text(1, "cashier_id").value(), "008");
    EXPECT_EQ(ds.set_sort("nosuch A"), -1);
    EXPECT_EQ(ds.set_sort("open_number X"), -1);
}

// The text file's bytes reach the disk only when the stream is closed: a full device shows
// there, and the save fails.
TEST(DataStoreText, ASaveThatCannotBeWrittenFails) {
    EXPECT_EQ(filled().save_as("/dev/full", SaveAsType::Text), -1);
}

TEST(DataStoreDbase, RoundTripReadableByShapelib) {
    testing_support::TempDir dir;
    DataStore ds = filled();
    ds.set_item(1, "cashier_id", "收银员");
    ds.set_item(2, "open_number", Value());  // an empty count stays empty
    ds.set_item(3, "cashier_id", " 008  ");
    FakeClock clock(DateTime::from_parts(2026, 3, 4, 23, 59, 0));
    ds.set_clock(clock);
    const std::string file = (dir / "opendrawer.dbf").string();
    ASSERT_EQ(ds.save_as(file, SaveAsType::dBASE3), 1);

    // Read back with shapelib directly: a plain dBase III file with our four fields.
    DBFHandle h = DBFOpen(file.c_str(), "rb");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DBFGetRecordCount(h), 4);
    ASSERT_EQ(DBFGetFieldCount(h), 4);
    char name[12];
    int width = 0, decimals = 0;
    DBFGetFieldInfo(h, 2, name, &width, &decimals);
    EXPECT_STREQ(name, "open_numbe");  // dBase field names hold ten characters
    EXPECT_EQ(DBFGetNativeFieldType(h, 2), 'N');
    EXPECT_EQ(decimals, 0);
    EXPECT_STREQ(DBFReadStringAttribute(h, 0, 1), "\xCA\xD5\xD2\xF8\xD4\xB1");  // GBK bytes as stored
    EXPECT_EQ(DBFReadIntegerAttribute(h, 2, 2), 5);
    EXPECT_TRUE(DBFIsAttributeNULL(h, 1, 2));
    {
        unsigned char header[32] = {};
        FILE* f = fopen(file.c_str(), "rb");
        ASSERT_EQ(fread(header, 1, 32, f), 32u);
        fclose(f);
        EXPECT_EQ(header[0], 0x03);   // dBase III without memo
        EXPECT_EQ(header[1], 126);    // last update: the day of the save, years from 1900
        EXPECT_EQ(header[2], 3);
        EXPECT_EQ(header[3], 4);
        EXPECT_EQ(header[29], 122);   // language driver: code page 936
    }
    DBFClose(h);

    DataStore back(count_layout());
    EXPECT_EQ(back.import_file(file), 4);
    EXPECT_EQ(back.get_item_text(1, "cashier_id").value(), "收银员");
    EXPECT_TRUE(back.get_item(2, "open_number").is_null());
    EXPECT_EQ(back.get_item(3, "open_number"), Value(5));
    EXPECT_EQ(back.get_item_text(3, "cashier_id").value(), " 008");  // only the padding goes
    EXPECT_EQ(back.get_item_text(4, "cashier_id").value(), "");  // empty, not NULL
    EXPECT_EQ(back.find("oper_date = '2026-01-02' and cashier_id = ''", 1, 4), 4);
    EXPECT_EQ(back.get_item_text(1, "other1").value(), "");
}

TEST(DataStoreDbase, ImportEdgeCases) {
    testing_support::TempDir dir;
    DataStore ds(count_layout());
    EXPECT_EQ(ds.import_file((dir / "missing.dbf").string()), -5);
    ASSERT_EQ(DataStore(count_layout()).save_as((dir / "empty.dbf").string(), SaveAsType::dBASE3), 1);
    EXPECT_EQ(ds.import_file((dir / "empty.dbf").string()), -1);
    EXPECT_EQ(ds.row_count(), 0);

    const auto text = dir.write("rows.txt", "2026-01-05\t007\t4\t\r\n2026-01-06\t008\tx\r\n");
    EXPECT_EQ(ds.import_file(text.string()), 2);
    EXPECT_EQ(ds.get_item(1, "open_number"), Value(4));
    EXPECT_EQ(ds.get_item(2, "open_number"), Value(0));  // not a number converts to 0
    EXPECT_TRUE(ds.get_item(2, "other1").is_null());
}

TEST(DataStoreDbase, FailedSaveKeepsTheOldFile) {
    testing_support::TempDir dir;
    const std::string file = (dir / "opendrawer.dbf").string();
    ASSERT_EQ(filled().save_as(file, SaveAsType::dBASE3), 1);
    // The new file is written beside the old one first, named after the writing thread; make
    // that impossible.
    std::filesystem::create_directory(file + "." + std::to_string(gettid()) + ".tmp");
    DataStore empty(count_layout());
    EXPECT_EQ(empty.save_as(file, SaveAsType::dBASE3), -1);
    EXPECT_NE(empty.file_error().find(".tmp"), std::string::npos) << empty.file_error();
    DataStore back(count_layout());
    EXPECT_EQ(back.import_file(file), 4);
}

// A file read only when its header, field descriptors and size agree: a damaged one gives no
// row at all, whatever its header claims, and a sound one from another writer is read.
TEST(DataStoreDbase, ReadsOnlyFilesWhosePartsAgree) {
    testing_support::TempDir dir;
    const std::string file = (dir / "counts.dbf").string();
    ASSERT_EQ(filled().save_as(file, SaveAsType::dBASE3), 1);
    const std::string sound = testing_support::TempDir::read(file);
    ASSERT_EQ(sound.size(), 161u + 4 * 62 + 1);  // header, four records, end-of-file byte
    auto with = [&](std::size_t at, std::string bytes) { return std::string(sound).replace(at, bytes.size(), bytes); };

    // One field of one byte and no record, as a dBase file of 66 bytes; then it claims
    // 0x7fffffff records.
    std::string tiny(66, '\0');
    tiny[0] = 0x03;
    tiny.replace(8, 4, std::string("\x41\x00\x02\x00", 4));
    tiny.replace(32, 12, std::string("cashier_id\0C", 12));
    tiny[48] = 1;
    tiny[64] = 0x0D;
    tiny[65] = 0x1A;
    std::string claims_more = tiny;
    claims_more.replace(4, 4, "\xff\xff\xff\x7f");
    // A text field of 257 bytes, its width's high byte where a number keeps its decimals: a
    // reader that takes byte 16 alone would cut every record wrong.
    std::string wide_text = tiny;
    wide_text[4] = 1;
    wide_text.replace(10, 2, std::string("\x02\x01", 2));
    wide_text[49] = 1;
    wide_text.insert(65, " " + std::string(257, 'x'));

    const struct {
        const char* what;
        std::string bytes;
        long rows;
    } cases[] = {
        {"written here", sound, 4},
        {"without the end-of-file byte", sound.substr(0, sound.size() - 1), 4},
        {"a 66-byte file without records", tiny, -1},
        {"a 66-byte file claiming 0x7fffffff records", claims_more, -4},
        {"a field of no width", with(32 + 32 + 16, std::string(1, '\0')), -4},
        {"a header longer than the file", with(8, "\xff\xff"), -4},
        {"a record length the fields do not make", with(10, "\x3f"), -4},
        {"no terminator after the fields", with(160, " "), -4},
        {"a format of another level", with(0, "\x30"), -4},
        {"a text field wider than 255 bytes", wide_text, -4},
    };
    for (const auto& c : cases) {
        dir.write("counts.dbf", c.bytes);
        DataStore ds(count_layout());
        EXPECT_EQ(ds.import_file(file), c.rows) << c.what;
        EXPECT_EQ(ds.row_count(), std::max(0L, c.rows)) << c.what;
        EXPECT_EQ(ds.file_error().empty(), c.rows != -4) << c.what << ": " << ds.file_error();
    }
}

// Numbers, dates and times as any dBase reader reads them, and back.
TEST(DataStoreDbase, OtherColumnTypesRoundTrip) {
    testing_support::TempDir dir;
    Layout l;
    l.name = "amounts";
    l.columns = {{"amount", ColumnType::Decimal}, {"day", ColumnType::Date}, {"at", ColumnType::DateTime}};
    DataStore ds(l);
    ds.insert_row(0);
    ds.set_item(1, "amount", Value(Decimal::parse("-12.5").value()));
    ds.set_item(1, "day", Value(DateTime::from_parts(2026, 1, 2)));
    ds.set_item(1, "at", Value(DateTime::from_parts(2026, 1, 2, 9, 30, 5)));
    ds.insert_row(0);  // all empty
    const std::string file = (dir / "amounts.dbf").string();
    ASSERT_EQ(ds.save_as(file, SaveAsType::dBASE3), 1);

    DBFHandle h = DBFOpen(file.c_str(), "rb");
    ASSERT_NE(h, nullptr);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(h, 0, 0), -12.5);
    EXPECT_STREQ(DBFReadStringAttribute(h, 0, 1), "20260102");
    EXPECT_STREQ(DBFReadStringAttribute(h, 0, 2), "2026-01-02 09:30:05");
    EXPECT_TRUE(DBFIsAttributeNULL(h, 1, 0));
    EXPECT_TRUE(DBFIsAttributeNULL(h, 1, 1));
    DBFClose(h);

    DataStore back(l);
    ASSERT_EQ(back.import_file(file), 2);
    for (const char* column : {"amount", "day", "at"}) {
        EXPECT_EQ(back.get_item(1, column), ds.get_item(1, column)) << column;
        EXPECT_TRUE(back.get_item(2, column).is_null()) << column;
    }
}

TEST(DataStoreDatabase, RetrieveAndUpdate) {
    testing_support::TempDir dir;
    const std::string path = (dir / "pos.db").string();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "create table mesk_sys_plane (plane text primary key, vch_print text);"
                 "insert into mesk_sys_plane values ('1', 'P1'), ('2', 'P2'), ('3', NULL);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    FakeClock clock;
    Transaction sqlca(clock);
    sqlca.DBMS = "SQLite";
    sqlca.Database = path;
    ASSERT_EQ(sqlca.connect(), 0);

    Layout plane;
    plane.name = "d_plane";
    plane.columns = {{"plane", ColumnType::Text, 10, true}, {"vch_print", ColumnType::Text, 40}};
    plane.select = "select plane, vch_print from mesk_sys_plane where plane <> ? order by plane";
    plane.update_table = "mesk_sys_plane";
    DataStore ds(plane);
    EXPECT_EQ(ds.retrieve({"9"}), -1);  // no transaction yet
    ds.set_transaction(sqlca);
    EXPECT_EQ(ds.retrieve({"2"}), 2);
    EXPECT_EQ(ds.find("isnull(vch_print) or trim(vch_print)=''", 1, ds.row_count()), 2);

    ds.set_item(1, "vch_print", "P1'new");
    ds.delete_row(2);
    long row = ds.insert_row(0);
    ds.set_item(row, "plane", "4");
    ds.set_item(row, "vch_print", "P4");
    ds.insert_row(0);  // left untouched: never written
    ASSERT_EQ(ds.update(), 1) << sqlca.SQLErrText;
    EXPECT_TRUE(sqlca.commit().ok());

    DataStore check(plane);
    check.set_transaction(sqlca);
    EXPECT_EQ(check.retrieve({""}), 3);
    EXPECT_EQ(check.get_item_text(1, "vch_print").value(), "P1'new");
    EXPECT_EQ(check.get_item_text(2, "plane").value(), "2");
    EXPECT_EQ(check.get_item_text(3, "plane").value(), "4");

    check.set_item(1, "plane", "2");  // duplicate key: the update fails and the caller rolls back
    EXPECT_EQ(check.update(), -1);
    EXPECT_TRUE(sqlca.rollback().ok());
}

// A terminal table on a SQLite file, reached through sqlca and, as another front desk would,
// through a second connection of its own.
class DataStoreSave : public ::testing::Test {
protected:
    void SetUp() override {
        exec("create table mesk_sys_plane (int_id integer primary key, plane varchar(10) unique, "
             "vch_print varchar(40), foreman char(1));"
             "insert into mesk_sys_plane values (1, '1', 'P1', 'Y'), (2, '2', NULL, 'N');");
        sqlca.DBMS = "SQLite";
        sqlca.Database = path;
        ASSERT_EQ(sqlca.connect(), 0);
        plane.name = "d_plane";
        plane.columns = {{"int_id", ColumnType::Long, 10, true, false, true},
                         {"plane", ColumnType::Text, 10},
                         {"vch_print", ColumnType::Text, 40},
                         {"foreman", ColumnType::Text, 1, false, true, false, "N"}};
        plane.select = "select int_id, plane, vch_print, foreman from mesk_sys_plane order by int_id";
        plane.update_table = "mesk_sys_plane";
    }
    // The other connection: each statement commits at once.
    void exec(const std::string& sql) { ASSERT_EQ(testing_support::sqlite_exec(path, sql), ""); }
    // Every row as "int_id/plane/vch_print/foreman", read through sqlca.
    std::vector<std::string> stored() {
        DataStore ds(plane);
        ds.set_transaction(sqlca);
        EXPECT_GE(ds.retrieve(), 0) << ds.database_error();
        std::vector<std::string> rows;
        for (long r = 1; r <= ds.row_count(); ++r) {
            std::string row;
            for (const char* c : {"int_id", "plane", "vch_print", "foreman"})
                row += (row.empty() ? "" : "/") + ds.get_item_text(r, c).value_or("NULL");
            rows.push_back(row);
        }
        EXPECT_TRUE(sqlca.rollback().ok());
        return rows;
    }
    // Retrieved, with the read ended as the settings editor ends it.
    DataStore retrieved() {
        DataStore ds(plane);
        ds.set_transaction(sqlca);
        EXPECT_EQ(ds.retrieve(), 2);
        EXPECT_TRUE(sqlca.commit().ok());
        return ds;
    }

    testing_support::TempDir dir;
    std::string path = (dir / "pos.db").string();
    FakeClock clock;
    Transaction sqlca{clock};
    Layout plane;
};

TEST_F(DataStoreSave, NewRowTakesInitialValuesAndReadsItsNumberBack) {
    DataStore ds = retrieved();
    long row = ds.insert_row(0);
    EXPECT_EQ(ds.get_item_text(row, "foreman").value(), "N");
    EXPECT_TRUE(ds.get_item(row, "int_id").is_null());
    ASSERT_EQ(ds.update(), 1);  // an untouched new row is not written
    EXPECT_EQ(stored().size(), 2u);

    ds.set_item(row, "plane", "3");
    ASSERT_EQ(ds.update(), 1) << sqlca.SQLErrText;
    ASSERT_EQ(sqlca.commit(), 0);
    EXPECT_EQ(ds.get_item(row, "int_id"), Value(3));  // numbered by the database

    // Changed again before any retrieve: the same row is updated, no second one inserted.
    ds.set_item(row, "vch_print", "Bar");
    ASSERT_EQ(ds.update(), 1) << sqlca.SQLErrText;
    EXPECT_TRUE(sqlca.commit().ok());
    EXPECT_EQ(stored(), (std::vector<std::string>{"1/1/P1/Y", "2/2/NULL/N", "3/3/Bar/N"}));
}

TEST_F(DataStoreSave, RowsChangedOrDeletedUnderneath) {
    struct Case {
        const char* name;
        const char* underneath;  // what the other front desk did after the retrieve
        long row;                // the row this one then changes ...
        const char* column;      // ... in this column (nullptr: deletes the row)
        const char* value;
        int result;
        std::vector<std::string> after;  // the table once this one committed or rolled back
    };
    const std::vector<std::string> unchanged = {"1/1/P1/Y", "2/2/NULL/N"};
    const Case cases[] = {
        {"nothing", "", 1, "vch_print", "P9", 1, {"1/1/P9/Y", "2/2/NULL/N"}},
        {"null original", "", 2, "vch_print", "P9", 1, {"1/1/P1/Y", "2/2/P9/N"}},
        {"same column changed", "update mesk_sys_plane set vch_print = 'X' where int_id = 1", 1, "vch_print",
         "P9", -1, {"1/1/X/Y", "2/2/NULL/N"}},
        {"null original changed", "update mesk_sys_plane set vch_print = 'X' where int_id = 2", 2, "vch_print",
         "P9", -1, {"1/1/P1/Y", "2/2/X/N"}},
        {"other column changed", "update mesk_sys_plane set foreman = 'N' where int_id = 1", 1, "vch_print", "P9",
         1, {"1/1/P9/N", "2/2/NULL/N"}},
        {"row deleted", "delete from mesk_sys_plane where int_id = 1", 1, "vch_print", "P9", -1, {"2/2/NULL/N"}},
        {"deleted row deleted", "delete from mesk_sys_plane where int_id = 1", 1, nullptr, "", -1, {"2/2/NULL/N"}},
        {"changed row deleted", "update mesk_sys_plane set foreman = 'N' where int_id = 1", 1, nullptr, "", -1,
         {"1/1/P1/N", "2/2/NULL/N"}},
        {"unchanged row deleted", "update mesk_sys_plane set plane = '2b' where int_id = 2", 1, nullptr, "", 1,
         {"2/2b/NULL/N"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from mesk_sys_plane; insert into mesk_sys_plane values (1, '1', 'P1', 'Y'), (2, '2', NULL, 'N');");
        DataStore ds = retrieved();
        exec(c.underneath);
        if (c.column)
            ds.set_item(c.row, c.column, c.value);
        else
            ds.delete_row(c.row);
        const long rows_before = ds.row_count();
        EXPECT_EQ(ds.update(), c.result) << sqlca.SQLErrText;
        if (c.result == 1) {
            EXPECT_TRUE(sqlca.commit().ok());
        } else {
            EXPECT_TRUE(sqlca.rollback().ok());
            // The edit stays in the buffer, and a second save meets the same change again.
            EXPECT_EQ(ds.row_count(), rows_before);
            if (c.column) {
                EXPECT_EQ(ds.get_item_text(c.row, c.column).value(), c.value);
            }
            EXPECT_EQ(ds.update(), -1);
            EXPECT_TRUE(sqlca.rollback().ok());
        }
        EXPECT_EQ(stored(), c.after);
    }
}

// An update that deletes, changes and inserts rows (the new rows reading their numbers back),
// with each of its operations failing in turn: it fails, nothing of it stays once the caller
// rolled back, and the edits are still there for the next save to write whole.
TEST_F(DataStoreSave, AnOperationFailingAnywhereLeavesNothingAndTheEditsStay) {
    auto plan = std::make_shared<runtime_test::FaultPlan>();
    EXPECT_TRUE(sqlca.disconnect().ok());
    ASSERT_EQ(sqlca.connect(std::make_unique<runtime_test::FaultySqlBackend>(clock, plan)), 0);
    const std::vector<std::string> before = {"1/1/P1/Y", "2/2/NULL/N"};
    const std::vector<std::string> after = {"2/2/P9/N", "3/3/NULL/N", "4/4/NULL/N"};
    // The same edits each time; how many operations the update used.
    auto save = [&](long fail_at) {
        exec("delete from mesk_sys_plane; insert into mesk_sys_plane values (1, '1', 'P1', 'Y'), (2, '2', NULL, 'N');");
        plan->fail_at = 0;
        DataStore ds = retrieved();
        ds.delete_row(1);
        ds.set_item(1, "vch_print", "P9");
        for (const char* plane : {"3", "4"}) ds.set_item(ds.insert_row(0), "plane", plane);
        const long start = plan->operations;
        plan->fail_at = fail_at ? start + fail_at : 0;
        const int result = ds.update();
        const long used = plan->operations - start;
        plan->fail_at = 0;
        if (fail_at == 0) {
            EXPECT_EQ(result, 1) << sqlca.SQLErrText;
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(sqlca.rollback().ok());
            EXPECT_EQ(stored(), before);
            EXPECT_EQ(ds.row_count(), 3);
            EXPECT_EQ(ds.update(), 1) << sqlca.SQLErrText;
        }
        EXPECT_EQ(sqlca.commit(), 0);
        EXPECT_EQ(stored(), after);
        return used;
    };
    const long operations = save(0);
    ASSERT_GE(operations, 8);  // at least a prepare and a step for each of the four statements
    for (long n = 1; n <= operations; ++n) {
        SCOPED_TRACE("operation " + std::to_string(n) + " of " + std::to_string(operations));
        save(n);
    }
}

// What an update refuses before it writes anything: a row found by key needs a key.
TEST_F(DataStoreSave, RefusedWithoutAnUpdateTableOrAKeyToFindARowBy) {
    struct Case {
        const char* what;
        bool update_table, key;
        const char* edit;  // "change" row 1, "delete" row 1, or "insert" a row
        int result;
    };
    const Case cases[] = {
        {"no update table", false, true, "insert", -1}, {"no key, a change", true, false, "change", -1},
        {"no key, a delete", true, false, "delete", -1}, {"no key, an insert", true, false, "insert", 1},
        {"a key, a change", true, true, "change", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layout layout = plane;
        if (!c.update_table) layout.update_table.clear();
        if (!c.key) layout.columns[0].key = false;
        DataStore ds(layout);
        ds.set_transaction(sqlca);
        ASSERT_EQ(ds.retrieve(), 2);
        const std::string edit = c.edit;
        if (edit == "change") ds.set_item(1, "vch_print", "P9");
        if (edit == "delete") ds.delete_row(1);
        if (edit == "insert") ds.set_item(ds.insert_row(0), "plane", "3");
        const long statements = sqlca.statements();
        EXPECT_EQ(ds.update(), c.result) << sqlca.SQLErrText;
        if (c.result == -1) {
            EXPECT_EQ(sqlca.statements(), statements);  // nothing was sent
        }
        EXPECT_TRUE(sqlca.rollback().ok());
    }
}

TEST_F(DataStoreSave, FlagsKeptUntilTheCallerCommitted) {
    DataStore ds = retrieved();
    long row = ds.insert_row(0);
    ds.set_item(row, "plane", "3");
    ds.set_item(1, "vch_print", "P9");
    ASSERT_EQ(ds.update(false), 1);
    EXPECT_TRUE(sqlca.rollback().ok());  // say the COMMIT failed: nothing of it reached the table
    EXPECT_EQ(stored(), (std::vector<std::string>{"1/1/P1/Y", "2/2/NULL/N"}));
    ASSERT_EQ(ds.update(false), 1) << sqlca.SQLErrText;  // so the same save runs again
    ASSERT_EQ(sqlca.commit(), 0);
    ds.reset_update();
    EXPECT_EQ(ds.update(), 1);  // nothing left to write
    EXPECT_TRUE(sqlca.commit().ok());
    EXPECT_EQ(stored(), (std::vector<std::string>{"1/1/P9/Y", "2/2/NULL/N", "3/3/NULL/N"}));
}

TEST(LayoutUnits, PixelsAcross) {
    const struct {
        long pixels, units;
    } cases[] = {{0, 0}, {1, 5}, {7, 32}, {248, 1134}, {-7, -32}, {599, 2738}};
    for (const auto& c : cases) {
        EXPECT_EQ(pixels_to_units(c.pixels), c.units) << c.pixels;
        EXPECT_EQ(units_to_pixels(c.units), c.pixels) << c.units;
    }
}

}  // namespace
}  // namespace tollmere
