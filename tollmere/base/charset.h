// The edge between GBK inside and UTF-8 outside (consoles, SQLite, file names, CUPS, JSON, Qt).
// Conversion never fails: a byte sequence the other side cannot hold becomes "?".
#pragma once

#include <string>

namespace tollmere {

std::string gbk_to_utf8(const std::string& gbk);
std::string utf8_to_gbk(const std::string& utf8);

}  // namespace tollmere
