// A number sent to a display as one command byte: 1..255 is that byte; 0, NULL and every value
// that does not fit a byte add nothing, so a frame never carries a 00 of its own making (the
// zeros a display sees come from the helper library's NUL padding).
#pragma once

#include <cstdint>
#include <string>

#include "tollmere/base/nullable.h"

namespace tollmere {

inline std::string command_byte(const Nullable<std::int16_t>& value) {
    if (value.is_null() || value.value() < 1 || value.value() > 255) return {};
    return std::string(1, static_cast<char>(value.value()));
}

}  // namespace tollmere
