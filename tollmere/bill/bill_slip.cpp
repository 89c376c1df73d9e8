#include "tollmere/bill/bill_slip.h"

#include "tollmere/base/format.h"
#include "tollmere/base/text.h"
#include "tollmere/bill/bill_money.h"
#include "tollmere/bill/slip_dispatch.h"
#include "tollmere/bill/slip_rows.h"
#include "tollmere/database/reads_for_host.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/layouts/d_ord_ub_tollmere.h"

namespace tollmere {
namespace {

// The kind line is centred as if its text were this many bytes wide, "结  账  单" being so; a
// pre-bill's longer kind sits a little right of the middle.
constexpr long kKindCentredWidth = 10;

}  // namespace

long SlipRows::add(const Text& memo, Nullable<long> flag, Nullable<long> fsize) {
    last_row = slip.insert_row(0);
    if (!fsize.is_null()) slip.set_item(last_row, "fsize", Value(fsize));
    slip.set_item(last_row, "memo", Value(memo));
    if (!flag.is_null()) slip.set_item(last_row, "flag", Value(flag));
    return last_row;
}

void SlipRows::rule_below_last() { slip.set_item(last_row, "flag", Value(kRuleBelow)); }

const char* slip_scope(int ai_type) {
    return ai_type == kTablePreBill ? kOneTableScope : ai_type == kOpenTablesPreBill ? kOpenTablesScope : kPaymentScope;
}

bool is_pre_bill(int ai_type) { return ai_type == kTablePreBill || ai_type == kOpenTablesPreBill; }

std::string slip_money(const Nullable<Decimal>& value) {
    return value.is_null() ? std::string() : format_number(value.value(), "0.00");
}

std::string cut_to(const std::string& text, long room) {
    if (room < 1) return {};
    const std::string kept = left_whole(text, room);
    return kept + blanks(room - len(kept));
}

std::string kind_line(long width, const std::string& kind) {
    return (width > kKindCentredWidth ? blanks((width - kKindCentredWidth) / 2) : std::string()) + kind;
}

std::string pre_bill_kind(long count) { return "预打结账单(" + number_text(static_cast<long long>(count)) + ")"; }

Outcome<> compose_bill_slip(Globals& g, SlipRows& rows, int ai_type, const st_ord_ub_printbill& ast_print,
                            const Text& as_payno, const Text& as_billno, const Text& as_tableno,
                            const Text& as_plane) {
    n_global& gvar = g.var();
    const Outcome<SlipRoute> chosen = choose_slip_route(g, is_pre_bill(ai_type), as_plane);
    if (!chosen.ok()) return Failure{chosen.failure()};
    const SlipRoute route = route_in_effect(gvar, *chosen);
    const Outcome<> head = compose_head(g, rows, route, ai_type, ast_print, as_payno, as_billno, as_tableno);
    // The one place a slip writes gvar: the dispatch, the receipt printer (port, model, title of
    // the header) and the host read the route and title there, and they stay until the next slip.
    gvar.gs_printflag = route.flag;
    gvar.gs_printer = route.printer;
    gvar.gs_printertype = route.printer_type;
    gvar.gs_title = rows.title;
    // A stage whose read failed would leave a wrong figure or a missing line: the slip stops.
    if (!head.ok()) return head;
    if (Outcome<> dishes = compose_dishes(g, rows, ai_type, as_payno, as_billno, as_tableno); !dishes.ok())
        return dishes;
    return compose_totals(g, rows, route, ai_type, ast_print, as_payno);
}

void number_pre_bill(Globals& g, SlipRows& rows, long count) {
    if (rows.count_row > 0)
        rows.slip.set_item(rows.count_row, "memo", Value(kind_line(g.var().gi_prt_len, pre_bill_kind(count))));
}

std::string f_ord_ub_print_bill(Globals& g, int ai_type, const st_ord_ub_printbill& ast_print, const Text& as_payno,
                                const Text& as_billno, const Text& as_tableno, const Text& as_plane) {
    const ReadsForHost reads(g.sqlca);
    SlipRows rows{DataStore(d_ord_ub_tollmere())};
    const Outcome<> composed =
        compose_bill_slip(g, rows, ai_type, ast_print, as_payno, as_billno, as_tableno, as_plane);
    if (!composed.ok()) return composed.failure();
    return f_ord_ub_printbill_send(g, rows.slip, ai_type == kSettlementSlip, as_plane);
}

}  // namespace tollmere
