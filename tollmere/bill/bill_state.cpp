/*
 * Reads everything a bill's slip shows from the tables it touches, returning one row set per
 * statement of kBillStateReads in the same order, each query bound to the bill number alone. The
 * first query that fails ends the read with the database's error text.
 */
#include "tollmere/bill/bill_state.h"

#include "tollmere/database/transaction.h"

namespace tollmere {
namespace {

// One statement per table the slip reads a bill from, each bound to the bill number.
constexpr const char* kBillStateReads[] = {
    "Select * from mesk_u_orderdish where ch_billno = ? order by int_flowID",
    "Select ch_tableno , vch_tablename , ch_typeno , case when ch_state = 'Y' then 'Y' else '' end from "
    "mesk_bt_table where ch_billno = ? order by ch_tableno",
    "Select ch_tableno , ch_state , ch_payno , dt_operdate , int_person , vch_waiter , vch_memo , num_deposit from "
    "mesk_u_table where ch_billno = ? order by ch_tableno",
    "Select ch_tableno , ch_paymodeno , num_realamount from mesk_u_checkout_temp where ch_billno = ? order by "
    "ch_tableno , ch_paymodeno , num_realamount",
    "Select num_deposit from mesk_u_master where ch_billno = ?",
};

}  // namespace

Outcome<BillState> read_bill_state(Transaction& sqlca, const Text& as_billno) {
    BillState state;
    for (const char* sql : kBillStateReads) {
        std::vector<std::vector<Value>> rows;
        // A failed read returns at once, so the caller gets the error and never a partly filled
        // state.
        if (const SqlResult read = sqlca.query(sql, {Value(as_billno)}, rows); !read.ok()) return Failure{read.error};
        state.push_back(std::move(rows));
    }
    return state;
}

}  // namespace tollmere
