// gf_get_sysparm, the global function every slip, amount and settings routine uses to read
// one system parameter with the caller's default; the one place mesk_sys_parameter is read.
#pragma once

#include "tollmere/base/nullable.h"
#include "tollmere/database/sql_result.h"

namespace tollmere {

class Globals;

// A parameter as read: its value, or the caller's default when it has no row or the read
// failed, and what the read came to, so that a failed read is never taken for a missing row.
struct [[nodiscard]] SysparmRead {
    Text value;
    SqlResult read;  // no_row(): the default stands in; failed(): read.error says why
};

// The value of the parameter in mesk_sys_parameter, or as_default when it has no row. A row
// whose value is NULL gives NULL, not the default. A parameter with several rows fails, its
// text naming the parameter and asking for one row to be kept. The key is bound, never spliced.
// For a host: a transaction its read began on a sqlca with none open ends before it returns.
SysparmRead gf_get_sysparm(Globals& globals, const Text& as_parameter, const Text& as_default);

// The same read for the library's own roads, in the transaction they read in (begun by it when
// none is open, and left open).
SysparmRead read_sysparm(Globals& globals, const Text& as_parameter, const Text& as_default);

}  // namespace tollmere
