#include "tollmere/bill/pre_bill.h"

#include <cstdint>

#include "tollmere/bill/bill_money.h"
#include "tollmere/bill/bill_parameters.h"
#include "tollmere/bill/bill_slip.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/layouts/d_ord_ub_bill.h"
#include "tollmere/layouts/st_ord_ub_printbill.h"
#include "tollmere/runtime/datastore.h"
#include "tollmere/runtime/nullable_arithmetic.h"

namespace tollmere {
namespace {

using Amount = Nullable<Decimal>;

Amount read_amount(Transaction& sqlca, const std::string& sql, const std::vector<Value>& params) {
    Amount amount = Decimal();
    sqlca.select_into(sql, params, {amount});
    return amount;
}

// The updates failed: nothing of this pre-bill stays.
std::string undo(Transaction& sqlca, const char* text) {
    const std::string error = sqlca.SQLErrText;
    sqlca.rollback();
    return text + error;
}

}  // namespace

std::string print_pre_bill(Globals& g, DataStore& lines, const Text& as_tableno, const Text& as_operid,
                           const Text& as_billno, const Text& as_plane) {
    Transaction& sqlca = g.sqlca;
    lines.set_transaction(sqlca);
    if (lines.retrieve({Value(as_billno), Value("%")}) <= 0) return "无点菜记录!";

    std::int64_t open_tables = 0;
    Text table_name;
    sqlca.select_into("Select count ( * ) , max ( vch_tablename ) from mesk_bt_table where ch_billno = ? and "
                      "ch_state <> 'Y'",
                      {Value(as_billno)}, {open_tables, table_name});
    const bool whole_bill = open_tables > 1;
    const Text scope = Text(std::string(whole_bill ? "2" : "1"));

    st_ord_ub_printbill p;
    p.operid = as_operid;
    p.table = as_tableno;
    p.tables = whole_bill ? Text(std::string()) : table_name;
    p.classno = Text(g.var().gs_classno);
    p.cost = bill_figure(lines, "cost");
    p.discount = bill_figure(lines, "discount");
    p.present = bill_figure(lines, "present");

    p.service = is_exactly(bill_parameter(g, "service_handwork", "0"), "1")
                    ? Amount(Decimal())
                    : f_ord_ub_get_service(g, as_billno, as_tableno, scope);
    p.lowcost = f_ord_ub_lowcost(g, as_billno, as_tableno, scope);
    if (is_exactly(bill_parameter(g, "low_service", "0"), "1"))
        p.lowcost = greater(p.lowcost, p.service) ? p.lowcost - p.service : Amount(Decimal());
    Amount due = p.cost - p.present - p.discount + p.service + p.lowcost;

    const std::string where = whole_bill ? " where ch_billno = ?" : " where ch_billno = ? and ch_tableno = ?";
    std::vector<Value> keys{Value(as_billno)};
    if (!whole_bill) keys.emplace_back(as_tableno);
    p.already = read_amount(sqlca,
                            "Select IsNull ( sum ( num_realamount ) , 0 ) from mesk_u_checkout_temp" + where +
                                " and ch_paymodeno <> 'YY'",
                            keys);
    p.free = read_amount(sqlca,
                         "Select IsNull ( sum ( num_realamount ) , 0 ) from mesk_u_checkout_temp" + where +
                             " and ch_paymodeno = 'YY'",
                         keys);
    due = due - (p.already + p.free);
    p.blotout = f_ord_ub_blotout(g, due);

    const Amount bill_deposit =
        read_amount(sqlca, "Select IsNull ( num_deposit , 0 ) from mesk_u_master where ch_billno = ?", {Value(as_billno)});
    if (whole_bill) {
        p.deposit = bill_deposit + read_amount(sqlca,
                                               "Select IsNull ( sum ( num_deposit ) , 0 ) from mesk_u_table where "
                                               "ch_billno = ? and ch_payno is null and ch_state = '1'",
                                               {Value(as_billno)});
    } else {
        // The bill's own deposit goes on the pre-bill of its last open table.
        std::int64_t others = 0;
        sqlca.select_into("Select count ( * ) from mesk_u_table where ch_billno = ? and ch_state = '1' and "
                          "ch_payno is null and ch_tableno <> ?",
                          {Value(as_billno), Value(as_tableno)}, {others});
        p.deposit = (others == 0 ? bill_deposit : Amount(Decimal())) +
                    read_amount(sqlca,
                                "Select IsNull ( num_deposit , 0 ) from mesk_u_table where ch_billno = ? and "
                                "ch_tableno = ? and ch_payno is null and ch_state = '1'",
                                {Value(as_billno), Value(as_tableno)});
    }
    p.gift = f_ord_ub_giftamount(g, as_billno, as_tableno, scope);
    p.adt_datetime = g.func().f_get_sysdatetime();

    // Only the requested table counts the print, also on a pre-bill of the whole bill; a table
    // without a row has nothing to count and the pre-bill stops.
    sqlca.execute("update mesk_u_table Set int_print = int_print + 1 where ch_billno = ? and ch_tableno = ?",
                  {Value(as_billno), Value(as_tableno)});
    if (sqlca.SQLCode != 0 || sqlca.SQLNRows == 0) return undo(sqlca, "修改预打次数失败!");

    // Tables already waiting for settlement stay as they are: a reprint changes no row.
    if (whole_bill)
        sqlca.execute("update mesk_bt_table set ch_state = 'P' , ch_kind = '0' , dt_opertime = getdate ( ) where "
                      "ch_billno = ? and ch_state <> 'P'",
                      {Value(as_billno)});
    else
        sqlca.execute("update mesk_bt_table set ch_state = 'P' , ch_kind = '0' , dt_opertime = getdate ( ) where "
                      "ch_tableno = ? and ch_billno = ? and ch_state <> 'P'",
                      {Value(as_tableno), Value(as_billno)});
    if (sqlca.SQLCode != 0) return undo(sqlca, "修改待结状态失败!");

    return f_ord_ub_print_bill(g, whole_bill ? 12 : 11, p, Text(std::string()), as_billno, as_tableno, as_plane);
}

std::string f_wf_print_bill(Globals& g, const Text& as_tableno, const Text& as_operid, const Text& as_billno,
                            const Text& as_plane) {
    DataStore lines(d_ord_ub_bill());
    return print_pre_bill(g, lines, as_tableno, as_operid, as_billno, as_plane);
}

}  // namespace tollmere
