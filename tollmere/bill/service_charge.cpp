// The service charge of a bill's open tables, each by its table type's service rule.
#include <cstdint>
#include <string>

#include "tollmere/base/failure.h"
#include "tollmere/base/nullable_arithmetic.h"
#include "tollmere/bill/bill_money.h"
#include "tollmere/bill/bill_parameters.h"
#include "tollmere/bill/bill_reads.h"
#include "tollmere/bill/table_match.h"
#include "tollmere/database/cursor.h"
#include "tollmere/frame/globals.h"

namespace tollmere {
namespace {

// ch_service_mode: how a table type charges for service (any other value charges nothing).
constexpr const char* kTimeBlocks = "1";           // a first block, then one amount a unit of time
constexpr const char* kRateOnConsumption = "2";    // a rate on what the table consumed
constexpr const char* kFixedAmount = "3";          // the same amount whatever was consumed
constexpr const char* kRateOnServiceDishes = "4";  // a rate on the dishes that carry service

using Amount = Nullable<Decimal>;
using Minutes = Nullable<std::int64_t>;
// Minutes worked out from stored ones: a difference of two 64-bit values always fits.
using Wide = __int128;

struct ServiceRule {
    Text mode;
    Minutes begin_time, start_minute;
    Amount start_amount;
    Minutes unit_minute;
    Amount unit_amount;
    Minutes over;
    Text serviceflag;
    Nullable<std::int64_t> rate;
    Amount ration, max_service;
};

std::string tables_sql(const Text& as_type) {
    return std::string("Select ch_tableno , datediff ( mi , dt_operdate , getdate ( ) ) from mesk_u_table "
                       "where ch_billno = ? and ") +
           tables_condition("ch_tableno", as_type) + " and ch_state = '1' order by ch_tableno";
}

const char* const kRule =
    "Select top 1 a.ch_service_mode , a.int_begin_time , a.int_start_minute , a.num_start_amount , "
    "a.int_unit_minute , a.num_unit_amount , a.int_over , a.ch_serviceflag , a.int_rate , a.num_ration , "
    "a.num_max_service from mesk_bt_table_type a , mesk_bt_table b where a.ch_typeno = b.ch_typeno and "
    "b.ch_tableno = ?";

// The consumption a rate applies to, by mode and the table type's service flag.
const char* consumption_sql(bool dishes_only, bool discounted) {
    if (!dishes_only && discounted)
        return "Select IsNull ( sum ( ( num_num - num_back ) * ( num_price + num_price_add ) * int_discount * 0.01 ) "
               ", 0 ) from mesk_u_orderdish where ch_billno = ? and ch_tableno = ? and ch_presentflag = 'N'";
    if (!dishes_only)
        return "Select IsNull ( sum ( ( num_num - num_back ) * ( num_price + num_price_add ) ) , 0 ) "
               "from mesk_u_orderdish where ch_billno = ? and ch_tableno = ?";
    if (discounted)
        return "Select IsNull ( sum ( ( a.num_num - a.num_back ) * ( a.num_price + a.num_price_add ) * "
               "a.int_discount * 0.01 ) , 0 ) from mesk_u_orderdish a , mesk_bt_dish b where a.ch_dishno = "
               "b.ch_dishno and a.ch_billno = ? and a.ch_tableno = ? and a.ch_payno is null and a.ch_presentflag = "
               "'N' and b.ch_serviceflag = 'Y'";
    return "Select IsNull ( sum ( ( a.num_num - a.num_back ) * ( a.num_price + a.num_price_add ) ) , 0 ) "
           "from mesk_u_orderdish a , mesk_bt_dish b where a.ch_dishno = b.ch_dishno and a.ch_billno = ? and "
           "a.ch_tableno = ? and a.ch_payno is null and b.ch_serviceflag = 'Y'";
}

// The unit amounts of the time-block rule: one for every unit of time that starts while more
// than `over` minutes remain, counted at once, so that no stored rule can keep a pre-bill busy.
// A unit of no length would never end the count: such a rule charges no unit; a unit of unknown
// length ends it after the first.
Wide unit_blocks(Wide left, Wide over, const Minutes& unit) {
    if (left <= over) return 0;
    if (unit.is_null()) return 1;
    if (*unit <= 0) return 0;
    return (left - over - 1) / *unit + 1;
}

// `count` times the amount, refused past the money bound as any other sum of money is.
Amount times(const Amount& amount, Wide count) {
    if (amount.is_null() || amount->units() == 0) return amount;
    if (count > INT64_MAX) throw AmountOutOfRange();
    const Wide units = Wide(amount->units()) * count;
    if (units > INT64_MAX || units < -INT64_MAX) throw AmountOutOfRange();
    return Decimal::from_units(std::int64_t(units));
}

}  // namespace

Nullable<Decimal> f_ord_ub_get_service(Globals& g, const Text& as_billno, const Text& as_tableno,
                                       const Text& as_type) {
    return for_host(g, [&](BillReads& reads) { return f_ord_ub_get_service(reads, as_billno, as_tableno, as_type); });
}

Nullable<Decimal> f_ord_ub_get_service(BillReads& reads, const Text& as_billno, const Text& as_tableno,
                                       const Text& as_type) {
    Transaction& sqlca = reads.sqlca;
    const Text tables_of = tables_value(as_type, as_tableno);
    Amount total = Decimal();

    Cursor tables(sqlca, tables_sql(as_type));
    Text tableno;
    Minutes minutes;
    reads.for_each_row(tables, {Value(as_billno), Value(tables_of)}, {tableno, minutes}, [&] {
        Amount table = Decimal();
        ServiceRule rule;
        const SqlResult found = reads.select_into(
            kRule, {Value(tableno)},
            {rule.mode, rule.begin_time, rule.start_minute, rule.start_amount, rule.unit_minute, rule.unit_amount,
             rule.over, rule.serviceflag, rule.rate, rule.ration, rule.max_service});
        if (found.ok()) {
            const bool capped_mode = is_exactly(rule.mode, kTimeBlocks) ||
                                     is_exactly(rule.mode, kRateOnConsumption) ||
                                     is_exactly(rule.mode, kRateOnServiceDishes);
            if (is_exactly(rule.mode, kTimeBlocks)) {
                if (!minutes.is_null() && !rule.begin_time.is_null() && !rule.over.is_null()) {
                    const Wide left = Wide(*minutes) - *rule.begin_time;
                    if (left > *rule.over) {
                        table = rule.start_amount;
                        if (!rule.start_minute.is_null()) {
                            const Wide blocks = unit_blocks(left - *rule.start_minute, *rule.over, rule.unit_minute);
                            if (blocks > 0) total = total + times(rule.unit_amount, blocks);
                        }
                    }
                }
            } else if (is_exactly(rule.mode, kRateOnConsumption) || is_exactly(rule.mode, kRateOnServiceDishes)) {
                Amount consumption = Decimal();
                const bool service_dishes = is_exactly(rule.mode, kRateOnServiceDishes);
                if (!reads.select_into(consumption_sql(service_dishes, is_exactly(rule.serviceflag, "Y")),
                                       {Value(as_billno), Value(tableno)}, {consumption})
                         .ok())
                    consumption = Decimal();  // a failed sum counts nothing; reads.failed() tells it
                const Amount rate =
                    rule.rate.is_null() ? Amount() : Amount(Decimal(static_cast<long long>(*rule.rate)));
                table = consumption * rate * Amount(Decimal::from_units(100));  // x rate x 0.01
            } else if (is_exactly(rule.mode, kFixedAmount)) {
                table = rule.ration;
            }
            if (capped_mode && !rule.max_service.is_null() && rule.max_service.value() != Decimal() &&
                greater(table, rule.max_service))
                table = rule.max_service;
        }
        total = total + table;
    });
    return total;
}

}  // namespace tollmere
