#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "testing/plain/monotonic_clock.h"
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

// Every operation of a parameter's or a variable's store failed in turn, on a sqlca with
// AutoCommit off (the host commits after 1 and rolls back after 0, except after of_set_sysvar,
// which ends its transaction itself) and on one that commits each statement by itself: each run
// stores the value whole and says so, or leaves the table as it was and says that.
TEST(ParameterStores, EveryFailedOperationStoresAllOrNothing) {
    using Rows = std::vector<std::vector<std::string>>;
    frame_test::FrameContext ctx;
    const struct {
        const char* name;
        std::function<bool(tollmere::n_func&)> store;
        bool host_ends;
        const char* query;
        Rows before, after;
    } stores[] = {
        {"a new parameter", [](tollmere::n_func& f) { return f.f_set_sysparm("round_mode", "2", "m") == 1; }, true,
         "select vch_value from mesk_sys_parameter where vch_parameter = 'round_mode'", {}, {{"2"}}},
        {"a parameter that has a row", [](tollmere::n_func& f) { return f.f_set_sysparm("bp_title", "新", "m") == 1; },
         true, "select vch_value from mesk_sys_parameter where vch_parameter = 'bp_title'", {{"x"}}, {{"新"}}},
        {"a variable", [](tollmere::n_func& f) { return f.of_set_sysvar("Is_Distributed", "1"); }, false,
         "select sys_var_value from t_sys_system where sys_var_id = 'Is_Distributed'", {{"0"}}, {{"1"}}},
    };
    auto plan = std::make_shared<runtime_test::FaultPlan>();
    // One store with the n-th operation failing; whether it said it stored.
    auto run = [&](const auto& store, bool autocommit, long fail_at) {
        if (ctx.g.sqlca.connected()) {
            EXPECT_TRUE(ctx.g.sqlca.disconnect().ok());
        }
        ctx.peek.exec("delete from mesk_sys_parameter; delete from t_sys_system;"
                      "insert into mesk_sys_parameter values ('bp_title', 'x', 'x');"
                      "insert into t_sys_system values ('Is_Distributed', 'role', '0')");
        *plan = runtime_test::FaultPlan{};
        plan->fail_at = fail_at;
        frame_test::use_database(ctx.g.sqlca, ctx.database);
        ctx.g.sqlca.AutoCommit = autocommit;
        EXPECT_TRUE(ctx.g.sqlca.connect(std::make_unique<runtime_test::FaultySqlBackend>(ctx.clock, plan)).ok());
        if (!ctx.g.gfunc) ctx.g.create_gfunc();
        bool stored = store.store(*ctx.g.gfunc);
        if (store.host_ends && !autocommit) stored = stored ? ctx.g.sqlca.commit().ok() : !ctx.g.sqlca.rollback().ok();
        EXPECT_FALSE(ctx.g.sqlca.in_transaction());
        return stored;
    };
    for (const auto& store : stores) {
        for (const bool autocommit : {false, true}) {
            SCOPED_TRACE(std::string(store.name) + (autocommit ? ", AutoCommit" : ""));
            ASSERT_TRUE(run(store, autocommit, 0));
            EXPECT_EQ(ctx.peek.rows(store.query), store.after);
            const long operations = plan->operations;
            for (long n = 1; n <= operations; ++n) {
                SCOPED_TRACE("operation " + std::to_string(n));
                const bool stored = run(store, autocommit, n);
                SCOPED_TRACE(plan->log[std::size_t(n - 1)]);
                EXPECT_FALSE(stored);
                EXPECT_EQ(ctx.peek.rows(store.query), store.before);
            }
        }
    }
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

// Waits, bounded, until `done` says so.
void wait_until(const std::function<bool()>& done) {
    const long long until = testing_support::monotonic_ms() + 60000;
    while (!done() && testing_support::monotonic_ms() < until) usleep(5 * 1000);
}

// Two hosts set one parameter that has no row yet. The first stops between its count and its
// insert; the second comes meanwhile. The count is read once the writers' turn is the first
// host's, so the second waits for its commit, finds the row and updates it: one row, whatever
// the engine, and neither host fails.
TEST_P(SystemParameters, TwoHostsSettingOneNewParameterLeaveOneRow) {
    std::atomic<bool> first_at_insert{false}, insert_may_go{false}, second_at_turn{false}, second_done{false};
    auto first_plan = std::make_shared<runtime_test::FaultPlan>();
    first_plan->before = [&](const std::string& operation) {
        if (operation.rfind("prepare insert into mesk_sys_parameter", 0) != 0) return;
        first_at_insert = true;
        wait_until([&] { return insert_may_go.load(); });
    };
    auto second_plan = std::make_shared<runtime_test::FaultPlan>();
    second_plan->before = [&](const std::string& operation) {
        if (operation == "begin_write") second_at_turn = true;
    };
    EXPECT_TRUE(ctx.g.sqlca.disconnect().ok());
    ASSERT_TRUE(ctx.g.sqlca.connect(std::make_unique<runtime_test::FaultySqlBackend>(ctx.clock, first_plan,
                                                                                     ctx.database.dbms))
                    .ok());
    tollmere::Globals second(ctx.runtime);
    frame_test::use_database(second.sqlca, ctx.database);
    ASSERT_TRUE(second.sqlca.connect(std::make_unique<runtime_test::FaultySqlBackend>(ctx.clock, second_plan,
                                                                                      ctx.database.dbms))
                    .ok());
    second.create_gfunc();

    std::int16_t first_set = -1, second_set = -1;
    tollmere::SqlResult second_commit;
    std::thread first([&] { first_set = gfunc().f_set_sysparm("bp_offcols", "1", "第一台"); });
    wait_until([&] { return first_at_insert.load(); });
    std::thread other([&] {
        second_set = second.gfunc->f_set_sysparm("bp_offcols", "2", "第二台");
        second_commit = second.sqlca.commit();
        second_done = true;
    });
    wait_until([&] { return second_at_turn || second_done; });
    insert_may_go = true;
    first.join();
    const tollmere::SqlResult first_commit = ctx.g.sqlca.commit();
    other.join();

    EXPECT_EQ(first_set, 1) << ctx.g.sqlca.SQLErrText;
    EXPECT_TRUE(first_commit.ok()) << first_commit.error;
    EXPECT_EQ(second_set, 1) << second.sqlca.SQLErrText;
    EXPECT_TRUE(second_commit.ok()) << second_commit.error;
    EXPECT_EQ(ctx.peek.rows("select vch_value, vch_explain from mesk_sys_parameter where vch_parameter = 'bp_offcols'"),
              (std::vector<std::vector<std::string>>{{"2", "第一台"}}));
}

INSTANTIATE_TEST_SUITE_P(Engines, SystemParameters, ::testing::ValuesIn(testing_support::kEngines),
                         [](const auto& info) { return testing_support::engine_name(info.param); });

}  // namespace
