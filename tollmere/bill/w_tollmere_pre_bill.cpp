// The pre-bill road of w_tollmere: the start parameter split into table, operator and
// terminal, the table's bill, the pre-bill through the hidden grid, then COMMIT when it
// printed and ROLLBACK when it did not (an amount out of range included), so a run that
// printed nothing leaves no trace.
#include "tollmere/bill/pre_bill.h"
#include "tollmere/bill/w_tollmere.h"
#include "tollmere/frame/globals.h"
#include "tollmere/runtime/failure.h"

namespace tollmere {

std::string w_tollmere::wf_print_bill(const Text& as_tableno, const Text& as_operid, const Text& as_billno,
                                      const Text& as_plane) {
    return print_pre_bill(g_, dw_bill, as_tableno, as_operid, as_billno, as_plane);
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
    sqlca.select_into("Select ch_billno from mesk_bt_table where ch_tableno = ?", {Value(table)}, {billno});

    try {
        pre_bill_result_ = wf_print_bill(Text(table), Text(operid), Text(billno), Text(terminal));
    } catch (const AmountOutOfRange& failure) {
        // Every figure is worked out before the slip goes to the printer, so nothing printed.
        pre_bill_result_ = failure.what();
    }
    if (!pre_bill_result_.empty()) {
        sqlca.rollback();
        return;
    }
    // Printed but not recorded: the operator must know the count and state did not stay.
    if (sqlca.commit() != 0) pre_bill_result_ = "修改预打次数失败!" + sqlca.SQLErrText;
}

}  // namespace tollmere
