// How the bill code reads its system parameters: through gfunc with the default written at
// the reading site, and a switch that is on only when its value is exactly "1" (NULL is off).
#pragma once

#include <string>

#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/runtime/nullable.h"

namespace tollmere {

inline Text bill_parameter(Globals& g, const char* key, const char* fallback) {
    return g.func().f_get_sysparm(Text(std::string(key)), Text(std::string(fallback)));
}

inline bool is_exactly(const Text& value, const char* text) { return equals(value, Text(std::string(text))); }

inline bool switched_on(const Text& value) { return is_exactly(value, "1"); }

}  // namespace tollmere
