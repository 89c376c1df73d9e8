// The minimum-charge shortfall of a bill's open tables.
#include <cstdint>
#include <string>

#include "tollmere/base/nullable_arithmetic.h"
#include "tollmere/bill/bill_money.h"
#include "tollmere/bill/bill_parameters.h"
#include "tollmere/bill/bill_reads.h"
#include "tollmere/bill/table_match.h"
#include "tollmere/database/cursor.h"
#include "tollmere/frame/globals.h"

namespace tollmere {
namespace {

using Amount = Nullable<Decimal>;

// Sums the discounted net amounts of the unpaid, non-gift lines whose dish has ch_lowflag 'Y',
// across the scope's tables. IsNull makes an empty set count as 0.
std::string counting_sql(const Text& as_type) {
    return std::string("Select IsNull ( sum ( ( a.num_num - a.num_back ) * ( a.num_price + a.num_price_add ) * "
                       "a.int_discount * 0.01 ) , 0 ) from mesk_u_orderdish a , mesk_bt_dish b where a.ch_dishno = "
                       "b.ch_dishno and a.ch_billno = ? and ") +
           tables_condition("a.ch_tableno", as_type) +
           " and a.ch_payno is null and a.ch_presentflag = 'N' and b.ch_lowflag = 'Y'";
}

// The scope's tables whose state is '1', each with its guest count, which defaults to 0.
std::string tables_sql(const Text& as_type) {
    return std::string("Select ch_tableno , IsNull ( int_person , 0 ) from mesk_u_table where ch_billno = ? and ") +
           tables_condition("ch_tableno", as_type) + " and ch_state = '1' order by ch_tableno";
}

// ch_low_mode: the minimum charge is per table; any other value makes it per person.
constexpr const char* kPerTable = "1";

// The minimum-charge mode and amount of one table's type.
const char* const kRule =
    "Select a.ch_low_mode , a.num_lowcost from mesk_bt_table_type a , mesk_bt_table b where a.ch_typeno = "
    "b.ch_typeno and b.ch_tableno = ?";

}  // namespace

Nullable<Decimal> f_ord_ub_lowcost(Globals& g, const Text& as_billno, const Text& as_tableno, const Text& as_type) {
    return for_host(g, [&](BillReads& reads) { return f_ord_ub_lowcost(reads, as_billno, as_tableno, as_type); });
}

Nullable<Decimal> f_ord_ub_lowcost(BillReads& reads, const Text& as_billno, const Text& as_tableno,
                                   const Text& as_type) {
    Transaction& sqlca = reads.sqlca;
    // The value bound to the table condition in both queries.
    const Text tables_of = tables_value(as_type, as_tableno);

    Amount counting = Decimal();
    // A failed sum counts as zero.
    if (!reads.select_into(counting_sql(as_type), {Value(as_billno), Value(tables_of)}, {counting}).ok())
        counting = Decimal();  // a failed sum counts nothing; reads.failed() tells it

    Amount minimum = Decimal();
    Cursor tables(sqlca, tables_sql(as_type));
    Text tableno;
    Nullable<std::int64_t> persons;
    reads.for_each_row(tables, {Value(as_billno), Value(tables_of)}, {tableno, persons}, [&] {
        Text low_mode;
        Amount lowcost;
        // A table whose rule cannot be read adds nothing to the minimum.
        if (!reads.select_into(kRule, {Value(tableno)}, {low_mode, lowcost}).ok()) return;
        // Per person, the table's amount is multiplied by its guests, so 50 for 4 guests adds 200.
        if (is_exactly(low_mode, kPerTable))
            minimum = minimum + lowcost;
        else
            minimum = minimum + lowcost * (persons.is_null() ? Amount() : Amount(Decimal(static_cast<long long>(*persons))));
    });

    // Only the shortfall is returned: a minimum of 300 against 220 counted gives 80, and counting
    // at or above the minimum gives 0.
    if (greater(minimum, counting)) return minimum - counting;
    return Decimal();
}

}  // namespace tollmere
