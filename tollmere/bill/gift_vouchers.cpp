// The gift vouchers a bill's gift dishes earn.
#include <cstdint>
#include <string>
#include <vector>

#include "tollmere/base/text.h"
#include "tollmere/bill/bill_money.h"
#include "tollmere/bill/bill_reads.h"
#include "tollmere/frame/globals.h"

namespace tollmere {
namespace {

// The ordered quantity counts, returns or not. One row per voucher rate (num_giftamount).
std::string gift_sql(bool one_table) {
    return std::string(
               "Select IsNull ( sum ( a.num_num * ( a.num_price + a.num_price_add ) * a.int_discount * 0.01 ) , 0 ) , "
               "IsNull ( sum ( a.num_num * ( a.num_price + a.num_price_add ) * a.int_discount * 0.01 * "
               "b.num_giftamount / b.num_giftunit ) , 0 ) from mesk_u_orderdish a , mesk_bt_dish_type b , "
               "mesk_bt_dish c where a.ch_dishno = c.ch_dishno and b.ch_typeno = c.ch_typeno and b.ch_giftflag = "
               "'Y' and a.ch_presentflag = 'N' and a.ch_billno = ? and ") +
           (one_table ? "a.ch_tableno = ?" : "a.ch_payno is null") + " group by b.num_giftamount";
}

// The largest whole number not above a / b, for b > 0, exact on the four-place units.
std::int64_t floor_quotient(Decimal a, Decimal b) {
    std::int64_t q = a.units() / b.units();
    if (a.units() % b.units() != 0 && a.units() < 0) --q;
    return q;
}

}  // namespace

Nullable<Decimal> f_ord_ub_giftamount(Globals& g, const Text& as_billno, const Text& as_tableno,
                                      const Text& as_type) {
    return for_host(g, [&](BillReads& reads) { return f_ord_ub_giftamount(reads, as_billno, as_tableno, as_type); });
}

Nullable<Decimal> f_ord_ub_giftamount(BillReads& reads, const Text& as_billno, const Text& as_tableno,
                                      const Text& as_type) {
    const bool one_table = equals(as_type, Text(kOneTableScope));
    std::vector<Value> params{Value(as_billno)};
    if (one_table) params.emplace_back(as_tableno);
    // Dish types with different voucher rates give a row each; every rate earns its share.
    std::vector<std::vector<Value>> rows;
    Decimal gift;
    if (reads.query(gift_sql(one_table), params, rows).ok())
        for (const auto& row : rows)
            if (row.size() > 1) gift += row[1].as_decimal().value_or(Decimal());

    const Text unit_text = reads.parameter("gift_minamount", "0");
    if (unit_text.is_null()) return {};
    const std::string unit_trimmed = trim(unit_text.value());
    if (unit_trimmed.empty() || !is_number(unit_trimmed)) return gift;
    const Decimal unit = to_decimal(unit_trimmed);
    if (unit == Decimal()) return gift;
    if (unit < Decimal()) return Decimal();
    return Decimal::from_units(floor_quotient(gift, unit) * unit.units());
}

}  // namespace tollmere
