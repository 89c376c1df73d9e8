// The record of a pre-bill: the requested table's pre-print count raised and the bill's tables
// set to 'P' (waiting for settlement), and, for a slip that did not print, the record taken
// back. Both fail with the text to show, the database's at its end; a record that fails leaves
// nothing of itself behind.
#pragma once

#include <cstdint>
#include <vector>

#include "tollmere/bill/outcome.h"
#include "tollmere/runtime/nullable.h"
#include "tollmere/runtime/value.h"

namespace tollmere {

class Transaction;

extern const char* const kCountFailed;
extern const char* const kStateFailed;
// The slip did not print and its count and state could not be taken back.
extern const char* const kNotPutBack;

// Where the count and state 'P' are written.
enum class PreBillRecord {
    CallersTransaction,  // pending for the caller's COMMIT or ROLLBACK (f_wf_print_bill)
    OwnTransactions,     // committed before printing, put back when the slip did not print
};

// What the record wrote, so that a slip that did not print can be taken back out of it.
struct RecordWritten {
    using Rows = std::vector<std::vector<Value>>;
    std::int64_t count = 0;  // the table's int_print with this pre-bill
    Rows before;             // ch_tableno, ch_state, ch_kind, dt_opertime of the rows set to 'P'
    Rows counts;             // ch_tableno, int_print of the bill's tables after the record
};

// Writes the record on sqlca: in the caller's open transaction, or in a short transaction of
// its own begun as a writer (it waits its turn behind another front desk's) and committed. A
// COMMIT the server never answered may have been recorded all the same: its text then ends
// with kNotPutBack.
Outcome<RecordWritten> record_pre_bill(Transaction& sqlca, PreBillRecord mode, bool whole_bill, const Text& as_billno,
                                       const Text& as_tableno);

// Takes a committed record back in a short transaction of its own, but only while no later
// pre-bill of the bill has moved a count: that one's slip is out and relies on the state. Done
// when taken back or left; fails with kNotPutBack and the database's text.
Outcome<> put_back_pre_bill(Transaction& sqlca, const RecordWritten& record, const Text& as_billno,
                            const Text& as_tableno);

}  // namespace tollmere
