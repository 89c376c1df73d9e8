/*
 * Turns a table number into a LIKE pattern and builds the condition that uses it, so the value and
 * the column are compared without trailing blanks and with the wildcard characters escaped.
 */
#include "tollmere/bill/like_pattern.h"

#include <string>

#include "tollmere/base/text.h"
#include "tollmere/bill/bill_money.h"

namespace tollmere {
namespace {

constexpr const char* kLikeEscape = " escape '\\'";

}  // namespace

Text like_literal(const Text& value) {
    if (value.is_null()) return value;
    std::string in = value.value();
    while (!in.empty() && in.back() == ' ') in.pop_back();
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(in[i]);
        // A two-byte character is copied whole, and i skips past its second byte.
        if (character_bytes(in, i) == 2) {
            out += in.substr(i++, 2);
            continue;
        }
        // For example, 1_2 becomes 1\_2, which the escape clause then matches literally.
        if (byte == '%' || byte == '_' || byte == '[' || byte == '\\') out += '\\';
        out += in[i];
    }
    return Text(out);
}

std::string like_match(const std::string& column) { return "rtrim ( " + column + " ) like ?" + kLikeEscape; }

Text tables_pattern(const Text& as_type, const Text& as_tableno) {
    return equals(as_type, Text(kOpenTablesScope)) ? Text("%") : like_literal(as_tableno);
}

}  // namespace tollmere
