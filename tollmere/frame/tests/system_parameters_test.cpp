#include <gtest/gtest.h>

#include <string>

#include "testing/tollmere/database/faulty_sql_backend.h"
#include "testing/tollmere/database/sql_result_codes.h"
#include "testing/tollmere/frame/frame_fixture.h"
#include "tollmere/frame/gf_get_sysparm.h"
#include "tollmere/frame/n_func.h"

using tollmere::Text;

namespace {

const Text kNull;

// Every case runs on both engines: the embedded file and the server.
class SystemParameters : public ::testing::TestWithParam<testing_support::Engine> {
protected:
    void SetUp() override {
        ctx.peek.exec(
            "insert into mesk_sys_parameter values ('bp_title', '欢迎光临', 'x');"
            "insert into mesk_sys_parameter values ('bp_memo', NULL, 'x');"
            "insert into mesk_sys_parameter values ('bp_payno', '', 'x');"
            "insert into t_sys_system values ('is_distributed ', 'role', '0');");
        ctx.connect();
        ctx.g.create_gfunc();
    }
    tollmere::n_func& gfunc() { return *ctx.g.gfunc; }

    frame_test::FrameContext ctx{false, GetParam()};
};

TEST_P(SystemParameters, ReadersGiveValueDefaultOrNull) {
    struct Case {
        const char* key;
        Text fallback;
        Text parameter;  // gf_get_sysparm and f_get_sysparm
        Text variable;   // of_get_sysvar
    };
    const Case cases[] = {
        {"bp_title", Text("d"), Text("欢迎光临"), Text("欢迎光临")},
        {"bp_memo", Text("d"), kNull, kNull},             // a stored NULL is not "no row"
        {"bp_payno", Text("d"), Text(""), Text("")},      // nor is the empty text
        {"no_such_key", Text("d"), Text("d"), Text("")},  // no row: the caller's default
        {"no_such_key", Text(""), Text(""), Text("")},
        {"no_such_key", kNull, kNull, Text("")},
        {"BP_TITLE", Text("d"), Text("d"), Text("")},  // plain equality on the key
        {"bp_title  ", Text("d"), Text("欢迎光临"), Text("欢迎光临")},  // trailing blanks do not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(tollmere::gf_get_sysparm(ctx.g, c.key, c.fallback).value, c.parameter);
        EXPECT_EQ(gfunc().f_get_sysparm(c.key, c.fallback), c.parameter);
        EXPECT_EQ(gfunc().of_get_sysvar(c.key), c.variable);
    }
}

// The table has no key: a parameter written twice fails every reader with a text that names
// it and the fix, as the host sees it in sqlca too, instead of an English text that names
// neither.
TEST_P(SystemParameters, SeveralRowsOfOneParameterNameItAndTheFix) {
    EXPECT_TRUE(ctx.g.sqlca.disconnect().ok());
    ctx.peek.exec("insert into mesk_sys_parameter values ('bp_title', '欢迎', 'x')");
    ctx.connect();
    const std::string text = "系统参数bp_title在mesk_sys_parameter中有多行,请删除多余的行,只保留一行";
    const tollmere::SysparmRead got = tollmere::gf_get_sysparm(ctx.g, "bp_title", "d");
    EXPECT_TRUE(got.read.failed());
    EXPECT_EQ(got.read.error, text);
    EXPECT_EQ(got.value, Text("d"));
    EXPECT_EQ(gfunc().f_get_sysparm("bp_title", "d"), Text("d"));
    EXPECT_EQ(ctx.g.sqlca.SQLCode, -1);
    EXPECT_EQ(ctx.g.sqlca.SQLErrText, text);
    EXPECT_EQ(gfunc().of_get_sysvar("bp_title"), Text(""));
}

TEST_P(SystemParameters, KeyWithQuoteIsBoundNotSpliced) {
    EXPECT_EQ(gfunc().f_get_sysparm("x' or '1'='1", "d"), Text("d"));
    EXPECT_EQ(gfunc().f_set_sysparm("o'brien", "1", "it's"), 1);
    EXPECT_EQ(gfunc().f_get_sysparm("o'brien", "d"), Text("1"));
}

TEST_P(SystemParameters, SetSysparmInsertsNewKeyUncommitted) {
    EXPECT_EQ(gfunc().f_set_sysparm("round_mode", "2", "舍入方式"), 1);
    EXPECT_EQ(gfunc().f_get_sysparm("round_mode", "d"), Text("2"));
    EXPECT_TRUE(ctx.peek.rows("select * from mesk_sys_parameter where vch_parameter = 'round_mode'").empty());
    EXPECT_TRUE(ctx.g.sqlca.commit().ok());
    EXPECT_EQ(ctx.peek.rows("select vch_value, vch_explain from mesk_sys_parameter where vch_parameter = 'round_mode'"),
              (std::vector<std::vector<std::string>>{{"2", "舍入方式"}}));
}

TEST_P(SystemParameters, SetSysparmUpdatesEveryRowOfKeyAndKeepsExplanation) {
    EXPECT_TRUE(ctx.g.sqlca.disconnect().ok());
    ctx.peek.exec("insert into mesk_sys_parameter values ('bp_title', 'second', 'y')");
    ctx.connect();
    EXPECT_EQ(gfunc().f_set_sysparm("bp_title", "新标题", "ignored"), 1);
    EXPECT_TRUE(ctx.g.sqlca.commit().ok());
    EXPECT_EQ(ctx.peek.rows("select vch_value, vch_explain from mesk_sys_parameter where vch_parameter = 'bp_title' "
                            "order by vch_explain"),
              (std::vector<std::vector<std::string>>{{"新标题", "x"}, {"新标题", "y"}}));
}

TEST_P(SystemParameters, SetSysparmReportsFailedStatement) {
    EXPECT_TRUE(ctx.g.sqlca.disconnect().ok());
    ctx.peek.exec("drop table mesk_sys_parameter");
    ctx.connect();
    EXPECT_EQ(gfunc().f_set_sysparm("round_mode", "2", "m"), 0);
}

// A count that could not be read says nothing about the row: nothing is written, where a
// count taken for 0 would add a second row for a parameter that has one.
TEST(SetSysparm, AFailedCountWritesNothing) {
    frame_test::FrameContext ctx;
    ctx.peek.exec("insert into mesk_sys_parameter values ('round_mode', '1', 'x')");
    auto plan = std::make_shared<runtime_test::FaultPlan>();
    plan->fail_at = 1;
    frame_test::use_database(ctx.g.sqlca, ctx.database);
    ASSERT_TRUE(ctx.g.sqlca.connect(std::make_unique<runtime_test::FaultySqlBackend>(ctx.clock, plan)).ok());
    ctx.g.create_gfunc();
    EXPECT_EQ(ctx.g.gfunc->f_set_sysparm("round_mode", "2", "m"), 0);
    EXPECT_EQ(plan->operations, 1);
    EXPECT_TRUE(ctx.g.sqlca.commit().ok());
    EXPECT_EQ(ctx.peek.rows("select vch_value from mesk_sys_parameter where vch_parameter = 'round_mode'"),
              (std::vector<std::vector<std::string>>{{"1"}}));
}

TEST_P(SystemParameters, SetSysvarUpdatesTrimmedCaseFoldedCodeAndCommits) {
    EXPECT_TRUE(gfunc().of_set_sysvar("Is_Distributed", "1"));
    EXPECT_EQ(ctx.peek.rows("select sys_var_id, sys_var_value from t_sys_system"),
              (std::vector<std::vector<std::string>>{{"is_distributed ", "1"}}));
}

TEST_P(SystemParameters, SetSysvarInsertsMissingCodeAndCommits) {
    EXPECT_TRUE(gfunc().of_set_sysvar("last_day", "2026-01-02"));
    EXPECT_EQ(ctx.peek.rows("select sys_var_name, sys_var_value from t_sys_system where sys_var_id = 'last_day'"),
              (std::vector<std::vector<std::string>>{{"系统变量last_day", "2026-01-02"}}));
    // The two routines work on different tables.
    EXPECT_EQ(gfunc().of_get_sysvar("last_day"), Text(""));
}

TEST_P(SystemParameters, SetSysvarUpdatesDuplicatesWithoutAddingAnother) {
    EXPECT_TRUE(ctx.g.sqlca.disconnect().ok());
    ctx.peek.exec("insert into t_sys_system values ('IS_DISTRIBUTED', 'role', '0')");
    ctx.connect();
    EXPECT_TRUE(gfunc().of_set_sysvar("is_distributed", "3"));
    EXPECT_EQ(ctx.peek.rows("select sys_var_value from t_sys_system"),
              (std::vector<std::vector<std::string>>{{"3"}, {"3"}}));
}

TEST_P(SystemParameters, SetSysvarFailedInsertRollsBackWholeTransaction) {
    ASSERT_EQ(gfunc().f_set_sysparm("round_mode", "2", "m"), 1);  // the caller's own, uncommitted
    EXPECT_FALSE(gfunc().of_set_sysvar(kNull, "1"));               // sys_var_id may not be NULL
    EXPECT_EQ(gfunc().f_get_sysparm("round_mode", "gone"), Text("gone"));
    EXPECT_EQ(ctx.peek.rows("select count(*) from t_sys_system"), (std::vector<std::vector<std::string>>{{"1"}}));
}

TEST_P(SystemParameters, SetSysvarFailedUpdateRollsBack) {
    EXPECT_TRUE(ctx.g.sqlca.disconnect().ok());
    ctx.peek.exec("drop table t_sys_system");
    ctx.connect();
    ASSERT_EQ(gfunc().f_set_sysparm("round_mode", "2", "m"), 1);
    EXPECT_FALSE(gfunc().of_set_sysvar("x", "1"));
    EXPECT_EQ(gfunc().f_get_sysparm("round_mode", "gone"), Text("gone"));
}

INSTANTIATE_TEST_SUITE_P(Engines, SystemParameters, ::testing::ValuesIn(testing_support::kEngines),
                         [](const auto& info) { return testing_support::engine_name(info.param); });

}  // namespace
