// The money of a bill that the pre-bill puts on the slip: service charge, minimum-charge
// shortfall, gift vouchers and small change. Each reads the restaurant database through sqlca
// and the system parameters through gfunc, changes nothing and keeps no state; a host may call
// them by name (the Globals& forms), and finds the first read that failed left in sqlca after
// the call (SQLCode -1, the database's text); the pre-bill calls them through a BillReads that
// tells whether one of their reads failed. Bill scope: "2" all open tables of the bill, anything else one table (the gift
// vouchers test "1" for one table instead). Amounts have four decimal places; NULL operands
// give NULL as the runtime's arithmetic does.
#pragma once

#include "tollmere/base/decimal.h"
#include "tollmere/base/nullable.h"

namespace tollmere {

class BillReads;
class Globals;

// Bill scopes (as_type): which of a bill's lines count.
inline constexpr const char* kOneTableScope = "1";
inline constexpr const char* kOpenTablesScope = "2";  // every open table of the bill
inline constexpr const char* kPaymentScope = "3";     // the lines one payment settled

// The service charge of the table (or of every open table of the bill) by its table type's
// rule: time blocks, a rate on consumption, a fixed amount or a rate on service dishes.
Nullable<Decimal> f_ord_ub_get_service(Globals& g, const Text& as_billno, const Text& as_tableno,
                                       const Text& as_type);

// How far the counting consumption falls short of the tables' minimum charge; 0 when it does
// not, never NULL.
Nullable<Decimal> f_ord_ub_lowcost(Globals& g, const Text& as_billno, const Text& as_tableno, const Text& as_type);

// The gift vouchers the gift dishes earn, rounded down to whole multiples of the voucher unit
// (parameter gift_minamount; a unit below 0 earns nothing).
Nullable<Decimal> f_ord_ub_giftamount(Globals& g, const Text& as_billno, const Text& as_tableno,
                                      const Text& as_type);

// The small change to take off an amount due: positive when wiped off or rounded down,
// negative when rounded up.
Nullable<Decimal> f_ord_ub_blotout(Globals& g, const Nullable<Decimal>& adec_amount);

// The same four, each read looked at by `reads`.
Nullable<Decimal> f_ord_ub_get_service(BillReads& reads, const Text& as_billno, const Text& as_tableno,
                                       const Text& as_type);
Nullable<Decimal> f_ord_ub_lowcost(BillReads& reads, const Text& as_billno, const Text& as_tableno,
                                   const Text& as_type);
Nullable<Decimal> f_ord_ub_giftamount(BillReads& reads, const Text& as_billno, const Text& as_tableno,
                                      const Text& as_type);
Nullable<Decimal> f_ord_ub_blotout(BillReads& reads, const Nullable<Decimal>& adec_amount);

}  // namespace tollmere
