// What one statement came to, returned by the call that ran it: code 0 on success, 100 when a
// select or fetch found no row, -1 on failure with the database's text in error; rows counts as
// SQLNRows does. The library decides from this value, never from sqlca read afterwards, and a
// call that drops it warns, which fails the build made with -DWERROR=ON.
#pragma once

#include <string>

namespace tollmere {

struct [[nodiscard]] SqlResult {
    static constexpr long kNoRow = 100;

    long code = 0;
    long rows = 0;
    std::string error;

    bool ok() const { return code == 0; }
    bool no_row() const { return code == kNoRow; }
    bool failed() const { return code < 0; }
};

}  // namespace tollmere
