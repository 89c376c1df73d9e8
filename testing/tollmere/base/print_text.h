// How tests show a runtime text that may be NULL in a failure message: NULL, or the text in
// quotes as readable UTF-8. One definition for every test folder that compares Text values.
#pragma once

#include <ostream>

#include "tollmere/base/charset.h"
#include "tollmere/base/nullable.h"

namespace tollmere {

inline void PrintTo(const Text& t, std::ostream* os) {
    if (t.is_null())
        *os << "NULL";
    else
        *os << '"' << gbk_to_utf8(t.value()) << '"';
}

}  // namespace tollmere
