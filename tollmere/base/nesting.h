// How deep the runtime's parsers follow nested text: parentheses, CASE blocks, chains of NOT
// and of signs, in a statement, an expression, or an expression a Modify assigns. Text nested
// deeper is refused with kNestedTooDeeply before anything walks down it, so no text can run
// the stack out; the library's own statements and expressions nest a handful of levels.
#pragma once

namespace tollmere {

inline constexpr int kMaxNesting = 256;
inline constexpr const char* kNestedTooDeeply = "嵌套层数过多";

}  // namespace tollmere
