// When a pre-bill begins and ends transactions of its own on sqlca, decided in this one place
// from its road and the connection. The library's own road, and a host whose sqlca commits each
// statement by itself (AutoCommit true: no transaction of the host could hold the record),
// commit the record before the slip prints and put it back when nothing of the slip went out.
// A host with AutoCommit false keeps the record pending in its transaction, begun as a snapshot
// when none is open; one open at a level whose COMMIT may still fail as a conflict (serializable)
// is refused before anything is read, for its COMMIT could lose the record of a printed slip.
#pragma once

#include <string>

namespace tollmere {

class Transaction;

// The road a pre-bill comes by.
enum class PreBillRecord {
    CallersTransaction,  // a host's f_wf_print_bill: the record for the host's COMMIT or ROLLBACK
    OwnTransactions,     // the library's window: committed before printing, put back when the slip did not print
};

// The host's open transaction is serializable: nothing was read, written or printed.
extern const char* const kSerializableRefused;

struct PreBillTransactions {
    // Not empty: the pre-bill does nothing and returns this text.
    std::string refused;
    // The pre-bill begins the transaction of its reads, and may run it again whole after its
    // record met a change committed after the reads.
    bool begins = false;
    // On a file, where one read transaction sees one moment already: the reads in a plain
    // transaction, then the record in a short one begun as the writer, so desks do not queue
    // behind each other's reads.
    bool reads_apart = false;
    // The record is committed before the slip prints and put back when nothing of it went out.
    bool commits = false;
    // sqlca's AutoCommit is off while the pre-bill runs, so that its transactions are its own,
    // and on again after it, with nothing left open.
    bool suspends_autocommit = false;
};

PreBillTransactions plan_pre_bill_transactions(const Transaction& sqlca, PreBillRecord road);

}  // namespace tollmere
