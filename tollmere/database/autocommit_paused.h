// A library routine whose statements must stand or fall together, on a sqlca that commits each
// statement by itself (AutoCommit true): AutoCommit is off while the routine runs and on again
// after it, by any way out, with whatever the routine left open rolled back (it commits what it
// keeps itself) and sqlca's result attributes as the routine left them. With AutoCommit off, or
// `pause` false, it does nothing.
#pragma once

#include "tollmere/database/transaction.h"

namespace tollmere {

class AutoCommitPaused {
public:
    explicit AutoCommitPaused(Transaction& sqlca, bool pause = true)
        : sqlca_(sqlca), paused_(pause && sqlca.AutoCommit) {
        if (paused_) sqlca_.AutoCommit = false;
    }
    ~AutoCommitPaused() {
        if (!paused_) return;
        sqlca_.rollback_keeping_results();
        sqlca_.AutoCommit = true;
    }
    AutoCommitPaused(const AutoCommitPaused&) = delete;
    AutoCommitPaused& operator=(const AutoCommitPaused&) = delete;

    // Whether the routine runs its own transaction: it then commits what it keeps.
    bool paused() const { return paused_; }

private:
    Transaction& sqlca_;
    bool paused_;
};

}  // namespace tollmere
