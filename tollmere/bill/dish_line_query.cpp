/*
 * Builds the SQL text of a slip's dish-line query from the bill scope and the bp_ switches. The
 * Globals overload opens the reads through for_host with a fresh SlipSettings and hands them to
 * the second overload. That overload picks one of four shapes, checked in this order: series
 * totals, grouping by series, merged like lines, or each order line with a separate negative row
 * for its returns. scope_condition and literal build the WHERE part, while switched_columns and
 * switched_grouping keep the optional columns and their GROUP BY in step.
 */
#include "tollmere/bill/dish_line_query.h"

#include "tollmere/bill/bill_money.h"
#include "tollmere/bill/bill_parameters.h"
#include "tollmere/bill/bill_reads.h"
#include "tollmere/bill/slip_settings.h"

namespace tollmere {
namespace {

// Wraps the value in quotes and doubles each single quote inside it, so A'1 becomes 'A''1'; a NULL
// value becomes the empty literal ''.
std::string literal(const Text& value) {
    std::string out = "'";
    for (char c : value.value_or("")) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// Which of the optional columns are taken from the order lines; a column that is switched off is
// filled with a fixed value.
struct Switches {
    bool present, special, discount, memo;
};

// The four switchable columns, with or without the alias of the order lines.
std::string switched_columns(const Switches& switches, const std::string& alias) {
    // Switched-off columns keep their positions with the constants 'N', 'N', 100 and '', so every
    // shape yields the same column count. The memo part ends in a space so that the text after it
    // joins cleanly.
    return (switches.present ? "," + alias + "ch_presentflag" : std::string(",'N'")) +
           (switches.special ? "," + alias + "ch_specialflag" : std::string(",'N'")) +
           (switches.discount ? "," + alias + "int_discount" : std::string(",100")) +
           (switches.memo ? ",IsNull(" + alias + "vch_print_memo,'') " : std::string(",'' "));
}

// The switched-on columns again, for the grouping.
std::string switched_grouping(const Switches& switches) {
    // Must list exactly the columns that switched_columns takes from a., because the grouped
    // shapes select them without aggregating them.
    return std::string(switches.present ? ",a.ch_presentflag" : "") + (switches.special ? ",a.ch_specialflag" : "") +
           (switches.discount ? ",a.int_discount" : "") + (switches.memo ? ",IsNull(a.vch_print_memo,'') " : "");
}

std::string scope_condition(const Text& billno, const Text& tableno, const Text& type, const Text& payno,
                            const std::string& alias) {
    // One table: the lines of this bill and table that no payment has taken yet.
    if (equals(type, Text(kOneTableScope)))
        return alias + "ch_billno = " + literal(billno) + " and " + alias + "ch_tableno = " + literal(tableno) +
               " and " + alias + "ch_payno is null ";
    // The whole bill: every unpaid line on any of its tables.
    if (equals(type, Text(kOpenTablesScope)))
        return alias + "ch_billno = " + literal(billno) + " and " + alias + "ch_payno is null ";
    // Any other type selects the lines of one payment by its number alone, whatever bill they
    // belong to.
    return alias + "ch_payno = " + literal(payno) + " ";
}

}  // namespace

std::string f_ord_get_bill_sql(Globals& g, const Text& as_billno, const Text& as_tableno, const Text& as_type,
                               const Text& as_payno) {
    // Each call gets a new SlipSettings, so nothing read through it is shared with a slip.
    return for_host(g, [&](BillReads& reads) {
        SlipSettings settings;
        return f_ord_get_bill_sql(reads, settings, as_billno, as_tableno, as_type, as_payno);
    });
}

std::string f_ord_get_bill_sql(BillReads& reads, SlipSettings& settings, const Text& as_billno,
                               const Text& as_tableno, const Text& as_type, const Text& as_payno) {
    // The same scope in two forms: with a. and a leading "and" for the joined shapes, and bare for
    // the single-table union.
    const std::string scope_a = "and " + scope_condition(as_billno, as_tableno, as_type, as_payno, "a.");
    const std::string scope = scope_condition(as_billno, as_tableno, as_type, as_payno, "");

    // Series totals take priority over every other switch, and constants fill the remaining
    // positions so there are still eleven columns.
    if (settings.series_only(reads))
        return "Select b.ch_seriesno,'','',0,0,sum((a.num_num - a.num_back) * (a.num_price + a.num_price_add)),"
               "'N','N',100,'',0 from mesk_u_orderdish a,mesk_bt_dish b where a.ch_dishno = b.ch_dishno " +
               scope_a + "group by b.ch_seriesno order by b.ch_seriesno ";

    Switches switches;
    switches.present = settings.present(reads);
    switches.special = settings.special(reads);
    switches.discount = settings.discount_detail(reads);
    // Unlike the other three switches, the memo switch comes straight from bp_printmemo, which is
    // off by default.
    switches.memo = switched_on(reads.parameter("bp_printmemo", "0"));
    const std::string value = "sum((a.num_num - a.num_back) * (a.num_price + a.num_price_add))";

    // Lines with the same series, dish, variant, unit price and switched columns merge into one
    // row. The having clause drops any group that nets to zero, such as 2 ordered and 2 returned.
    if (switched_on(reads.parameter("bp_group", "0")))
        return "Select b.ch_seriesno,a.ch_dishno,a.vch_spec,sum(a.num_num - a.num_back),a.num_price + "
               "a.num_price_add," +
               value + switched_columns(switches, "a.") + ",0 " +
               "from mesk_u_orderdish a,mesk_bt_dish b where a.ch_dishno = b.ch_dishno " + scope_a +
               "group by b.ch_seriesno,a.ch_dishno,a.vch_spec,a.num_price + a.num_price_add" + switched_grouping(switches) +
               " having " + value + " <> 0 " + " order by b.ch_seriesno,a.ch_dishno";

    // bp_dishunite is on by default. Grouping also by a.int_flowID means rows merge only when they
    // share a flow id. Returns are netted within each row, and fully returned lines drop out.
    if (switched_on(reads.parameter("bp_dishunite", "1")))
        return "Select '',a.ch_dishno,a.vch_spec,sum(a.num_num - a.num_back),a.num_price + a.num_price_add," + value +
               switched_columns(switches, "a.") + ",0 " +
               "from mesk_u_orderdish a,mesk_bt_dish b where a.ch_dishno = b.ch_dishno " + scope_a +
               "group by a.ch_dishno,a.vch_spec,a.num_price + a.num_price_add" + switched_grouping(switches) +
               ",a.int_flowID having " + value + " <> 0 " + " order by int_flowID";

    const std::string columns = switched_columns(switches, "");
    // Applied to each half of the union. Unless bp_pricezero is on, lines whose price is zero are
    // left out.
    auto price_condition = [&] {
        return switched_on(reads.parameter("bp_pricezero", "0")) ? std::string()
                                                                 : "and num_price + num_price_add <> 0 ";
    };
    // Order quantities and returns become separate rows, with returns shown as a negative quantity
    // and amount. For example, 3 ordered and 1 returned at 10 give the rows 3/30 and -1/-10.
    std::string sql = "Select '',ch_dishno,vch_spec,\"num\" = num_num,num_price + num_price_add,"
                      "num_num * (num_price + num_price_add)" +
                      columns + ",int_flowID " + "from mesk_u_orderdish where " + scope;
    sql += price_condition() + "and num_num <> 0 " + " union all " +
           "Select '',ch_dishno,vch_spec,\"num\" = -num_back,num_price + num_price_add," +
           " (-num_back * (num_price + num_price_add))" + columns + ",int_flowID " + "from mesk_u_orderdish where " +
           scope;
    // This ORDER BY sorts the whole union, so each return row sits next to its order line.
    sql += price_condition() + "and num_back <> 0 " + "order by int_flowID ";
    return sql;
}

}  // namespace tollmere
