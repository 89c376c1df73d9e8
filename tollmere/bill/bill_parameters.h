// How the bill code reads its system parameters' values (read through BillReads::parameter,
// with the default written at the reading site): a switch is on only when its value is
// exactly "1" (NULL is off).
#pragma once

#include <string>

#include "tollmere/base/nullable.h"

namespace tollmere {

inline bool is_exactly(const Text& value, const char* text) { return equals(value, Text(std::string(text))); }

inline bool switched_on(const Text& value) { return is_exactly(value, "1"); }

}  // namespace tollmere
