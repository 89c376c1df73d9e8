#include "tollmere/bill/bill_slip.h"

#include "tollmere/bill/slip_dispatch.h"
#include "tollmere/bill/slip_rows.h"
#include "tollmere/layouts/d_ord_ub_tollmere.h"
#include "tollmere/runtime/format.h"
#include "tollmere/runtime/text.h"

namespace tollmere {

long SlipRows::add(const Text& memo, Nullable<long> flag, Nullable<long> fsize) {
    last_row = slip.insert_row(0);
    if (!fsize.is_null()) slip.set_item(last_row, "fsize", Value(fsize));
    slip.set_item(last_row, "memo", Value(memo));
    if (!flag.is_null()) slip.set_item(last_row, "flag", Value(flag));
    return last_row;
}

void SlipRows::rule_below_last() { slip.set_item(last_row, "flag", Value(3)); }

const char* slip_scope(int ai_type) { return ai_type == 11 ? "1" : ai_type == 12 ? "2" : "3"; }

bool is_pre_bill(int ai_type) { return ai_type == 11 || ai_type == 12; }

std::string slip_money(const Nullable<Decimal>& value) {
    return value.is_null() ? std::string() : format_number(value.value(), "0.00");
}

std::string cut_to(const std::string& text, long room) {
    if (room < 1) return {};
    std::string out;
    for (std::size_t i = 0; i < text.size() && long(out.size()) < room;) {
        const std::size_t width = character_bytes(text, i);
        if (long(out.size() + width) > room) break;
        out += text.substr(i, width);
        i += width;
    }
    return out + blanks(room - long(out.size()));
}

std::string f_ord_ub_print_bill(Globals& g, int ai_type, const st_ord_ub_printbill& ast_print, const Text& as_payno,
                                const Text& as_billno, const Text& as_tableno, const Text& as_plane) {
    SlipRows rows{DataStore(d_ord_ub_tollmere())};
    std::string failure;
    if (!compose_head(g, rows, ai_type, ast_print, as_payno, as_billno, as_tableno, as_plane, failure)) return failure;
    compose_dishes(g, rows, ai_type, as_payno, as_billno, as_tableno);
    compose_totals(g, rows, ai_type, ast_print, as_payno);
    return f_ord_ub_printbill_send(g, rows.slip, ai_type == 0, as_plane);
}

}  // namespace tollmere
