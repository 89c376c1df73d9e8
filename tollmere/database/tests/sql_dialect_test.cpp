// Each Transact-SQL form the library writes: as SQLite receives it, and what it returns on a
// real database, which is what the restaurant's server returns or a loud failure.
#include "tollmere/database/sql_dialect.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <tuple>

#include "testing/plain/temp_dir.h"
#include "testing/test_database.h"
#include "testing/tollmere/database/sql_result_codes.h"
#include "tollmere/base/charset.h"
#include "tollmere/base/clock.h"
#include "tollmere/base/nesting.h"
#include "tollmere/database/transaction.h"

namespace tollmere {
namespace {

// One translation check: the case's name becomes the test's name through the naming lambda at the
// end of the instantiation, so each name has to be unique within its suite and use only letters,
// digits and underscores.
struct DialectCase {
    const char* name;
    // The Transact-SQL text handed to translate_tsql as the host writes it.
    const char* tsql;
    // The exact text expected back, compared character for character, spaces included.
    const char* translated;
};

// Runs each DialectCase through translate_tsql with no target given, which yields the SQLite forms
// (ifnull, last_insert_rowid, LIMIT).
class Dialect : public ::testing::TestWithParam<DialectCase> {};

TEST_P(Dialect, Translates) {
    // With only the text, the translation uses its default target.
    Translation t = translate_tsql(GetParam().tsql);
    // An empty error is what marks a successful translation; a refused one carries text here
    // instead.
    EXPECT_EQ(t.error, "");
    EXPECT_EQ(t.sql, GetParam().translated);
}

// Each DialectCase below is one test named after its name field, for example
// Forms/Dialect.Translates/isnull.
INSTANTIATE_TEST_SUITE_P(
    Forms, Dialect,
    ::testing::Values(
        DialectCase{"isnull", "select IsNull ( a , 0 ) from t", "select ifnull ( a , 0 ) from t"},
        DialectCase{"isnull_no_blank", "select isnull(a,'') from t", "select ifnull(a,'') from t"},
        DialectCase{"isnull_column_kept", "select isnull_flag from t", "select isnull_flag from t"},
        DialectCase{"top", "Select top 1 GetDate ( ) from sysobjects", "Select GetDate ( ) from sysobjects LIMIT 1"},
        DialectCase{"top_order_by", "select top 5 a from t order by a desc", "select a from t order by a desc LIMIT 5"},
        DialectCase{"top_in_subquery", "select x from t where y = (select top 1 y from u order by y) and z = 1",
                    "select x from t where y = (select y from u order by y LIMIT 1) and z = 1"},
        DialectCase{"top_nested", "select top 1 x from t where y in (select top 2 y from u)",
                    "select x from t where y in (select y from u LIMIT 2) LIMIT 1"},
        DialectCase{"top_in_union", "select top 1 a from t union all select top 2 b from u order by 1",
                    "SELECT * FROM (select a from t LIMIT 1) union all SELECT * FROM (select b from u LIMIT 2) "
                    "order by 1"},
        DialectCase{"top_distinct", "select distinct top 2 a from t", "select distinct a from t LIMIT 2"},
        DialectCase{"alias", "select \"num\" = sum ( a ) , b from t",
                    "select sum (tsql_number( a )) AS \"num\" , b from t"},
        DialectCase{"alias_second_item", "select a, \"cost\" = IsNull(b, 0) * 2 from t",
                    "select a, tsql_number(ifnull(b, 0)) * 2 AS \"cost\" from t"},
        DialectCase{"alias_single_quoted", "select 'it''s' = a + b from t",
                    "select tsql_plus(a , b) AS \"it's\" from t"},
        // A GBK character whose trail byte is "]" does not close the bracketed name.
        DialectCase{"alias_bracketed_gbk", "select [\x81\x5D + 1] = a + b from t",
                    "select tsql_plus(a , b) AS \"\x81\x5D + 1\" from t"},
        DialectCase{"alias_without_from", "select top 1 \"x\" = 1", "select 1 AS \"x\" LIMIT 1"},
        DialectCase{"datediff_minutes", "select datediff ( mi , dt_operdate , getdate ( ) ) from t",
                    "select datediff ( 'mi' , dt_operdate , getdate ( ) ) from t"},
        DialectCase{"datediff_units", "select datediff(hh,a,b), datediff(DD,a,b), datediff(ss,a,b)",
                    "select datediff('hh',a,b), datediff('dd',a,b), datediff('ss',a,b)"},
        DialectCase{"getdate_kept", "update t set d = getdate ( )", "update t set d = getdate ( )"},
        DialectCase{"insert_without_into",
                    "INSERT t_sys_system ( sys_var_id , sys_var_name ) VALUES ( ? , '系统变量' + ? )",
                    "INSERT INTO t_sys_system ( sys_var_id , sys_var_name ) VALUES ( ? , tsql_plus('系统变量' , ?) )"},
        DialectCase{"insert_into_kept", "insert into t (a) values (1)", "insert into t (a) values (1)"},
        DialectCase{"identity", "select @@IDENTITY", "select last_insert_rowid()"},
        DialectCase{"plus_precedence", "select a - b + c * d / e + -f from t",
                    "select tsql_plus(tsql_plus(tsql_number(a) - tsql_number(b) , tsql_number(c) * tsql_number(d) / "
                    "tsql_divisor(tsql_number(e))) , -tsql_number(f)) from t"},
        DialectCase{"plus_in_call", "select IsNull('(' + o.vch_spec + ')', '') from o",
                    "select ifnull(tsql_plus(tsql_plus('(' , o.vch_spec) , ')'), '') from o"},
        DialectCase{"plus_in_case",
                    "select case when a = 1 then b + 'x' else c end + d from t",
                    "select tsql_plus(case when a = 1 then tsql_plus(b , 'x') else c end , d) from t"},
        DialectCase{"plus_after_text_function", "select left(a, 2) + right(b, 1) from t",
                    "select tsql_plus(left(a, 2) , right(b, 1)) from t"},
        DialectCase{"exponent_is_no_plus", "select 1e+5 from t", "select 1e+5 from t"},
        // A chain cut short by a dangling operator leaves its groups rewritten once.
        DialectCase{"divisor_once_before_dangling_operator", "select f(g(a/b)/)/",
                    "select f(g(tsql_number(a)/tsql_divisor(tsql_number(b)))/)/"},
        DialectCase{"minus_checked", "update t set int_print = int_print - 1",
                    "update t set int_print = tsql_number(int_print) - 1"},
        DialectCase{"number_literals_unchecked", "select -1 * 2, 3 - a, sum(distinct a) from t",
                    "select -1 * 2, 3 - tsql_number(a), sum(distinct tsql_number( a)) from t"},
        DialectCase{"literals_untouched", "select 'IsNull(x) top 1 INSERT a + b' from t",
                    "select 'IsNull(x) top 1 INSERT a + b' from t"},
        DialectCase{"delete_without_from", "DELETE mesk_u_table WHERE ch_billno = ?",
                    "DELETE FROM mesk_u_table WHERE ch_billno = ?"},
        DialectCase{"update_set_qualified", "update t set t.a = 1 where t.b = 2", "update t set a = 1 where t.b = 2"},
        DialectCase{"update_target_repeated", "update t set a = u.a from t, u where t.id = u.id",
                    "UPDATE t set a = u.a FROM u WHERE t.id = u.id"},
        DialectCase{"unknown_passes", "update mesk_u_table set ch_state = 'P' where ch_billno = ?",
                    "update mesk_u_table set ch_state = 'P' where ch_billno = ?"}),
    [](const auto& info) { return std::string(info.param.name); });

// Where the server's translation differs, as PostgreSQL receives it.
class ServerDialect : public ::testing::TestWithParam<DialectCase> {};

TEST_P(ServerDialect, Translates) {
    // The second field of the target is the text that stands in for getdate() on PostgreSQL: the
    // getdate_is_the_clock case expects exactly this literal in place of GetDate ( ).
    Translation t = translate_tsql(GetParam().tsql, {SqlTarget::PostgreSQL, "2026-01-02 12:00:00.000"});
    EXPECT_EQ(t.error, "");
    EXPECT_EQ(t.sql, GetParam().translated);
}

// Only the forms whose PostgreSQL text differs from the SQLite one are listed here; anything else
// is covered by the Dialect suite above.
INSTANTIATE_TEST_SUITE_P(
    Forms, ServerDialect,
    ::testing::Values(
        DialectCase{"isnull", "select IsNull(a, 0) from t", "select coalesce(a, 0) from t"},
        DialectCase{"identity", "select @@IDENTITY", "select lastval()"},
        DialectCase{"getdate_is_the_clock", "Select top 1 GetDate ( ) from sysobjects",
                    "Select '2026-01-02 12:00:00.000' from sysobjects LIMIT 1"},
        DialectCase{"parameters_numbered", "update t set a = ? where b = '?' and c = ?",
                    "update t set a = $1 where b = '?' and c = $2"},
        DialectCase{"plus_kept", "select a + b * c / d from t", "select a + b * c / d from t"},
        DialectCase{"like", "select 1 from t where a.b + '%' like ? escape '\\' and c not like '[ab]%'",
                    "select 1 from t where tsql_like(a.b + '%' , $1 , '\\') and NOT tsql_like(c  , '[ab]%')"},
        DialectCase{"like_in_call", "select count(*) from t where isnull(x, '') like 'a%'",
                    "select count(*) from t where tsql_like(coalesce(x, '') , 'a%')"},
        DialectCase{"top_in_union", "select top 1 a from t union all select b from u",
                    "SELECT * FROM (select a from t LIMIT 1) AS top_member union all select b from u"},
        DialectCase{"delete_joined", "delete b from bill b, orderdish o where b.x = o.x",
                    "DELETE FROM bill WHERE ctid IN (SELECT b.ctid FROM bill b, orderdish o WHERE b.x = o.x)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The forms run on a database of each engine. Each row: a statement and the one value the
// restaurant's server gives, or the start of the error text it fails with (the server back
// end reports PostgreSQL's own text where it words a failure differently).
struct RunCase {
    // Becomes the second half of the test name, after the engine's name.
    const char* name;
    const char* tsql;
    const char* value;  // the first column of the first row as text; "<null>", "<no row>"
    const char* error;  // nullptr when the statement succeeds
    const char* server_error = nullptr;  // PostgreSQL's words, when they differ
};

using testing_support::Engine;

// One database per engine for the whole suite; each case runs in a transaction it rolls back.
testing_support::TestDatabase& dialect_database(Engine engine) {
    // Static, so the directory, and the databases made in it, outlive every test of the suite
    // rather than one case.
    static testing_support::TempDir dir;
    // At most one database per engine; a new one is only made the first time an engine is asked
    // for.
    static std::map<Engine, std::unique_ptr<testing_support::TestDatabase>> made;
    // operator[] inserts an empty pointer on the first lookup of an engine, which the check below
    // turns into a database.
    auto& db = made[engine];
    if (!db) {
        // The database starts empty; the tables it needs come from the statement below.
        db = std::make_unique<testing_support::TestDatabase>(engine, dir.path(), testing_support::Contents::Empty);
        // The seed rows the run cases count on: D3's price 0 is the zero divisor, flow 2's null
        // spec and flow 3's empty spec pick rows for the IsNull and joined-delete cases, and B3
        // has no order lines, so a join never reaches it.
        db->exec(
            "create table dish (ch_dishno text, vch_dishname text, num_price numeric);"
            "create table orderdish (ch_billno text, ch_dishno text, vch_spec text, num_num numeric, int_flow int);"
            "create table bill (ch_billno text, ch_tableno text, num_cost numeric, ch_state text);"
            "insert into dish values ('D1', 'Fish', 12.5), ('D2', 'Tea', 3), ('D3', 'Rice', 0);"
            "insert into orderdish values ('B1', 'D1', 'big', 2, 1), ('B1', 'D2', null, 1, 2), "
            "('B2', 'D3', '', 3, 3);"
            "insert into bill values ('B1', 'T1', 0, 'O'), ('B2', 'T2', 0, 'O'), ('B3', 'T3', 5, 'O');");
    }
    // The same object is returned for every case on that engine, so the seed rows must come back
    // unchanged after each case.
    return *db;
}

// sqlca on the suite's database of one engine; disconnecting rolls back what a case changed.
template <class Param>
class OnDatabase : public ::testing::TestWithParam<Param> {
protected:
    // Points sqlca at the suite's database for the engine; an ASSERT failure here stops only this
    // helper, so the test body still runs on a connection that failed.
    void connect(Engine engine) {
        auto& db = dialect_database(engine);
        sqlca.DBMS = db.dbms;
        sqlca.Database = db.database;
        sqlca.ServerName = db.server_name;
        sqlca.LogId = db.log_id;
        ASSERT_EQ(sqlca.connect(), 0) << sqlca.SQLErrText;
    }
    // Runs after every case, including a failed one, so no case's writes reach the next case.
    void TearDown() override { EXPECT_TRUE(sqlca.disconnect().ok()); }

    // A fixed clock time: it is the text the server_time case expects from getdate(), and the
    // instant the datediff case counts up to.
    FakeClock clock{DateTime::from_parts(2026, 1, 2, 12, 0, 0)};
    // Built with the fixed clock, so getdate() in a statement gives that clock's time and not the
    // machine's.
    Transaction sqlca{clock};
};

// Parameters are an engine and a run case; kRunCases is combined with every engine, so each case
// runs once per engine.
class DialectOnDatabase : public OnDatabase<std::tuple<Engine, RunCase>> {
protected:
    // Connects before each case to that engine's shared database.
    void SetUp() override { connect(std::get<0>(GetParam())); }
};

// Turns the first result value into the text RunCase.value is compared with; SQL NULL becomes the
// "<null>" marker.
std::string text_of(const Value& v) { return v.is_null() ? "<null>" : v.as_text().value(); }

// A plain select is sent through query and its first value read. A statement with a check after
// the semicolon is sent through execute instead, and the check's select is read.
TEST_P(DialectOnDatabase, GivesTheServersResult) {
    const RunCase& c = std::get<1>(GetParam());
    std::string sql = c.tsql;
    // a change is checked by the select after the semicolon, in the same transaction
    std::string check;
    // Splits at the first semicolon only: everything after it is the check, so the statement
    // itself must hold none.
    if (auto semi = sql.find(';'); semi != std::string::npos) {
        check = sql.substr(semi + 1);
        sql = sql.substr(0, semi);
    }
    std::vector<std::vector<Value>> rows;
    // The check decides the call: a write goes through execute, whose rows are not read, while a
    // lone select needs query to fill rows.
    const long rc = (check.empty() ? sqlca.query(sql, {}, rows) : sqlca.execute(sql)).code;
    if (c.error) {
        // The PostgreSQL wording is used only on the server engine and only where a case gives
        // one; for example update_set_other_table_fails has none, so both engines must start with
        // the same words.
        const char* words = std::get<0>(GetParam()) == Engine::PostgreSQL && c.server_error ? c.server_error : c.error;
        EXPECT_EQ(rc, -1);
        // rfind with position 0 only matches at the start, so this tests that SQLErrText begins
        // with the expected words and ignores whatever detail follows.
        EXPECT_EQ(sqlca.SQLErrText.rfind(words, 0), 0u) << sqlca.SQLErrText;
        return;
    }
    ASSERT_EQ(rc, 0) << sqlca.SQLErrText;
    if (!check.empty()) {
        // The check runs in the same transaction, so it sees the write just made, which the
        // disconnect in TearDown then rolls back.
        ASSERT_EQ(sqlca.query(check, {}, rows), 0) << sqlca.SQLErrText;
    }
    // An empty result is compared as "<no row>", so a case can expect that no row came back.
    EXPECT_EQ(rows.empty() ? "<no row>" : text_of(rows[0][0]), c.value);
}

// Values follow from the seed rows. numbers_add is 12.5 + 2 = 14.5. update_from_aliased_target
// sets B2 to 3 * 2 = 6, so the sum of costs is 0 + 6 + 5 = 11. delete_joined removes B2, the only
// bill with an empty-spec line. datediff_counts_boundaries crosses one minute boundary and one day
// boundary, so the result is 1 + 1 = 2. division_kept gives 3 because 7 / 2 is integer division.
const RunCase kRunCases[] = {
        RunCase{"text_plus_text", "select vch_dishname + ch_dishno from dish where ch_dishno = 'D1'", "FishD1",
                nullptr},
        RunCase{"literal_plus_column", "select 'T:' + vch_dishname + ch_dishno from dish where ch_dishno = 'D2'",
                "T:TeaD2", nullptr},
        RunCase{"isnull_joins", "select IsNull(vch_dishname,'') + IsNull(vch_spec,'') from dish d, orderdish o "
                                "where d.ch_dishno = o.ch_dishno and o.int_flow = 2",
                "Tea", nullptr},
        RunCase{"dish_line_with_variant",
                "select d.vch_dishname + IsNull('(' + o.vch_spec + ')', '') from dish d, orderdish o "
                "where d.ch_dishno = o.ch_dishno and o.int_flow = 1",
                "Fish(big)", nullptr},
        RunCase{"dish_line_null_variant",
                "select d.vch_dishname + IsNull('(' + o.vch_spec + ')', '') from dish d, orderdish o "
                "where d.ch_dishno = o.ch_dishno and o.int_flow = 2",
                "Tea", nullptr},
        RunCase{"null_joins_to_null", "select vch_spec + 'x' from orderdish where int_flow = 2", "<null>", nullptr},
        RunCase{"numbers_add", "select num_price + num_num from dish, orderdish where int_flow = 1 and "
                               "dish.ch_dishno = 'D1'",
                "14.5", nullptr},
        RunCase{"precedence", "select 2 + 3 * 4 - 1 + (2 + 3) * 2", "23", nullptr},
        RunCase{"text_number_converts", "select '5' + 2", "7", nullptr},
        RunCase{"text_not_a_number_fails", "select 'abc' + 2", nullptr, "转换失败",
                "invalid input syntax for type integer"},
        // A text that holds no number is refused by arithmetic, never read by its leading digits.
        RunCase{"text_minus_fails", "select 'abc' - 2", nullptr, "转换失败:'abc'不是数字",
                "invalid input syntax for type integer"},
        RunCase{"text_column_times_fails", "select vch_dishname * 2 from dish where ch_dishno = 'D1'", nullptr,
                "转换失败:'Fish'不是数字", "operator does not exist"},
        RunCase{"negated_text_fails", "select -vch_spec from orderdish where int_flow = 1", nullptr,
                "转换失败:'big'不是数字", "operator does not exist"},
        RunCase{"sum_of_texts_fails", "select sum(vch_dishname) from dish", nullptr, "转换失败",
                "function sum(text) does not exist"},
        RunCase{"number_text_times", "select '5' * 2", "10", nullptr},
        RunCase{"sum_of_products", "select sum(num_num * 2) from orderdish", "12", nullptr},
        RunCase{"null_operand_gives_null", "select num_num - null from orderdish where int_flow = 1", "<null>",
                nullptr},
        RunCase{"alias_single_quoted", "select 'n' = count(*) from dish order by n", "3", nullptr},
        RunCase{"like_class", "select count(*) from dish where vch_dishname like '[FT]%'", "2", nullptr},
        RunCase{"like_range_negated", "select vch_dishname from dish where vch_dishname like '[^A-R]%'", "Tea",
                nullptr},
        RunCase{"like_case_and_underscore", "select count(*) from dish where vch_dishname like 'r_ce'", "1",
                nullptr},
        RunCase{"like_escape", "select count(*) from dish where vch_dishname + '%' like '_i%!%' escape '!'", "2",
                nullptr},
        RunCase{"top_each_member_of_union",
                "select count(*) from (select top 1 ch_dishno from dish union all "
                "select top 1 ch_dishno from orderdish) x",
                "2", nullptr},
        RunCase{"top_outer_and_sub",
                "select top 1 ch_dishno from dish where ch_dishno in (select top 1 ch_dishno from orderdish "
                "order by int_flow desc)",
                "D3", nullptr},
        RunCase{"division_by_zero", "select num_num / num_price from dish, orderdish where dish.ch_dishno = 'D3'",
                nullptr, "除数为零", "division by zero"},
        RunCase{"modulo_by_zero", "select 5 % 0", nullptr, "除数为零", "division by zero"},
        RunCase{"division_kept", "select 7 / 2", "3", nullptr},
        RunCase{"update_from_target_repeated",
                "update bill set num_cost = o.num_num from bill, orderdish o where bill.ch_billno = o.ch_billno "
                "and o.int_flow = 1;select num_cost from bill where ch_billno = 'B1'",
                "2", nullptr},
        RunCase{"update_from_aliased_target",
                "update b set b.num_cost = o.num_num * 2 from bill b, orderdish o where b.ch_billno = o.ch_billno "
                "and o.int_flow = 3;select sum(num_cost) from bill",
                "11", nullptr},
        RunCase{"update_from_join",
                "update b set num_cost = o.num_num from bill b inner join orderdish o on b.ch_billno = o.ch_billno "
                "where o.int_flow = 2;select num_cost from bill where ch_billno = 'B1'",
                "1", nullptr},
        RunCase{"update_set_other_table_fails",
                "update b set o.num_num = 1 from bill b, orderdish o where b.ch_billno = o.ch_billno;select 1",
                nullptr, "UPDATE修改了o的列"},
        RunCase{"update_from_left_join_fails",
                "update b set num_cost = 1 from orderdish o left join bill b on b.ch_billno = o.ch_billno;select 1",
                nullptr, "UPDATE ... FROM"},
        RunCase{"delete_without_from", "delete bill where ch_billno = 'B3';select count(*) from bill", "2", nullptr},
        RunCase{"delete_joined",
                "delete b from bill b, orderdish o where b.ch_billno = o.ch_billno and o.vch_spec = '';"
                "select count(*) from bill where ch_billno = 'B2'",
                "0", nullptr},
        RunCase{"delete_joined_target_missing", "delete bill from orderdish o where 1 = 1;select 1", nullptr,
                "DELETE ... FROM"},
        RunCase{"server_time", "select top 1 getdate() from sysobjects", "2026-01-02 12:00:00.000", nullptr},
        RunCase{"datediff_counts_boundaries",
                "select datediff(mi, '2026-01-02 11:59:59', getdate()) + datediff(dd, '2026-01-01 23:59:00', "
                "getdate())",
                "2", nullptr},
        RunCase{"top_keeps_order", "select top 2 ch_dishno from dish order by num_price desc", "D1", nullptr},
};

// Combine crosses every engine with every run case; both go into the test name so the names stay
// unique.
INSTANTIATE_TEST_SUITE_P(Forms, DialectOnDatabase,
                         ::testing::Combine(::testing::ValuesIn(testing_support::kEngines),
                                            ::testing::ValuesIn(kRunCases)),
                         [](const auto& info) {
                             // For example, the engine's name, then "_text_plus_text".
                             return testing_support::engine_name(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).name;
                         });

// Concatenates part the given number of times; zero or a negative count gives an empty string.
std::string repeated(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

// Groups and CASE blocks open at once, up to the bound, are translated; one more is refused.
TEST(DialectNesting, RefusedJustPastTheBound) {
    // Each kind has an opening text and the text that closes it; a CASE block only closes with "
    // end".
    const struct {
        const char* name;
        std::string open, close;
    } kinds[] = {{"groups", "(", ")"}, {"case_blocks", "case when a = 1 then ", " end"}};
    for (const auto& k : kinds) {
        // Checks the exact edge: the bound itself must still translate, and one level more must be
        // refused.
        for (int depth : {kMaxNesting, kMaxNesting + 1}) {
            // For example, groups at depth 2 give "select ((a/b))". The a/b sits at the deepest
            // level, so the division rewrite has to happen inside every level.
            const std::string sql = "select " + repeated(k.open, depth) + "a/b" + repeated(k.close, depth);
            const Translation t = translate_tsql(sql);
            // The expected message is converted from GBK, so the translation reports its error in
            // UTF-8.
            EXPECT_EQ(t.error, depth > kMaxNesting ? gbk_to_utf8("嵌套层数过多") : "") << k.name << " " << depth;
            // A refused translation gives no SQL at all, while an accepted one never gives empty
            // SQL.
            EXPECT_EQ(t.sql.empty(), depth > kMaxNesting) << k.name << " " << depth;
        }
    }
}

// Whether a statement writes decides the engine's row count and the server's writer lock.
TEST(DialectWrites, ByTheStatementNotByItsWords) {
    // Each statement and whether it writes. Keywords inside comments, strings, function names or
    // column names must not count; only the statement's leading verb does, or the statement
    // reached past a WITH.
    const struct {
        const char* sql;
        bool writes;
    } cases[] = {
        {"insert t (a) values (1)", true},
        {"Update t set a = 1", true},
        {"-- why\n/* which */ (delete from t)", true},
        {"replace into t values (1)", true},
        {"select replace(a, 'x', 'y') from t", false},
        {"select updated, 'delete' from t", false},
        {"create table t (a int)", false},
        {"", false},
        // behind a WITH: the statement its tables lead to, or a table that is itself a write
        {"with s as (select updated from t) select * from s", false},
        {"with s as (select 'insert' as w) select w from s", false},
        {"with s (a) as (select 1) update t set a = (select a from s)", true},
        {"WITH RECURSIVE s AS (select 1 union all select 1 from s), \"u\" as not materialized (select 2) "
         "insert into t select * from s",
         true},
        {"with d as (delete from t returning *) select count(*) from d", true},
        {"with", false},
    };
    // The writes flag has to be the same on both targets; the empty clock text plays no part in
    // deciding it.
    for (SqlTarget target : {SqlTarget::SQLite, SqlTarget::PostgreSQL})
        for (const auto& c : cases) EXPECT_EQ(translate_tsql(c.sql, {target, ""}).writes, c.writes) << c.sql;
}

// Text no translation can read, from wherever a host takes it: the statement fails with a text
// (the form it could not translate, or the engine's own), and nothing reads past its end, runs
// the stack out or grows without bound.
class HostileStatements : public OnDatabase<Engine> {
protected:
    // Connects to the parameter engine's shared database, as the run cases do.
    void SetUp() override { connect(GetParam()); }
};

TEST_P(HostileStatements, FailWithAText) {
    // A dangling division at each level: after two rounds the text is "f(f(a/b)/)/", and after 24
    // it holds 24 nested calls.
    std::string dangling = "a/b";  // select f(f(a/b)/)/ ...: each level once tripled the text
    for (int level = 0; level < 24; ++level) dangling = "f(" + dangling + ")/";
    // Every statement here has to fail through sqlca with a text, not crash or run for ever.
    const struct {
        std::string sql;
        const char* error;  // the start of SQLErrText; "" for the engine's own words
    } cases[] = {
        {"delete b from i.", "DELETE ... FROM:i之后缺少表名"},
        {"update b set x = 1 from i.", "UPDATE ... FROM:i之后缺少表名"},
        {"delete b from bill b, i.", "DELETE ... FROM:i之后缺少表名"},
        {"select " + dangling, ""},
        {"select " + repeated("(", 100000) + "1" + repeated(")", 100000), "嵌套层数过多"},
        {"select " + repeated("case when 1 = 1 then ", 5000) + "1" + repeated(" end", 5000), "嵌套层数过多"},
    };
    for (const auto& c : cases) {
        // Each statement goes through execute, the path a host's statement takes; -1 is the
        // failure code expected.
        EXPECT_EQ(sqlca.execute(c.sql), -1) << c.sql.substr(0, 40);
        EXPECT_EQ(sqlca.SQLErrText.rfind(c.error, 0), 0u) << sqlca.SQLErrText;
        // Needed because rfind of the empty string at position 0 always succeeds: without it, an
        // empty SQLErrText would pass the engine-words case.
        EXPECT_NE(sqlca.SQLErrText, "");
    }
}

// One instance per engine, named after the engine, so every hostile statement is tried on both.
INSTANTIATE_TEST_SUITE_P(Engines, HostileStatements, ::testing::ValuesIn(testing_support::kEngines),
                         [](const auto& info) { return testing_support::engine_name(info.param); });

}  // namespace
}  // namespace tollmere
