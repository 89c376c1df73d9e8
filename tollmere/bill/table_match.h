// Which of a bill's tables a charge counts: every one for the open-tables scope, else the asked
// table alone, matched as "=" matches the key columns (trailing blanks count on neither side,
// letter case always counts, "q9" is not "Q9") on both engines. Neither engine's LIKE serves
// for the one table: both fold letter case. Either condition has one "?", bound to
// tables_value().
#pragma once

#include <string>

#include "tollmere/base/nullable.h"

namespace tollmere {

// The condition on `column` for the scope, with one "?".
std::string tables_condition(const std::string& column, const Text& as_type);
// What that "?" is bound to.
Text tables_value(const Text& as_type, const Text& as_tableno);

}  // namespace tollmere
