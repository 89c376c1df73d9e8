// f_ord_ub_print_bill, the bill slip composer: one slip of a bill (kind 0 settlement, 2
// reprinted settlement, 11 pre-bill of one table, 12 pre-bill of the open tables) built row by
// row in a d_ord_ub_tollmere DataStore (title, kind and header, dish lines, totals, payments,
// signature, footer) and handed to the slip dispatch of the ordering terminal. It sets the
// print route, port, model and title in gvar from the terminal's row (once, before the dish
// lines are read, where the dispatch and the receipt printer take them); it writes nothing to the
// database, never commits and rolls back only where the dispatch does. A read that fails stops
// the slip before anything prints. Returns "" when the slip was composed and dispatched, else
// the text to show. Hosts call it for settlement slips; the pre-bill composes and prints through
// the same steps without it.
#pragma once

#include <string>

#include "tollmere/base/nullable.h"
#include "tollmere/layouts/st_ord_ub_printbill.h"

namespace tollmere {

class Globals;

// The slip kinds a caller asks for (ai_type).
inline constexpr int kSettlementSlip = 0;
inline constexpr int kReprintedSettlementSlip = 2;
inline constexpr int kTablePreBill = 11;       // one table of the bill
inline constexpr int kOpenTablesPreBill = 12;  // every open table of the bill

std::string f_ord_ub_print_bill(Globals& g, int ai_type, const st_ord_ub_printbill& ast_print, const Text& as_payno,
                                const Text& as_billno, const Text& as_tableno, const Text& as_plane);

}  // namespace tollmere
