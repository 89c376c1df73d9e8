#include "tollmere/bill/pre_bill.h"

#include <cstdint>
#include <vector>

#include "tollmere/bill/bill_money.h"
#include "tollmere/bill/bill_parameters.h"
#include "tollmere/bill/bill_reads.h"
#include "tollmere/bill/slip_dispatch.h"
#include "tollmere/bill/slip_rows.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/layouts/d_ord_ub_bill.h"
#include "tollmere/layouts/d_ord_ub_tollmere.h"
#include "tollmere/layouts/st_ord_ub_printbill.h"
#include "tollmere/runtime/datastore.h"
#include "tollmere/runtime/nullable_arithmetic.h"

namespace tollmere {
namespace {

using Amount = Nullable<Decimal>;
using Rows = std::vector<std::vector<Value>>;

constexpr const char* kNoLines = "无点菜记录!";
constexpr const char* kCountFailed = "修改预打次数失败!";
constexpr const char* kStateFailed = "修改待结状态失败!";
// The slip did not print and its count and state could not be taken back.
constexpr const char* kNotPutBack = "预打次数和待结状态未能恢复!";

Amount read_amount(BillReads& reads, const std::string& sql, const std::vector<Value>& params) {
    Amount amount = Decimal();
    reads.select_into(sql, params, {amount});
    return amount;
}

// What the record wrote, so that a slip that did not print can be taken back out of it.
struct Record {
    std::int64_t count = 0;  // the table's int_print with this pre-bill
    Rows before;             // ch_tableno, ch_state, ch_kind, dt_opertime of the rows set to 'P'
    Rows counts;             // ch_tableno, int_print of the bill's tables after the record
};

// Something of the record failed: nothing of it stays.
std::string undo(Transaction& sqlca, const char* text) {
    const std::string error = sqlca.SQLErrText;
    sqlca.rollback();
    return text + error;
}

const char* const kBillCounts = "Select ch_tableno , int_print from mesk_u_table where ch_billno = ? order by ch_tableno";

// The count and state 'P' of one pre-bill on sqlca's transaction; "" when written.
std::string write_record(Transaction& sqlca, bool whole_bill, const Text& as_billno, const Text& as_tableno,
                         Record& record) {
    // Only the requested table counts the print, also on a pre-bill of the whole bill; a table
    // without a row has nothing to count and the pre-bill stops.
    sqlca.execute("update mesk_u_table Set int_print = int_print + 1 where ch_billno = ? and ch_tableno = ?",
                  {Value(as_billno), Value(as_tableno)});
    if (sqlca.SQLCode != 0 || sqlca.SQLNRows == 0) return undo(sqlca, kCountFailed);
    Nullable<std::int64_t> count;
    sqlca.select_into("Select int_print from mesk_u_table where ch_billno = ? and ch_tableno = ?",
                      {Value(as_billno), Value(as_tableno)}, {count});
    if (sqlca.SQLCode != 0) return undo(sqlca, kCountFailed);
    record.count = count.value_or(0);

    // Tables already waiting for settlement stay as they are: a reprint changes no row.
    const std::string rows = whole_bill ? " where ch_billno = ? and ch_state <> 'P'"
                                        : " where ch_tableno = ? and ch_billno = ? and ch_state <> 'P'";
    std::vector<Value> keys;
    if (!whole_bill) keys.emplace_back(as_tableno);
    keys.emplace_back(as_billno);
    if (sqlca.query("Select ch_tableno , ch_state , ch_kind , dt_opertime from mesk_bt_table" + rows, keys,
                    record.before) != 0)
        return undo(sqlca, kStateFailed);
    sqlca.execute("update mesk_bt_table set ch_state = 'P' , ch_kind = '0' , dt_opertime = getdate ( )" + rows, keys);
    if (sqlca.SQLCode != 0) return undo(sqlca, kStateFailed);
    if (sqlca.query(kBillCounts, {Value(as_billno)}, record.counts) != 0) return undo(sqlca, kStateFailed);
    return {};
}

// Takes a record back in a short transaction of its own, but only while no later pre-bill of
// the bill has moved a count: its slip is out and relies on the state. "" when done or left.
std::string put_back(Transaction& sqlca, const Record& record, const Text& as_billno, const Text& as_tableno) {
    if (sqlca.begin_write() != 0) return kNotPutBack + sqlca.SQLErrText;
    Rows counts;
    if (sqlca.query(kBillCounts, {Value(as_billno)}, counts) != 0) return undo(sqlca, kNotPutBack);
    if (counts != record.counts) {
        sqlca.rollback();
        return {};
    }
    sqlca.execute("update mesk_u_table Set int_print = int_print - 1 where ch_billno = ? and ch_tableno = ? and "
                  "int_print = ?",
                  {Value(as_billno), Value(as_tableno), Value(static_cast<long long>(record.count))});
    if (sqlca.SQLCode != 0) return undo(sqlca, kNotPutBack);
    for (const auto& row : record.before) {
        sqlca.execute("update mesk_bt_table set ch_state = ? , ch_kind = ? , dt_opertime = ? where ch_tableno = ? "
                      "and ch_billno = ? and ch_state = 'P'",
                      {row[1], row[2], row[3], row[0], Value(as_billno)});
        if (sqlca.SQLCode != 0) return undo(sqlca, kNotPutBack);
    }
    if (sqlca.commit() != 0) return kNotPutBack + sqlca.SQLErrText;
    return {};
}

}  // namespace

std::string print_pre_bill(Globals& g, DataStore& lines, const Text& as_tableno, const Text& as_operid,
                           const Text& as_billno, const Text& as_plane, PreBillRecord record_mode) {
    Transaction& sqlca = g.sqlca;
    const bool own = record_mode == PreBillRecord::OwnTransactions;
    // A caller's transaction that is not open yet begins as a writer, so that its writes wait
    // for another front desk instead of failing when they meet it.
    if (!own && !sqlca.in_transaction() && sqlca.begin_write() != 0) return kCountFailed + sqlca.SQLErrText;

    BillReads reads(g);
    lines.set_transaction(sqlca);
    const long found = reads.check(lines.retrieve({Value(as_billno), Value("%")}));
    if (found < 0) return reads.failure(kNoLines).text;
    if (found == 0) return kNoLines;

    std::int64_t open_tables = 0;
    Text table_name;
    reads.select_into("Select count ( * ) , max ( vch_tablename ) from mesk_bt_table where ch_billno = ? and "
                      "ch_state <> 'Y'",
                      {Value(as_billno)}, {open_tables, table_name});
    if (reads.failed()) return reads.failure("读取餐桌状态失败!").text;
    const bool whole_bill = open_tables > 1;
    const Text scope = Text(std::string(whole_bill ? kOpenTablesScope : kOneTableScope));

    st_ord_ub_printbill bill;
    bill.operid = as_operid;
    bill.table = as_tableno;
    bill.tables = whole_bill ? Text(std::string()) : table_name;
    bill.classno = Text(g.var().gs_classno);
    bill.cost = bill_figure(lines, "cost");
    bill.discount = bill_figure(lines, "discount");
    bill.present = bill_figure(lines, "present");

    bill.service = is_exactly(reads.parameter("service_handwork", "0"), "1")
                    ? Amount(Decimal())
                    : f_ord_ub_get_service(reads, as_billno, as_tableno, scope);
    if (reads.failed()) return reads.failure("计算服务费失败!").text;
    bill.lowcost = f_ord_ub_lowcost(reads, as_billno, as_tableno, scope);
    if (is_exactly(reads.parameter("low_service", "0"), "1"))
        bill.lowcost = greater(bill.lowcost, bill.service) ? bill.lowcost - bill.service : Amount(Decimal());
    if (reads.failed()) return reads.failure("计算低消失败!").text;
    Amount due = bill.cost - bill.present - bill.discount + bill.service + bill.lowcost;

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
    if (reads.failed()) return reads.failure("读取已收款失败!").text;
    due = due - (bill.already + bill.free);
    bill.blotout = f_ord_ub_blotout(reads, due);
    if (reads.failed()) return reads.failure("计算抹零失败!").text;

    const Amount bill_deposit =
        read_amount(reads, "Select IsNull ( num_deposit , 0 ) from mesk_u_master where ch_billno = ?", {Value(as_billno)});
    if (whole_bill) {
        bill.deposit = bill_deposit + read_amount(reads,
                                               "Select IsNull ( sum ( num_deposit ) , 0 ) from mesk_u_table where "
                                               "ch_billno = ? and ch_payno is null and ch_state = '1'",
                                               {Value(as_billno)});
    } else {
        // The bill's own deposit goes on the pre-bill of its last open table.
        std::int64_t others = 0;
        reads.select_into("Select count ( * ) from mesk_u_table where ch_billno = ? and ch_state = '1' and "
                          "ch_payno is null and ch_tableno <> ?",
                          {Value(as_billno), Value(as_tableno)}, {others});
        bill.deposit = (others == 0 ? bill_deposit : Amount(Decimal())) +
                    read_amount(reads,
                                "Select IsNull ( num_deposit , 0 ) from mesk_u_table where ch_billno = ? and "
                                "ch_tableno = ? and ch_payno is null and ch_state = '1'",
                                {Value(as_billno), Value(as_tableno)});
    }
    if (reads.failed()) return reads.failure("读取押金失败!").text;
    bill.gift = f_ord_ub_giftamount(reads, as_billno, as_tableno, scope);
    if (reads.failed()) return reads.failure("计算礼券失败!").text;
    bill.adt_datetime = g.func().f_get_sysdatetime();
    reads.check(sqlca.SQLCode);  // its one select's
    if (reads.failed()) return reads.failure("读取服务器时间失败!").text;

    const int kind = whole_bill ? kOpenTablesPreBill : kTablePreBill;
    SlipRows slip{DataStore(d_ord_ub_tollmere())};
    slip.count_later = true;
    const Outcome<> composed = compose_bill_slip(g, slip, kind, bill, Text(std::string()), as_billno, as_tableno, as_plane);
    if (!composed.ok()) return composed.failure();

    // The reads end here. The record is a short transaction begun as a writer, so it waits its
    // turn behind another front desk's, and it is committed before the first byte prints.
    if (own && (sqlca.rollback() != 0 || sqlca.begin_write() != 0)) return kCountFailed + sqlca.SQLErrText;
    Record record;
    if (std::string failed = write_record(sqlca, whole_bill, as_billno, as_tableno, record); !failed.empty())
        return failed;
    if (own && sqlca.commit() != 0) {
        // A server that took the COMMIT and then stopped answering may have recorded it all the
        // same; only a refusal it answered leaves nothing behind.
        return kCountFailed + sqlca.SQLErrText + (sqlca.connected() ? "" : kNotPutBack);
    }
    number_pre_bill(g, slip, long(record.count));

    const SlipSent sent = send_bill_slip(g, slip.slip, as_plane);
    std::string result = sent.failure;
    if (!own) return result;
    // A read of the dispatch (the driver route's printer) keeps nothing open behind the slip.
    sqlca.rollback();
    // A slip that may still print keeps its record: no slip prints without one.
    if (!result.empty()) result += sent.may_still_print ? kNotPutBack : put_back(sqlca, record, as_billno, as_tableno);
    return result;
}

std::string f_wf_print_bill(Globals& g, const Text& as_tableno, const Text& as_operid, const Text& as_billno,
                            const Text& as_plane) {
    DataStore lines(d_ord_ub_bill());
    return print_pre_bill(g, lines, as_tableno, as_operid, as_billno, as_plane, PreBillRecord::CallersTransaction);
}

}  // namespace tollmere
