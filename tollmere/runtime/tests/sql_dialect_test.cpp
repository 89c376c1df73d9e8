// Each Transact-SQL form the library writes, as SQLite receives it.
#include <gtest/gtest.h>

#include "tollmere/runtime/sql_dialect.h"

namespace tollmere {
namespace {

// One case: a label that becomes the test's name, the Transact-SQL input and the exact SQLite text
// expected back.
struct DialectCase {
    // Must be unique and made only of letters, digits and underscores, since the name generator
    // below returns it unchanged as the gtest name.
    const char* name;
    const char* tsql;
    // Compared as a whole string, so blanks, letter case of untouched words and the LIMIT's place
    // all have to match.
    const char* sqlite;
};

// Holds no state of its own; each DialectCase becomes one Translates test.
class Dialect : public ::testing::TestWithParam<DialectCase> {};

TEST_P(Dialect, Translates) { EXPECT_EQ(translate_tsql(GetParam().tsql), GetParam().sqlite); }

// The cases fix the translator's rules: IsNull in any case becomes ifnull, but a name that only
// begins with isnull stays; top n moves to a LIMIT at the end of its own select, inside the
// parentheses for a subquery; "x" = expr becomes expr AS "x"; datediff's unit is quoted and
// lowered; INSERT gains INTO; a + beside a string literal becomes || while a + between numbers
// stays; and text inside quotes, doubled quotes included, is never rewritten.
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
        DialectCase{"top_distinct", "select distinct top 2 a from t", "select distinct a from t LIMIT 2"},
        DialectCase{"alias", "select \"num\" = sum ( a ) , b from t",
                    "select sum ( a ) AS \"num\" , b from t"},
        DialectCase{"alias_second_item", "select a, \"cost\" = IsNull(b, 0) * 2 from t",
                    "select a, ifnull(b, 0) * 2 AS \"cost\" from t"},
        DialectCase{"alias_without_from", "select top 1 \"x\" = 1", "select 1 AS \"x\" LIMIT 1"},
        DialectCase{"datediff_minutes", "select datediff ( mi , dt_operdate , getdate ( ) ) from t",
                    "select datediff ( 'mi' , dt_operdate , getdate ( ) ) from t"},
        DialectCase{"datediff_units", "select datediff(hh,a,b), datediff(DD,a,b), datediff(ss,a,b)",
                    "select datediff('hh',a,b), datediff('dd',a,b), datediff('ss',a,b)"},
        DialectCase{"getdate_kept", "update t set d = getdate ( )", "update t set d = getdate ( )"},
        DialectCase{"insert_without_into",
                    "INSERT t_sys_system ( sys_var_id , sys_var_name ) VALUES ( ? , '系统变量' + ? )",
                    "INSERT INTO t_sys_system ( sys_var_id , sys_var_name ) VALUES ( ? , '系统变量' || ? )"},
        DialectCase{"insert_into_kept", "insert into t (a) values (1)", "insert into t (a) values (1)"},
        DialectCase{"identity", "select @@IDENTITY", "select last_insert_rowid()"},
        DialectCase{"plus_numbers_kept", "update t set int_print = int_print + 1", "update t set int_print = int_print + 1"},
        DialectCase{"literals_untouched", "select 'IsNull(x) top 1 INSERT a' from t",
                    "select 'IsNull(x) top 1 INSERT a' from t"},
        DialectCase{"doubled_quote_literal", "select 'it''s + top' + a from t", "select 'it''s + top' || a from t"},
        DialectCase{"unknown_passes", "update mesk_u_table set ch_state = 'P' where ch_billno = ?",
                    "update mesk_u_table set ch_state = 'P' where ch_billno = ?"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tollmere
