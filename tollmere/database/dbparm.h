// DBParm, the transaction's interface parameters: "Key='value',Key = value, ...". A key is
// matched without regard to case and blanks around it; a value loses the blanks around it, and
// a quoted one is what stands between its quotes, as written (a comma there is part of it).
#pragma once

#include <string>
#include <string_view>

namespace tollmere {

// The value of `key`, or "" when the list does not name it.
std::string dbparm_value(const std::string& dbparm, std::string_view key);

}  // namespace tollmere
