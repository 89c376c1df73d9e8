// The record of a pre-bill: the requested table's pre-print count raised and the bill's tables
// set to 'P' (waiting for settlement), and, for a slip that did not print, the record taken
// back. Both fail with the text to show, the database's at its end; a record that fails leaves
// nothing of itself behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tollmere/base/nullable.h"
#include "tollmere/base/value.h"
#include "tollmere/bill/outcome.h"
#include "tollmere/bill/pre_bill_transactions.h"

namespace tollmere {

class Transaction;

extern const char* const kCountFailed;
extern const char* const kStateFailed;
// The slip did not print and its count and state could not be taken back.
extern const char* const kNotPutBack;
// The slip stopped after some of it went out (or its job may print): its count and state stay.
extern const char* const kKeptMayBeOnPaper;

// What the record wrote, so that a slip that did not print can be taken back out of it.
struct RecordWritten {
    using Rows = std::vector<std::vector<Value>>;
    std::int64_t count = 0;  // the table's int_print with this pre-bill
    Rows before;             // ch_tableno, ch_state, ch_kind, dt_opertime of the rows set to 'P'
    Rows counts;             // ch_tableno, int_print of the bill's tables after the record
};

// A record, or the text of why there is none. `conflict` when it met a record of another
// transaction committed after the moment its pre-bill read (a writer that is not this library):
// nothing of it stays, and the pre-bill may run again whole in a new transaction.
struct RecordAttempt {
    Outcome<RecordWritten> written;
    bool conflict = false;
};

// Where the plan reads apart (a file), called in the reads' transaction once the slip is
// composed: ends it and begins the record's as the writer. True when the bill is not as the
// reads saw it (bill_state.h): another desk changed it in between, and it is read again in the
// writer's transaction. Fails with kCountFailed and the database's text.
Outcome<bool> begin_record_after_reads(Transaction& sqlca, const Text& as_billno);

// Writes the record on sqlca in the open transaction: the snapshot of the reads, the writer's
// transaction begun after them, or the caller's; where the plan commits, commits it. A COMMIT
// that went out and whose answer never came may have been recorded all the same: its text is
// the database's text of unknown outcome alone, which says so.
RecordAttempt record_pre_bill(Transaction& sqlca, const PreBillTransactions& plan, bool whole_bill,
                              const Text& as_billno, const Text& as_tableno);

// Takes a committed record back in a short transaction of its own, its reads after the
// writers' turn, but only while no later pre-bill of the bill has moved a count: that one's slip
// is out and relies on the state, which is restored only where this record's own count was
// taken back. Done when taken back or left; fails with kNotPutBack and the database's text, or,
// when the COMMIT's answer never came, with the database's text of unknown outcome alone.
Outcome<> put_back_pre_bill(Transaction& sqlca, const RecordWritten& record, const Text& as_billno,
                            const Text& as_tableno);

// A committed record while its slip prints. keep() once the slip printed or may be on paper;
// put_back() once it surely did not. Any other way out (an exception while printing) takes the
// record back, since no slip is known to be on paper then, and a put-back that fails there is
// one line on stderr.
class RecordGuard {
public:
    RecordGuard(Transaction& sqlca, const RecordWritten& record, const Text& as_billno, const Text& as_tableno)
        : sqlca_(sqlca), record_(record), billno_(as_billno), tableno_(as_tableno) {}
    ~RecordGuard();
    RecordGuard(const RecordGuard&) = delete;
    RecordGuard& operator=(const RecordGuard&) = delete;

    void keep() { settled_ = true; }
    // "" when taken back (or left to a later pre-bill), else the failure's text.
    std::string put_back();

private:
    Transaction& sqlca_;
    const RecordWritten& record_;
    Text billno_, tableno_;
    bool settled_ = false;
};

}  // namespace tollmere
