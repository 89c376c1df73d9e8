// The pre-bill road of w_tollmere: the start parameter split into table, operator and
// terminal, the table's bill, then the pre-bill through the hidden grid, which records its
// count and state in short transactions of its own: committed before the slip prints, put
// back when nothing of it went out (an exception while printing included), so a run that
// printed nothing leaves no trace.
#include "tollmere/base/failure.h"
#include "tollmere/bill/pre_bill.h"
#include "tollmere/bill/w_tollmere.h"
#include "tollmere/frame/globals.h"

namespace tollmere {

std::string w_tollmere::wf_print_bill(const Text& as_tableno, const Text& as_operid, const Text& as_billno,
                                      const Text& as_plane) {
    return print_pre_bill(g_, dw_bill, as_tableno, as_operid, as_billno, as_plane, PreBillRecord::OwnTransactions);
}

void w_tollmere::pre_bill_request() {
    std::string& parameter = g_.gs_appparm;
    const auto comma = parameter.find(',');
    const std::string table = parameter.substr(0, comma);
    parameter = parameter.substr(comma + 1);
    const auto second = parameter.find(',');
    const std::string operid = second == std::string::npos ? std::string() : parameter.substr(0, second);
    const std::string terminal = second == std::string::npos ? parameter : parameter.substr(second + 1);

    Transaction& sqlca = g_.sqlca;
    std::string billno;
    const SqlResult read =
        sqlca.select_into("Select ch_billno from mesk_bt_table where ch_tableno = ?", {Value(table)}, {billno});
    // No row leaves the bill empty (and the pre-bill finds no lines); a failed read ends here.
    if (read.failed()) {
        pre_bill_result_ = "读取餐桌账单失败!" + sqlca.rollback_after(read);  // only the read is open
        return;
    }
    try {
        pre_bill_result_ = wf_print_bill(Text(table), Text(operid), Text(billno), Text(terminal));
    } catch (const AmountOutOfRange& failure) {
        // Every figure is worked out before the record is taken and the slip printed.
        pre_bill_result_ = failure.what();
    }
    // Only reads can be left open here, and the pre-bill has said how it went.
    (void)sqlca.rollback();
}

}  // namespace tollmere
