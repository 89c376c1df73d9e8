// The slip under composition, shared by the composer's three stages: the DataStore, the one way
// a row is added (append, then fsize, memo and flag where given), and the facts one stage
// leaves for the next. Texts that are NULL are set as NULL; the port route prints them empty.
// The stages write nothing to gvar: the print route comes in as a value, chosen once per slip
// by compose_bill_slip, which alone hands the route and the title to gvar.
#pragma once

#include <string>

#include "tollmere/base/nullable.h"
#include "tollmere/bill/bill_slip.h"
#include "tollmere/bill/outcome.h"
#include "tollmere/bill/slip_settings.h"
#include "tollmere/datawindow/datastore.h"
#include "tollmere/layouts/st_ord_ub_printbill.h"

namespace tollmere {

class Globals;
struct n_global;

struct SlipRows {
    DataStore slip;
    long last_row = 0;       // the row added last
    long persons = 0;        // of the table's row, for the average per person
    std::string title{};     // the head's title, without control bytes, for the receipt header
    // A pre-bill whose count is recorded after composing leaves it out (count_later) and
    // numbers the kind line, count_row, once it is known.
    bool count_later = false;
    long count_row = 0;
    SlipSettings settings{};

    long add(const Text& memo, Nullable<long> flag = {}, Nullable<long> fsize = {});
    void rule_below_last();  // the row added last gets a rule below
};

// The slip kind's bill scope for the dish lines (bill_money.h): one table, the open tables, or
// the payment.
const char* slip_scope(int ai_type);
bool is_pre_bill(int ai_type);

// Money as the slip writes it ("0.00"); a NULL amount is written as nothing.
std::string slip_money(const Nullable<Decimal>& value);
// The first `room` bytes of a text, a double-byte character that does not fit replaced by a
// blank, so the result is `room` bytes wide ("" for room < 1).
std::string cut_to(const std::string& text, long room);

// The slip kind's line, centred on a line of `width`; a pre-bill's kind carries its count.
std::string kind_line(long width, const std::string& kind);
std::string pre_bill_kind(long count);

// The whole slip of f_ord_ub_print_bill without its dispatch: chooses the print route and
// leaves it, with the title, in gvar for the dispatch, the receipt printer and the host. Fails
// with the text when the terminal row cannot be read (gvar then untouched) or a stage fails.
Outcome<> compose_bill_slip(Globals& g, SlipRows& rows, int ai_type, const st_ord_ub_printbill& ast_print,
                            const Text& as_payno, const Text& as_billno, const Text& as_tableno,
                            const Text& as_plane);
// Writes the pre-print count into the kind line of a slip composed with count_later.
void number_pre_bill(Globals& g, SlipRows& rows, long count);

// The print route a terminal's row of mesk_sys_plane chooses for its slips: kPortMethod the
// port of its receipt printer, kDriverMethod the printer driver, anything else keeps the route
// set before.
struct SlipRoute {
    std::string flag;                   // kPortRoute, kDriverRoute, or "" to keep the route set
    std::string printer, printer_type;  // of the port route
};
// What a slip says when its terminal's row cannot be had, the text hosts have always been given
// there: the database's text follows it, empty for a terminal without a row and the reason for a
// read that failed (the table unreadable, several rows for the terminal), so the two stay apart.
extern const char* const kTerminalRowFailed;
// Fails when the row cannot be read or a pre-bill's port route names no port.
Outcome<SlipRoute> choose_slip_route(Globals& g, bool pre_bill, const Text& as_plane);
// The route the slip takes: the chosen one, except that a driver route keeps gvar's port and
// model, and a terminal that chose none keeps gvar's whole route.
SlipRoute route_in_effect(const n_global& gvar, const SlipRoute& chosen);

// The three stages, on the route in effect. Each composes its part whatever it meets, and
// fails, with the text to show ending with the database's, when one of its reads failed.
Outcome<> compose_head(Globals& g, SlipRows& rows, const SlipRoute& route, int ai_type,
                       const st_ord_ub_printbill& ast_print, const Text& as_payno, const Text& as_billno,
                       const Text& as_tableno);
Outcome<> compose_dishes(Globals& g, SlipRows& rows, int ai_type, const Text& as_payno, const Text& as_billno,
                         const Text& as_tableno);
Outcome<> compose_totals(Globals& g, SlipRows& rows, const SlipRoute& route, int ai_type,
                         const st_ord_ub_printbill& ast_print, const Text& as_payno);

}  // namespace tollmere
