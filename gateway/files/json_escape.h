// Escapes GBK text as the contents of a JSON string: quote, backslash and control bytes get
// the standard escapes; a double-byte character is copied whole, so a trail byte 0x5C or
// 0x7C is never taken for a backslash or anything else. Whatever is not a character GBK maps
// (a lone lead byte, 0xFF, an unmapped pair) is written as one '?', so the result is
// valid GBK and nothing can swallow the byte after it.
#pragma once

#include <string>

namespace zentor {

std::string JsonEscapeGbk(const std::string& gbk);

}  // namespace zentor
