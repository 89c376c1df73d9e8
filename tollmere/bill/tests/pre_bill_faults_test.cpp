// Every database operation of the pre-bill road, of a settlement slip and of the editor's save
// failed in turn, one per run: each run either prints the right slip and keeps its record, or
// prints nothing, changes nothing and says why. A failure taken as 0 or as "no row" shows up
// here as a wrong slip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testing/plain/scoped_env.h"
#include "testing/sqlite_file.h"
#include "testing/tollmere/database/faulty_sql_backend.h"
#include "tollmere/bill/bill_money.h"
#include "tollmere/bill/bill_slip.h"
#include "tollmere/bill/dish_line_query.h"
#include "tollmere/bill/pre_bill.h"
#include "tollmere/bill/terminal_printer_editor.h"
#include "tollmere/bill/tests/bill_fixture.h"
#include "tollmere/bill/w_tollmere.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;
using runtime_test::FaultPlan;

// A bill context whose sqlca runs on the faulty back end; each run starts from the same copy
// of the database, with an empty printer on COM2.
struct FaultyRun {
    // Terminal 1 prints on `port`.
    explicit FaultyRun(const char* port = "COM2") {
        ctx.sql(std::string("update mesk_sys_plane set vch_com = '") + port + "' where plane = '1'");
        EXPECT_TRUE(ctx.g.sqlca.disconnect().ok());  // the last connection folds the log into the file
        std::filesystem::copy_file(db_file(), ctx.dir / "template.db");
        reset(0);
    }
    std::filesystem::path db_file() const { return ctx.database.database; }
    void reset(long fail_at) {
        if (ctx.g.sqlca.connected()) {
            EXPECT_TRUE(ctx.g.sqlca.disconnect().ok());
        }
        for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(db_file().string() + suffix);
        std::filesystem::copy_file(ctx.dir / "template.db", db_file(),
                                   std::filesystem::copy_options::overwrite_existing);
        ctx.dir.write("com2.prn", "");
        ctx.boxes.clear();
        *plan = FaultPlan{};
        plan->fail_at = fail_at;
        plan->before = before;
        if (const tollmere::SqlResult connected =
                ctx.g.sqlca.connect(std::make_unique<runtime_test::FaultySqlBackend>(ctx.clock, plan));
            !connected.ok())
            throw std::runtime_error("connect: " + connected.error);
    }
    Rows record() const {
        return ctx.peek.rows("select t.ch_tableno, t.ch_state, t.ch_kind, ifnull(t.dt_opertime, '-'), "
                             "ifnull(u.int_print, '-') from mesk_bt_table t left join mesk_u_table u on "
                             "u.ch_tableno = t.ch_tableno and u.ch_billno = t.ch_billno order by 1");
    }
    std::shared_ptr<FaultPlan> plan = std::make_shared<FaultPlan>();
    // Told each operation of every run before it runs (another desk acting at a chosen step).
    std::function<void(const std::string&)> before;
    bill_test::BillContext ctx;
};

struct Outcome {
    std::string result, printed;
    Rows record;
    long operations = 0;
    std::string failed_operation;
};

// The window's pre-bill road with the given operation failing (0: none); terminal 1 prints on
// COM2, or on COM3, which cannot be opened.
Outcome pre_bill(FaultyRun& run, const char* parameter, long fail_at) {
    run.reset(fail_at);
    run.ctx.g.gs_appparm = parameter;
    tollmere::w_tollmere window(run.ctx.g);
    window.open();
    Outcome out{window.pre_bill_result(), run.ctx.com2(), run.record(), run.plan->operations, ""};
    if (fail_at > 0 && fail_at <= long(run.plan->log.size())) out.failed_operation = run.plan->log[fail_at - 1];
    return out;
}

// The same through a host's f_wf_print_bill on a sqlca with AutoCommit true, where the pre-bill
// runs its own transactions as the window does.
Outcome host_pre_bill(FaultyRun& run, const std::string& parameter, long fail_at) {
    run.reset(fail_at);
    run.ctx.g.sqlca.AutoCommit = true;
    const std::string table = parameter.substr(0, parameter.find(','));
    const std::string terminal = parameter.substr(parameter.rfind(',') + 1);
    const Rows bill = run.ctx.peek.rows("select ch_billno from mesk_bt_table where ch_tableno = '" + table + "'");
    const std::string result = tollmere::f_wf_print_bill(run.ctx.g, tollmere::Text(table), tollmere::Text("001"),
                                                         tollmere::Text(bill.at(0).at(0)), tollmere::Text(terminal));
    EXPECT_TRUE(run.ctx.g.sqlca.AutoCommit);
    EXPECT_FALSE(run.ctx.g.sqlca.in_transaction());
    Outcome out{result, run.ctx.com2(), run.record(), run.plan->operations, ""};
    if (fail_at > 0 && fail_at <= long(run.plan->log.size())) out.failed_operation = run.plan->log[fail_at - 1];
    return out;
}

// The pre-bill failed at each of `clean`'s operations in turn: the one at `harmless` (a failure
// with nothing to lose) prints what the clean run printed; every other is said, prints nothing
// and leaves the record as it was before.
void expect_the_slip_or_nothing(FaultyRun& run, const char* parameter, const Outcome& clean, const Rows& before,
                                long harmless) {
    for (long n = 1; n <= clean.operations; ++n) {
        const Outcome out = pre_bill(run, parameter, n);
        SCOPED_TRACE("operation " + std::to_string(n) + ": " + out.failed_operation);
        if (n == harmless) {
            EXPECT_EQ(out.result, "");
            EXPECT_EQ(out.printed, clean.printed);
            EXPECT_EQ(out.record, clean.record);
        } else {
            EXPECT_NE(out.result.find(runtime_test::kInjectedFault), std::string::npos) << out.result;
            EXPECT_EQ(out.printed, "");
            EXPECT_EQ(out.record, before);
        }
    }
}

class PreBillFaults : public ::testing::TestWithParam<const char*> {
protected:
    const testing_support::ScopedEnv no_scheduler{"CUPS_SERVER", "/nonexistent/no-scheduler.sock"};
};

TEST_P(PreBillFaults, EveryFailedOperationPrintsTheRightSlipOrNothing) {
    FaultyRun run("COM2");
    const Rows before = run.record();
    const Outcome clean = pre_bill(run, GetParam(), 0);
    ASSERT_EQ(clean.result, "");
    ASSERT_NE(clean.printed, "");
    ASSERT_NE(clean.record, before);
    // The window reads its terminal grid first and ends that read with a COMMIT, which has
    // nothing to lose; every other operation that fails is said, the grid's read included.
    const std::vector<std::string> log = run.plan->log;
    const auto grid_commit = std::find(log.begin(), log.end(), "commit");
    const auto road = std::find_if(log.begin(), log.end(),
                                   [](const std::string& what) { return what.find("ch_billno") != std::string::npos; });
    ASSERT_LT(grid_commit, road);
    const long harmless = long(grid_commit - log.begin()) + 1;

    expect_the_slip_or_nothing(run, GetParam(), clean, before, harmless);
}

TEST_P(PreBillFaults, AHostWithAutoCommitPrintsTheRightSlipOrNothing) {
    FaultyRun run("COM2");
    const Rows before = run.record();
    const Outcome clean = host_pre_bill(run, GetParam(), 0);
    ASSERT_EQ(clean.result, "");
    ASSERT_NE(clean.printed, "");
    ASSERT_NE(clean.record, before);
    for (long n = 1; n <= clean.operations; ++n) {
        const Outcome out = host_pre_bill(run, GetParam(), n);
        SCOPED_TRACE("operation " + std::to_string(n) + ": " + out.failed_operation);
        EXPECT_NE(out.result.find(runtime_test::kInjectedFault), std::string::npos) << out.result;
        EXPECT_EQ(out.printed, "");
        EXPECT_EQ(out.record, before);
    }
}

// The record meets a change another writer committed after the reads (a writer outside the
// library, which did not wait its turn): the pre-bill reads the bill again and prints once,
// counted once.
TEST_P(PreBillFaults, ARecordThatMeetsALaterChangeReadsTheBillAgain) {
    FaultyRun run("COM2");
    const Rows before = run.record();
    const Outcome clean = pre_bill(run, GetParam(), 0);
    ASSERT_EQ(clean.result, "");
    const std::vector<std::string> log = run.plan->log;
    const auto count = std::find_if(log.begin(), log.end(), [](const std::string& what) {
        return what.rfind("prepare update mesk_u_table Set int_print", 0) == 0;
    });
    ASSERT_NE(count, log.end());
    run.reset(long(count - log.begin()) + 1);
    run.plan->conflict = true;
    run.ctx.g.gs_appparm = GetParam();
    tollmere::w_tollmere window(run.ctx.g);
    window.open();
    EXPECT_EQ(window.pre_bill_result(), "");
    EXPECT_EQ(run.ctx.com2(), clean.printed);
    EXPECT_EQ(run.record(), clean.record);
    EXPECT_GT(run.plan->operations, clean.operations);
}

// Another desk adds a dish to the bill and commits as the pre-bill asks for the writer's turn
// of its record, after its reads: the bill is read again in the writer's transaction, and every
// failed operation of that road prints the slip with the dish, or nothing.
TEST_P(PreBillFaults, AfterAnotherDesksCommitEveryFailedOperationPrintsTheSlipWithItOrNothing) {
    FaultyRun run("COM2");
    const std::string table = std::string(GetParam()).substr(0, 3);
    const std::string bill = run.ctx.peek.rows("select ch_billno from mesk_bt_table where ch_tableno = '" + table + "'")
                                 .at(0)
                                 .at(0);
    const std::string file = run.db_file().string();
    run.before = [=](const std::string& operation) {
        if (operation != "begin_write") return;
        const std::string failed = testing_support::sqlite_exec(
            file, "insert into mesk_u_orderdish (ch_billno, ch_tableno, ch_dishno, num_num, num_back, num_price, "
                  "num_price_org, num_price_add, int_discount, ch_specialflag, ch_presentflag, vch_operID, dt_operdate) "
                  "select '" + bill + "', '" + table + "', '1002', 1, 0, 1000, 1000, 0, 100, 'N', 'N', '001', "
                  "'2026-12-14 12:20:00' where not exists (select 1 from mesk_u_orderdish where num_price = 1000)");
        EXPECT_EQ(failed, "");
    };
    const Rows before = run.record();
    const Outcome clean = pre_bill(run, GetParam(), 0);
    ASSERT_EQ(clean.result, "");
    ASSERT_NE(clean.printed.find("1000.00"), std::string::npos) << tollmere::gbk_to_utf8(clean.printed);
    const std::vector<std::string> log = run.plan->log;
    const long harmless = long(std::find(log.begin(), log.end(), "commit") - log.begin()) + 1;

    expect_the_slip_or_nothing(run, GetParam(), clean, before, harmless);
}

TEST_P(PreBillFaults, ASlipThatDidNotPrintIsTakenBackOrSaysItWasNot) {
    FaultyRun run("COM3");
    const Rows before = run.record();
    const Outcome clean = pre_bill(run, GetParam(), 0);
    ASSERT_EQ(clean.result, "向指定打印机发送打印任务失败!");
    ASSERT_EQ(clean.record, before);
    const std::string not_put_back = std::string("预打次数和待结状态未能恢复!") + runtime_test::kInjectedFault;

    long kept = 0;
    for (long n = 1; n <= clean.operations; ++n) {
        const Outcome out = pre_bill(run, GetParam(), n);
        SCOPED_TRACE("operation " + std::to_string(n) + ": " + out.failed_operation);
        EXPECT_NE(out.result, "");
        EXPECT_EQ(out.printed, "");
        if (out.result.find(not_put_back) != std::string::npos) {
            ++kept;
            EXPECT_NE(out.record, before);
        } else {
            EXPECT_EQ(out.record, before) << out.result;
        }
    }
    EXPECT_GT(kept, 0);
}

// Named by the table, operator and terminal of the request: A01_001_1.
INSTANTIATE_TEST_SUITE_P(OneTableAndWholeBill, PreBillFaults, ::testing::Values("A01,001,1", "A02,001,1"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name) c = c == ',' ? '_' : c;
                             return name;
                         });

// A settlement slip reads only: the payments, their members and vouchers as much as the head,
// the dish lines and the totals. Every read that fails ends it before a byte prints.
TEST(SettlementSlipFaults, EveryFailedReadPrintsTheSameSlipOrNothing) {
    FaultyRun run("COM2");
    tollmere::st_ord_ub_printbill bill;
    bill.operid = tollmere::Text("004");
    bill.table = tollmere::Text("T01");
    bill.classno = tollmere::Text("01");
    bill.cost = tollmere::Decimal(78);
    bill.adt_datetime = tollmere::DateTime::from_parts(2026, 12, 14, 12, 30);
    auto settle = [&](long fail_at) {
        run.reset(fail_at);
        const std::string result = tollmere::f_ord_ub_print_bill(
            run.ctx.g, tollmere::kSettlementSlip, bill, tollmere::Text("P001"), tollmere::Text("B004"),
            tollmere::Text("T01"), tollmere::Text("1"));
        return std::pair{result, run.ctx.com2()};
    };
    const auto [clean, printed] = settle(0);
    ASSERT_EQ(clean, "");
    ASSERT_NE(printed.find("会员:张三(M0001)"), std::string::npos) << printed;
    const long operations = run.plan->operations;
    for (long n = 1; n <= operations; ++n) {
        const auto [result, bytes] = settle(n);
        SCOPED_TRACE("operation " + std::to_string(n) + ": " + run.plan->log[n - 1]);
        EXPECT_NE(result.find(runtime_test::kInjectedFault), std::string::npos) << result;
        EXPECT_EQ(bytes, "");
    }
}

// The money routines a host calls by name read only; every read that fails, wherever it stands
// on the routine's road, is still in sqlca when the routine returns (SQLCode -1 and the
// database's text), though later statements (a cursor's close) succeeded.
TEST(HostMoneyFaults, EveryFailedOperationIsLeftInSqlca) {
    using tollmere::Text;
    const Text bill("B001"), table("A01"), one_table("1");
    auto shown = [](const tollmere::Nullable<tollmere::Decimal>& d) { return d.is_null() ? "NULL" : d.value().text(); };
    const struct {
        const char* name;
        std::function<std::string(tollmere::Globals&)> call;
    } routines[] = {
        {"f_ord_ub_get_service", [&](tollmere::Globals& g) { return shown(tollmere::f_ord_ub_get_service(g, bill, table, one_table)); }},
        {"f_ord_ub_lowcost", [&](tollmere::Globals& g) { return shown(tollmere::f_ord_ub_lowcost(g, bill, table, one_table)); }},
        {"f_ord_ub_giftamount", [&](tollmere::Globals& g) { return shown(tollmere::f_ord_ub_giftamount(g, bill, table, one_table)); }},
        {"f_ord_ub_blotout", [&](tollmere::Globals& g) { return shown(tollmere::f_ord_ub_blotout(g, *tollmere::Decimal::parse("56.96"))); }},
        {"f_ord_get_bill_sql", [&](tollmere::Globals& g) { return tollmere::f_ord_get_bill_sql(g, bill, table, one_table, Text("")); }},
    };
    FaultyRun run;
    for (const auto& routine : routines) {
        SCOPED_TRACE(routine.name);
        run.reset(0);
        (void)routine.call(run.ctx.g);
        EXPECT_NE(run.ctx.g.sqlca.SQLCode, -1) << run.ctx.g.sqlca.SQLErrText;
        const long operations = run.plan->operations;
        ASSERT_GT(operations, 0);
        for (long n = 1; n <= operations; ++n) {
            run.reset(n);
            (void)routine.call(run.ctx.g);
            SCOPED_TRACE("operation " + std::to_string(n) + ": " + run.plan->log[n - 1]);
            EXPECT_EQ(run.ctx.g.sqlca.SQLCode, -1);
            EXPECT_EQ(run.ctx.g.sqlca.SQLErrText, runtime_test::kInjectedFault);
            EXPECT_FALSE(run.ctx.g.sqlca.in_transaction());
        }
    }
}

TEST(EditorSaveFaults, EveryFailedOperationSavesAllOrNothingAndTheEditsStay) {
    FaultyRun run;
    const Rows before{{"1", "COM2"}, {"2", "NONE"}, {"3", "COM2"}};
    const Rows after{{"2", "COM4"}, {"3", "COM2"}, {"9", "-"}};
    auto stored = [&] { return run.ctx.peek.rows("select plane, ifnull(vch_com, '-') from mesk_sys_plane order by plane"); };
    // Saves the same edits with the save's n-th operation failing; how many the save used.
    auto save = [&](long fail_at) {
        run.reset(0);
        tollmere::TerminalPrinterEditor editor(run.ctx.g);
        EXPECT_GE(editor.retrieve(), 0);
        editor.set_item(2, "vch_com", tollmere::Value("COM4"));
        editor.remove();  // the current row, the first
        editor.add();
        editor.set_item(editor.current_row(), "plane", tollmere::Value("9"));
        const long start = run.plan->operations;
        run.plan->fail_at = fail_at ? start + fail_at : 0;
        const bool saved = editor.save();
        const long used = run.plan->operations - start;
        if (fail_at == 0) {
            EXPECT_TRUE(saved);
            EXPECT_EQ(stored(), after);
            return used;
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(run.ctx.boxes.boxes().size(), 1u);
        if (!run.ctx.boxes.boxes().empty()) {
            EXPECT_EQ(run.ctx.boxes.boxes()[0].text, std::string("数据出现异常，保存失败!") + runtime_test::kInjectedFault);
        }
        // The edits are still there: the next save writes them all.
        run.plan->fail_at = 0;
        EXPECT_TRUE(editor.save());
        EXPECT_EQ(stored(), after);
        return used;
    };
    const long operations = save(0);
    ASSERT_GT(operations, 3);
    for (long n = 1; n <= operations; ++n) {
        SCOPED_TRACE("operation " + std::to_string(n));
        save(n);
    }
}

}  // namespace
