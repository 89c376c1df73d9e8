// A table number matched with LIKE stands for itself: "%", "_" and the escape character "\" in
// it are escaped, and the statement says ESCAPE '\'. Double-byte characters are copied whole, so
// a trail byte that happens to look like one of those three is never touched.
#pragma once

#include "tollmere/runtime/nullable.h"

namespace tollmere {

inline constexpr const char* kLikeEscape = " escape '\\'";

Text like_literal(const Text& value);

}  // namespace tollmere
