// The reads of a library call made for a host on its sqlca: when the host had no transaction
// open as the call began (AutoCommit off), the transaction the reads begin ends as the call
// returns, by any way out, so a host is never left inside a transaction it did not begin. What
// the reads left in SQLCode, SQLNRows and SQLErrText stays for the host. A transaction the host
// had open is its own and is left as it is.
#pragma once

#include "tollmere/database/transaction.h"

namespace tollmere {

class ReadsForHost {
public:
    explicit ReadsForHost(Transaction& sqlca) : sqlca_(sqlca), hosts_own_(sqlca.in_transaction()) {}
    ~ReadsForHost() {
        if (!hosts_own_) sqlca_.rollback_keeping_results();
    }
    ReadsForHost(const ReadsForHost&) = delete;
    ReadsForHost& operator=(const ReadsForHost&) = delete;

private:
    Transaction& sqlca_;
    bool hosts_own_;
};

}  // namespace tollmere
