// A point-of-sale host of the installed library, step by step: connect sqlca, load the
// installation's settings, compute the money of a table's bill, print a receipt line and the
// table's pre-bill, kick the cash drawer (which counts the opening) and show an amount on the
// customer display. Every result is checked the way its routine reports it.
//
//   front_desk_host <database> <table> <terminal> [<server>]
//
// The database is a SQLite file, or with a server (host:port or a socket folder) a database of
// that PostgreSQL server. Run in the folder that holds Ormbelv4.ini. Prints what it did in UTF-8
// and exits 0; on the first failure prints the step and the library's text on stderr and exits 1.
#include <tollmere/base/charset.h>
#include <tollmere/base/decimal.h>
#include <tollmere/base/entry_point.h>
#include <tollmere/base/nullable.h>
#include <tollmere/bill/bill_money.h>
#include <tollmere/bill/pre_bill.h>
#include <tollmere/bill/pre_bill_amounts.h>
#include <tollmere/database/sql_result.h>
#include <tollmere/frame/globals.h>
#include <tollmere/frame/n_func.h>
#include <tollmere/frame/n_global.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using tollmere::Decimal;
using tollmere::Nullable;
using tollmere::Text;

// Texts from the library are GBK; a person reads UTF-8.
bool fail(const char* step, const std::string& gbk_text) {
    std::fprintf(stderr, "front_desk_host: %s: %s\n", step, tollmere::gbk_to_utf8(gbk_text).c_str());
    return false;
}

// A money routine answers with its amount; a read that failed leaves SQLCode -1 and the
// database's text in sqlca.
bool money_read(tollmere::Globals& g, const char* step, const Nullable<Decimal>& amount, Decimal& out) {
    if (g.sqlca.SQLCode < 0) return fail(step, g.sqlca.SQLErrText);
    out = amount.value_or(Decimal(0));
    return true;
}

// On a server LogId and LogPass stay empty, so libpq logs in as it always does: as the account
// PGUSER names (else this one), with the password ~/.pgpass (or the file PGPASSFILE names) holds
// for it. No password is written in the host or passed on its command line.
bool connect(tollmere::Globals& g, const char* database, const char* server) {
    g.sqlca.DBMS = server ? "PostgreSQL" : "SQLite";
    g.sqlca.ServerName = server ? tollmere::utf8_to_gbk(server) : "";
    g.sqlca.Database = tollmere::utf8_to_gbk(database);
    g.sqlca.AutoCommit = false;
    if (const tollmere::SqlResult connected = g.sqlca.connect(); !connected.ok())
        return fail("connect", connected.error);

    g.create_gvar();
    g.create_gfunc();
    g.create_gefunc();
    g.var().initfile = "Ormbelv4.ini";
    if (!g.func().of_default_global_var()) return fail("settings", "refused, the message above says why");
    return true;
}

// The bill a table carries. The read is the host's own, so the host ends it: the library's
// calls after it then begin their own transactions, the pre-bill's at one moment after the
// writers' turn.
bool bill_of(tollmere::Globals& g, const Text& table, Text& billno) {
    const tollmere::SqlResult found = g.sqlca.select_into(
        "select ch_billno from mesk_bt_table where ch_tableno = ?", {tollmere::Value(table)}, {tollmere::Into(billno)});
    const tollmere::SqlResult ended = g.sqlca.rollback();
    if (!found.ok()) return fail("bill number", found.no_row() ? "no such table" : found.error);
    if (!ended.ok()) return fail("bill number", ended.error);
    return true;
}

bool serve(tollmere::Globals& g, const Text& table, const Text& terminal) {
    Text billno;
    if (!bill_of(g, table, billno)) return false;

    const Text one_table(std::string(tollmere::kOneTableScope));
    Decimal service, shortfall, vouchers, small_change;
    if (!money_read(g, "service charge", tollmere::f_ord_ub_get_service(g, billno, table, one_table), service) ||
        !money_read(g, "minimum charge", tollmere::f_ord_ub_lowcost(g, billno, table, one_table), shortfall) ||
        !money_read(g, "gift vouchers", tollmere::f_ord_ub_giftamount(g, billno, table, one_table), vouchers) ||
        !money_read(g, "small change", tollmere::f_ord_ub_blotout(g, *Decimal::parse("37.04")), small_change))
        return false;
    std::printf("bill %s: service %s, minimum-charge shortfall %s, gift vouchers %s, small change off 37.04: %s\n",
                billno.value_or("").c_str(), service.fixed(2).c_str(), shortfall.fixed(2).c_str(),
                vouchers.fixed(2).c_str(), small_change.fixed(2).c_str());

    tollmere::n_func& gfunc = g.func();
    const std::vector<Text> lines = {Text(tollmere::utf8_to_gbk("宫保鸡丁     1    28.00"))};
    if (!gfunc.of_print_header() || !gfunc.of_print(lines) || !gfunc.of_print_footer(true))
        return fail("receipt", "the receipt printer did not take it");
    std::printf("receipt printed on %s\n", g.var().gs_printer.c_str());

    const std::string refused = tollmere::f_wf_print_bill(g, table, Text(std::string("001")), billno, terminal);
    if (!refused.empty() && !tollmere::pre_bill_may_be_on_paper(refused)) {
        (void)g.sqlca.rollback();
        // kNoLines alone: the bill has no unsettled line; kNoLines and more: the lines' read failed.
        return fail(refused == tollmere::kNoLines ? "pre-bill (nothing to bill)" : "pre-bill", refused);
    }
    if (const tollmere::SqlResult committed = g.sqlca.commit(); !committed.ok())
        return fail(committed.outcome_unknown() ? "pre-bill commit (outcome unknown: check the count)" : "pre-bill commit",
                    committed.error);
    if (!refused.empty()) return fail("pre-bill (kept: the slip may be on paper)", refused);
    std::printf("pre-bill of %s printed for terminal %s\n", table.value().c_str(), terminal.value().c_str());

    g.var().gs_cashierno = "007";
    g.var().gs_opendrawerfile = "opendrawer.dbf";
    gfunc.of_open_drawer();
    std::printf("drawer %s opened for cashier %s\n", g.var().gs_drawer.c_str(), g.var().gs_cashierno.c_str());

    gfunc.pos_f_init_cust();
    gfunc.pos_f_glky_custdisp(Text(std::string("12.50")));
    std::printf("display %s shows 12.50\n", g.var().gs_custdisp_type.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: front_desk_host <database> <table> <terminal> [<server>]\n");
        return 2;
    }
    const Text table(tollmere::utf8_to_gbk(argv[2]));
    const Text terminal(tollmere::utf8_to_gbk(argv[3]));
    const char* server = argc == 5 ? argv[4] : nullptr;

    tollmere::Globals g;
    bool done = false;
    // A routine that meets a fault (an amount past the range money holds, a missing object)
    // throws; the entry point shows it through the message sink and the host goes on.
    const bool ran = tollmere::at_entry_point(g.runtime().messages(), "front_desk_host",
                                              [&] { done = connect(g, argv[1], server) && serve(g, table, terminal); });
    (void)g.sqlca.disconnect();
    return ran && done ? 0 : 1;
}
