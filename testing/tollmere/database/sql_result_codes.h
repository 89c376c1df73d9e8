// Tests compare what a statement came to with the code they expect (0, 100 or -1); a failed
// comparison prints the code, the rows and the database's text.
#pragma once

#include <ostream>

#include "tollmere/database/sql_result.h"

namespace tollmere {

inline bool operator==(const SqlResult& result, long code) { return result.code == code; }

inline void PrintTo(const SqlResult& result, std::ostream* out) {
    *out << "{code " << result.code << ", rows " << result.rows << ", \"" << result.error << "\"}";
}

}  // namespace tollmere
