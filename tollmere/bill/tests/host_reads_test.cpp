// A host's sqlca between its own transactions, on both engines: the settings load and every
// other library call that reads for a host end the transaction their reads began, so a host
// that loads its settings at start-up and works for hours sees what other desks commit, its
// pre-bill waits its turn instead of failing, and the server never takes it for a desk idle
// inside a transaction. A transaction the host began itself stays open, and how the reads went
// stays in sqlca.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tollmere/bill/bill_money.h"
#include "tollmere/bill/bill_slip.h"
#include "tollmere/bill/dish_line_query.h"
#include "tollmere/bill/pre_bill.h"
#include "tollmere/bill/tests/bill_fixture.h"
#include "tollmere/frame/gf_get_sysparm.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;
using testing_support::Engine;
using tollmere::Text;

struct Desk {
    Engine engine;
    const char* lock;
    const char* name;
};

class HostAfterTheSettingsLoad : public ::testing::TestWithParam<Desk> {};

// Another desk raises the hall's minimum charge after this host loaded its settings: the host's
// next read sees it (a shortfall of 430.40, not 30.40), and its pre-bill records and prints.
TEST_P(HostAfterTheSettingsLoad, IsOutsideAnyTransactionAndSeesWhatAnotherDeskCommits) {
    bill_test::BillContext ctx(true, GetParam().engine);
    ctx.reconnect(GetParam().lock);
    ASSERT_TRUE(ctx.g.func().of_default_global_var());
    EXPECT_FALSE(ctx.g.sqlca.in_transaction());

    ctx.peek.exec("update mesk_bt_table_type set num_lowcost = 500 where ch_typeno = '1'");
    const tollmere::Nullable<tollmere::Decimal> shortfall =
        tollmere::f_ord_ub_lowcost(ctx.g, Text("B001"), Text("A01"), Text(tollmere::kOneTableScope));
    EXPECT_EQ(ctx.g.sqlca.SQLCode, 0) << tollmere::gbk_to_utf8(ctx.g.sqlca.SQLErrText);
    EXPECT_EQ(shortfall.value_or(tollmere::Decimal()).fixed(2), "430.40");
    EXPECT_FALSE(ctx.g.sqlca.in_transaction());

    EXPECT_EQ(tollmere::f_wf_print_bill(ctx.g, Text("A01"), Text("001"), Text("B001"), Text("1")), "");
    const tollmere::SqlResult committed = ctx.g.sqlca.commit();
    EXPECT_TRUE(committed.ok()) << tollmere::gbk_to_utf8(committed.error);
    EXPECT_EQ(ctx.a01(), (Rows{{"1", "P"}}));
    EXPECT_NE(ctx.com1_bytes().find("430.40"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Desks, HostAfterTheSettingsLoad,
                         ::testing::Values(Desk{Engine::SQLite, "", "SQLite"},
                                           Desk{Engine::PostgreSQL, "RU", "ServerRU"},
                                           Desk{Engine::PostgreSQL, "RR", "ServerRR"},
                                           Desk{Engine::PostgreSQL, "TS", "ServerTS"}),
                         [](const auto& info) { return std::string(info.param.name); });

class HostReadCalls : public ::testing::TestWithParam<Engine> {
protected:
    bill_test::BillContext ctx{true, GetParam()};
};

TEST_P(HostReadCalls, EndTheTransactionTheyBeganAndLeaveTheHostsOwnOpen) {
    const Text bill("B001"), table("A01"), one_table(tollmere::kOneTableScope);
    tollmere::st_ord_ub_printbill settled;
    settled.operid = Text("004");
    settled.table = Text("T01");
    settled.cost = tollmere::Decimal(78);
    settled.adt_datetime = tollmere::DateTime::from_parts(2026, 12, 14, 12, 30);
    using tollmere::Globals;
    const struct {
        const char* name;
        std::function<void(Globals&)> call;
    } calls[] = {
        {"of_default_global_var", [](Globals& g) { EXPECT_TRUE(g.func().of_default_global_var()); }},
        {"f_get_sysparm", [](Globals& g) { (void)g.func().f_get_sysparm(Text("bp_title"), Text("d")); }},
        {"of_get_sysvar", [](Globals& g) { (void)g.func().of_get_sysvar(Text("bp_title")); }},
        {"gf_get_sysparm", [](Globals& g) { (void)tollmere::gf_get_sysparm(g, Text("bp_title"), Text("d")); }},
        {"f_get_sysdatetime", [](Globals& g) { (void)g.func().f_get_sysdatetime(); }},
        {"f_ord_ub_get_service", [&](Globals& g) { (void)tollmere::f_ord_ub_get_service(g, bill, table, one_table); }},
        {"f_ord_ub_lowcost", [&](Globals& g) { (void)tollmere::f_ord_ub_lowcost(g, bill, table, one_table); }},
        {"f_ord_ub_giftamount", [&](Globals& g) { (void)tollmere::f_ord_ub_giftamount(g, bill, table, one_table); }},
        {"f_ord_ub_blotout", [](Globals& g) { (void)tollmere::f_ord_ub_blotout(g, tollmere::Decimal(37)); }},
        {"f_ord_get_bill_sql",
         [&](Globals& g) { (void)tollmere::f_ord_get_bill_sql(g, bill, table, one_table, Text("")); }},
        {"f_ord_ub_print_bill",
         [&](Globals& g) {
             EXPECT_EQ(tollmere::f_ord_ub_print_bill(g, tollmere::kSettlementSlip, settled, Text("P001"), Text("B004"),
                                                     Text("T01"), Text("1")),
                       "");
         }},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        c.call(ctx.g);
        EXPECT_FALSE(ctx.g.sqlca.in_transaction());

        long tables = 0;
        ASSERT_TRUE(ctx.g.sqlca.select_into("select count(*) from mesk_bt_table", {}, {tables}).ok());
        c.call(ctx.g);
        EXPECT_TRUE(ctx.g.sqlca.in_transaction());
        EXPECT_TRUE(ctx.g.sqlca.rollback().ok());
    }

    // What the read came to stays for the host, though its transaction has ended.
    EXPECT_EQ(ctx.g.func().f_get_sysparm(Text("no_such_parameter"), Text("d")), Text("d"));
    EXPECT_EQ(ctx.g.sqlca.SQLCode, 100);
    EXPECT_FALSE(ctx.g.sqlca.in_transaction());
}

INSTANTIATE_TEST_SUITE_P(Engines, HostReadCalls, ::testing::ValuesIn(testing_support::kEngines),
                         [](const auto& info) { return testing_support::engine_name(info.param); });

}  // namespace
