/*
 * Gathers the amounts a pre-bill slip shows, reading only and writing nothing. gather_pre_bill
 * fetches the bill's order lines into `lines`, then counts the bill's open tables to decide
 * whether the slip covers the whole bill or one table. From that scope it fills the print record:
 * cost, discount and present from the lines, then service charge, low cost, amounts already taken,
 * blotout, deposit, gift and the server time. Each group of reads is followed by a check of
 * `reads`, so the first failure returns its own text and nothing after it is read.
 */
#include "tollmere/bill/pre_bill_amounts.h"

#include <cstdint>
#include <string>
#include <vector>

#include "tollmere/base/nullable_arithmetic.h"
#include "tollmere/bill/bill_money.h"
#include "tollmere/bill/bill_parameters.h"
#include "tollmere/bill/bill_reads.h"
#include "tollmere/datawindow/datastore.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/layouts/d_ord_ub_bill.h"

namespace tollmere {

const char* const kNoLines = "无点菜记录!";

namespace {

using Amount = Nullable<Decimal>;

// Gives a single-value query's result as an amount, and zero on failure so that callers can keep
// adding.
Amount read_amount(BillReads& reads, const std::string& sql, const std::vector<Value>& params) {
    Amount amount = Decimal();
    // No row is 0; a failed read is 0 too, and reads.failed() tells it.
    if (!reads.select_into(sql, params, {amount}).ok()) return Decimal();
    return amount;
}

// The deposits taken on the bill and on its open tables; a table's pre-bill carries the bill's
// own deposit only when it is the bill's last open table.
Amount deposit(BillReads& reads, bool whole_bill, const Text& as_billno, const Text& as_tableno) {
    // The bill's own deposit is read first because both branches below need it.
    const Amount bill_deposit = read_amount(
        reads, "Select IsNull ( num_deposit , 0 ) from mesk_u_master where ch_billno = ?", {Value(as_billno)});
    if (whole_bill)
        return bill_deposit + read_amount(reads,
                                          "Select IsNull ( sum ( num_deposit ) , 0 ) from mesk_u_table where "
                                          "ch_billno = ? and ch_payno is null and ch_state = '1'",
                                          {Value(as_billno)});
    // Counts the bill's other open, unpaid tables; only when there are none does this table's slip
    // also carry the bill's deposit.
    std::int64_t others = 0;
    if (!reads.select_into("Select count ( * ) from mesk_u_table where ch_billno = ? and ch_state = '1' and "
                           "ch_payno is null and ch_tableno <> ?",
                           {Value(as_billno), Value(as_tableno)}, {others})
             .ok())
        others = 0;  // a failed count is told by reads.failed()
    // With a bill deposit of 100 and a table deposit of 20, the result is 20 while another table
    // is open and 120 when none is.
    return (others == 0 ? bill_deposit : Amount(Decimal())) +
           read_amount(reads,
                       "Select IsNull ( num_deposit , 0 ) from mesk_u_table where ch_billno = ? and "
                       "ch_tableno = ? and ch_payno is null and ch_state = '1'",
                       {Value(as_billno), Value(as_tableno)});
}

}  // namespace

Outcome<PreBillFigures> gather_pre_bill(Globals& g, DataStore& lines, const Text& as_tableno, const Text& as_operid,
                                        const Text& as_billno) {
    Transaction& sqlca = g.sqlca;
    BillReads reads(g);
    lines.set_transaction(sqlca);
    // The retrieve's second argument is "%", and the result counts the order lines found: a
    // negative count is a failed read, which carries the database's text, while zero lines fails
    // with kNoLines alone.
    const long found = reads.check_retrieve(lines.retrieve({Value(as_billno), Value("%")}), lines);
    if (found < 0) return reads.failure(kNoLines);
    if (found == 0) return Failure{kNoLines};

    // When exactly one table is open, max(vch_tablename) is that table's name, and it becomes
    // bill.tables.
    std::int64_t open_tables = 0;
    Text table_name;
    if (reads
            .select_into("Select count ( * ) , max ( vch_tablename ) from mesk_bt_table where ch_billno = ? and "
                         "ch_state <> 'Y'",
                         {Value(as_billno)}, {open_tables, table_name})
            .failed())
        return reads.failure("读取餐桌状态失败!");
    PreBillFigures figures;
    // Two or more open tables make a whole-bill slip, while one or none makes a single-table slip.
    figures.whole_bill = open_tables > 1;
    const bool whole_bill = figures.whole_bill;
    const Text scope = Text(std::string(whole_bill ? kOpenTablesScope : kOneTableScope));

    st_ord_ub_printbill& bill = figures.bill;
    bill.operid = as_operid;
    bill.table = as_tableno;
    bill.tables = whole_bill ? Text(std::string()) : table_name;
    bill.classno = Text(g.var().gs_classno);
    bill.cost = bill_figure(lines, "cost");
    bill.discount = bill_figure(lines, "discount");
    bill.present = bill_figure(lines, "present");

    // When the service_handwork parameter is "1", service is entered by hand, so the computed
    // charge is replaced by zero.
    bill.service = is_exactly(reads.parameter("service_handwork", "0"), "1")
                       ? Amount(Decimal())
                       : f_ord_ub_get_service(reads, as_billno, as_tableno, scope);
    if (reads.failed()) return reads.failure("计算服务费失败!");
    bill.lowcost = f_ord_ub_lowcost(reads, as_billno, as_tableno, scope);
    // When low_service is "1", service counts toward the low cost: a low cost of 300 with service
    // of 50 leaves 250, and service of 350 leaves 0.
    if (is_exactly(reads.parameter("low_service", "0"), "1"))
        bill.lowcost = greater(bill.lowcost, bill.service) ? bill.lowcost - bill.service : Amount(Decimal());
    if (reads.failed()) return reads.failure("计算低消失败!");
    // With cost 500, present 20, discount 30, service 50 and lowcost 0, the amount due is 500.
    Amount due = bill.cost - bill.present - bill.discount + bill.service + bill.lowcost;

    // The placeholders in `where` match `keys` in number and order: the bill, then the table only
    // for a single-table slip.
    const std::string where = whole_bill ? " where ch_billno = ?" : " where ch_billno = ? and ch_tableno = ?";
    std::vector<Value> keys{Value(as_billno)};
    if (!whole_bill) keys.emplace_back(as_tableno);
    bill.already = read_amount(reads,
                               "Select IsNull ( sum ( num_realamount ) , 0 ) from mesk_u_checkout_temp" + where +
                                   " and ch_paymodeno <> 'YY'",
                               keys);
    bill.free = read_amount(reads,
                            "Select IsNull ( sum ( num_realamount ) , 0 ) from mesk_u_checkout_temp" + where +
                                " and ch_paymodeno = 'YY'",
                            keys);
    if (reads.failed()) return reads.failure("读取已收款失败!");
    // Blotout is worked out on what is still due after amounts already taken and free ('YY')
    // payments.
    due = due - (bill.already + bill.free);
    bill.blotout = f_ord_ub_blotout(reads, due);
    if (reads.failed()) return reads.failure("计算抹零失败!");

    // The deposit is read after blotout and is never subtracted from the amount due here.
    bill.deposit = deposit(reads, whole_bill, as_billno, as_tableno);
    if (reads.failed()) return reads.failure("读取押金失败!");
    bill.gift = f_ord_ub_giftamount(reads, as_billno, as_tableno, scope);
    if (reads.failed()) return reads.failure("计算礼券失败!");
    // The field is reset before reading, so that a failed read returns before the value is used.
    bill.adt_datetime = DateTime();
    if (reads.check(g.func().read_server_time(bill.adt_datetime)).failed())
        return reads.failure("读取服务器时间失败!");
    return figures;
}

}  // namespace tollmere
