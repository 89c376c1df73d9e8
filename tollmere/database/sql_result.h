// What one statement came to, returned by the call that ran it: code 0 on success, 100 when a
// select or fetch found no row, -1 on failure with the database's text in error; rows counts as
// SQLNRows does. The library decides from this value, never from sqlca read afterwards, and a
// call that drops it warns, which fails the build made with -DWERROR=ON. A failure may say more
// than its text (kind): a conflict with another transaction's commit, or a COMMIT whose answer
// never came.
#pragma once

#include <string>

namespace tollmere {

enum class FailureKind {
    Plain,
    // The statement met a change that another transaction committed after this one's snapshot:
    // the transaction can only be rolled back, and may be run again whole.
    Conflict,
    // A COMMIT went out and its answer never came: the transaction may or may not stand.
    OutcomeUnknown,
};

struct [[nodiscard]] SqlResult {
    static constexpr long kNoRow = 100;

    long code = 0;
    long rows = 0;
    std::string error;
    FailureKind kind = FailureKind::Plain;

    bool ok() const { return code == 0; }
    bool no_row() const { return code == kNoRow; }
    bool failed() const { return code < 0; }
    bool conflict() const { return failed() && kind == FailureKind::Conflict; }
    bool outcome_unknown() const { return failed() && kind == FailureKind::OutcomeUnknown; }
};

}  // namespace tollmere
