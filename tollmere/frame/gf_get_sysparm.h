// gf_get_sysparm, the global function every slip, amount and settings routine uses to read
// one system parameter with the caller's default.
#pragma once

#include "tollmere/runtime/nullable.h"

namespace tollmere {

class Globals;

// The value of the parameter in mesk_sys_parameter, or as_default when it has no row. A row
// whose value is NULL gives NULL, not the default. The key is bound, never spliced.
Text gf_get_sysparm(Globals& globals, const Text& as_parameter, const Text& as_default);

}  // namespace tollmere
